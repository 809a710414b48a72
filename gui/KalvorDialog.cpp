#include "gui/KalvorDialog.h"

#include <QKeyEvent>

namespace {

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

void IgnoreEnterKey(QWidget* widget)
{
    widget->installEventFilter(new CEnterKeyGuard(widget));
}
