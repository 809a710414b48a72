#include "gui/KalvorDialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVariant>

namespace {

// A dynamic property rather than a member: the destructors of the derived classes and of QDialog have run
// by the time the children, and with them a focused field, are destroyed, and only the QObject part of the
// dialog still answers then.
constexpr const char* kClosingProperty = "kalvorClosing";

class CEnterKeyGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key press reaches the widget only when the focused child has not used it: a focused push
        // button, a multi-line edit and an open drop-down list take their Return themselves.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

CKalvorDialog::CKalvorDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    IgnoreEnterKey(this);
}

CKalvorDialog::~CKalvorDialog()
{
    setProperty(kClosingProperty, true);
}

void CKalvorDialog::done(int result)
{
    setProperty(kClosingProperty, true);
    QDialog::done(result);
}

void CKalvorDialog::showEvent(QShowEvent* event)
{
    // Shown again by the program: open for input once more.
    if (!event->spontaneous())
        setProperty(kClosingProperty, QVariant());
    // A spontaneous show is the window coming back from being minimised: what the user typed stays.
    if (!event->spontaneous() && (!m_bInitialised || InitOnEveryShow())) {
        // QDialog's show step centres the dialog over its parent (unless the program placed it itself).
        // Run once before the initialisation, it gives a message box of the initialisation the place
        // the dialog will stand at; a dialog not placed yet stands in the screen's corner.
        QDialog::showEvent(event);
        m_bInitialised = true;
        OnInitDialog();
    }
    // And after it, so the dialog is centred with the size the initialisation left it.
    QDialog::showEvent(event);
}

void IgnoreEnterKey(QWidget* widget)
{
    widget->installEventFilter(new CEnterKeyGuard(widget));
}

bool IsClosing(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->property(kClosingProperty).toBool())
            return true;
    return false;
}

bool IsCancelButton(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button)
        return false;
    if (button->objectName() == QLatin1String("cancel") || button->objectName() == QLatin1String("abbrechen"))
        return true;
    const auto* box = qobject_cast<const QDialogButtonBox*>(button->parentWidget());
    return box && box->buttonRole(const_cast<QAbstractButton*>(button)) == QDialogButtonBox::RejectRole;
}

bool IsWindowOpen(const QWidget* widget)
{
    return widget->window()->isVisible() && !IsClosing(widget);
}
