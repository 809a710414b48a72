#pragma once
// Enter in a form triggers nothing: the program's forms are filled field by field, and a Return typed to
// end a field must not press OK (or whatever button a style makes the default) and save or close half-
// filled. A focused push button still answers Return and Space; Escape still rejects a dialog. A dialog
// may name one button that Return presses while that button is shown and enabled (SetReturnButton): a
// store button that appears only while there is something to store, never OK.
//
// Initialisation: a caller makes a dialog, then sets its public members (a pid, a mode), then runs it. So
// a dialog reads its data not in the constructor but in OnInitDialog, which the base calls at the first
// show that the program asks for (a window coming back from being minimised is no such show). The hook
// runs before QDialog's own show step has the last word: the dialog ends up centred over its parent with
// the size the initialisation gave it. A message box the initialisation opens comes up before the
// dialog is on screen (Qt maps the window only after the show event), centred where the dialog will
// stand. A dialog that refills each time it is shown says so with InitOnEveryShow.
//
// Placing: at each show the program asks for, once the initialisation has put the content in place, the
// dialog is moved (and if need be shrunk) into the work area of its parent's screen (of its own screen when
// it has no parent). A dialog larger than the work area shows its content in a scroll area and keeps its
// buttons below it, outside the scrolled part: the content is every item of the dialog's box layout but
// the last, when that last item holds push buttons (a button row, a button box). A dialog that fits keeps
// its size and place.
//
// Closing: from done() (OK, Cancel, Escape, the close button) until the dialog is shown again, and from
// its destructor on, the dialog takes no input. The focus leaves a closing dialog at once, or, on a busy
// machine, only after the window system has handed it back for a moment, or when the dialog's children
// are destroyed: a handler of leaving a field must then not run (it would read or write fields, or
// members of a derived class, that are gone), nor may an exchange read or check the fields. What OK
// keeps it has taken before it calls done().
//
// Cancelling: "Abbrechen" takes the focus from a field on the press of the mouse (or as Tab reaches it),
// before its click closes the dialog. Leaving a field for the cancel button is therefore no leaving yet:
// the field's handler waits until the focus moves on from the button. The click closes the dialog and
// the handler never runs, so a field that fails its check cannot keep the dialog open; a focus that
// moves on to another field of the open dialog runs it then. The cancel button is the one named
// "cancel" or "abbrechen", or a button box's button with the reject role.
#include <QDialog>
#include <QRect>

class QAbstractButton;
class QShowEvent;

// A dialog whose Return and Enter keys do nothing unless a push button has the focus.
class CKalvorDialog : public QDialog {
    Q_OBJECT
public:
    explicit CKalvorDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~CKalvorDialog() override;

    void done(int result) override;

protected:
    // Reads what the dialog shows; see above for when it runs.
    virtual void OnInitDialog() {}
    // True: OnInitDialog runs at every show the program asks for, not only the first.
    virtual bool InitOnEveryShow() const { return false; }
    // True from the moment the first OnInitDialog starts (so also while it runs).
    bool IsInitialised() const { return m_bInitialised; }
    // Return and Enter that no focused child uses press button while it is visible and enabled, and do
    // nothing otherwise; button is a child of the dialog. Null: none (the default).
    void SetReturnButton(QAbstractButton* button);

    void showEvent(QShowEvent* event) override;

private:
    void FitIntoWorkArea();
    bool MakeScrollable();

    bool m_bInitialised = false;
    QObject* m_returnPresser = nullptr;
};

// The frame rectangle that a window of the frame rectangle wanted takes inside area: no larger than the
// area, moved inside it by as little as it takes.
QRect FitIntoArea(const QRect& wanted, const QRect& area);

// The same rule for a page or panel placed into some other window: Return and Enter that reach the widget
// from its children (a line edit, a combo box) go no further, so no dialog around it presses its default
// button. The guard is a child of the widget and lives as long as it.
void IgnoreEnterKey(QWidget* widget);

// Whether widget belongs to a dialog that has begun to close (see above): the widget's own window or a
// CKalvorDialog around it. Answers correctly while the dialog is being destroyed, also after the
// destructors of its derived classes have run.
bool IsClosing(const QWidget* widget);
// Whether widget is the button that cancels its dialog (see above).
bool IsCancelButton(const QWidget* widget);
// Whether the user can still work in widget's window: it is shown and not closing. A field of a window
// that is hidden or closing never has the focus but for the moments described above.
bool IsWindowOpen(const QWidget* widget);
