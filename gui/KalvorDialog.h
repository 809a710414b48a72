#pragma once
// Enter in a form triggers nothing: the program's forms are filled field by field, and a Return typed to
// end a field must not press OK (or whatever button a style makes the default) and save or close half-
// filled. A focused push button still answers Return and Space; Escape still rejects a dialog.
#include <QDialog>

// A dialog whose Return and Enter keys do nothing unless a push button has the focus.
class CKalvorDialog : public QDialog {
    Q_OBJECT
public:
    explicit CKalvorDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};

// The same rule for a page or panel placed into some other window: Return and Enter that reach the widget
// from its children (a line edit, a combo box) go no further, so no dialog around it presses its default
// button. The guard is a child of the widget and lives as long as it.
void IgnoreEnterKey(QWidget* widget);
