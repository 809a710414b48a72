#include "gui/KalvorDialog.h"

#include "gui/DialogParts.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QVariant>
#include <QWindow>

#include <algorithm>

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

// Presses the dialog's Return button. Installed after the Enter key guard, so it sees the key first.
class CReturnPresser : public QObject {
public:
    CReturnPresser(QDialog* dialog, QAbstractButton* button)
        : QObject(dialog)
        , m_button(button)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_button && m_button->isVisible() &&
                m_button->isEnabled() && !IsClosing(static_cast<QWidget*>(watched))) {
                event->accept();
                m_button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QAbstractButton> m_button;
};

// Whether a layout item is a dialog's button row: a button box, or a layout with a push button of its own.
bool HoldsButtons(QLayoutItem* item)
{
    if (QWidget* widget = item->widget())
        return qobject_cast<QDialogButtonBox*>(widget) || qobject_cast<QPushButton*>(widget);
    if (QLayout* layout = item->layout())
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* widget = layout->itemAt(i)->widget())
                if (qobject_cast<QDialogButtonBox*>(widget) || qobject_cast<QPushButton*>(widget))
                    return true;
    return false;
}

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

void CKalvorDialog::SetReturnButton(QAbstractButton* button)
{
    delete m_returnPresser;
    m_returnPresser = nullptr;
    if (!button)
        return;
    m_returnPresser = new CReturnPresser(this, button);
    installEventFilter(m_returnPresser);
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
        // What the initialisation added to a layout Qt shows and lays out only later, when the dialog is
        // already on screen: the dialog takes its size with it now, so that it is centred and fitted with it.
        for (QWidget* child : findChildren<QWidget*>())
            if (child->isHidden() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                QCoreApplication::sendPostedEvents(child, QEvent::MetaCall);
        if (QLayout* layout = this->layout())
            layout->activate();
    }
    // And after it, so the dialog is centred with the size the initialisation left it.
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FitIntoWorkArea();
}

void CKalvorDialog::FitIntoWorkArea()
{
    // The screen Qt centres the dialog on: its parent's, or, for a dialog without one, that of the window
    // it stands over.
    QScreen* screen = this->screen();
    if (parentWidget())
        screen = parentWidget()->window()->screen();
    else if (windowHandle() && windowHandle()->transientParent())
        screen = windowHandle()->transientParent()->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The window system's frame (title bar, borders) has to fit as well.
    const QSize border = frameGeometry().size() - size();
    const QSize room = area.size() - border;
    // Wide enough for the caption that the initialisation left, as far as the work area allows, and still
    // centred where it stood.
    const int grow = std::min(CaptionWidth(this), room.width()) - width();
    if (grow > 0) {
        const bool moved = testAttribute(Qt::WA_Moved);
        resize(width() + grow, height());
        move(pos() - QPoint(grow / 2, 0));
        setAttribute(Qt::WA_Moved, moved);
    }
    const QRect frame = frameGeometry();
    const bool tooHigh = height() > room.height();
    const bool tooWide = width() > room.width();
    if ((tooHigh || tooWide) && MakeScrollable()) {
        // The scroll bar that now shows takes room beside (or below) the content.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        resize(std::min(width() + (tooHigh ? bar : 0), room.width()),
               std::min(height() + (tooWide ? bar : 0), room.height()));
    }
    const QRect fitted = FitIntoArea(QRect(frame.topLeft(), size() + border), area);
    if (fitted.topLeft() != frame.topLeft()) {
        // A position that Qt's centring chose is no explicit position of the program.
        const bool moved = testAttribute(Qt::WA_Moved);
        move(fitted.topLeft());
        setAttribute(Qt::WA_Moved, moved);
    }
}

bool CKalvorDialog::MakeScrollable()
{
    if (findChild<QScrollArea*>("dialogScroll", Qt::FindDirectChildrenOnly))
        return true;
    auto* box = qobject_cast<QBoxLayout*>(layout());
    if (!box || box->count() == 0)
        return false;
    const int contentItems = HoldsButtons(box->itemAt(box->count() - 1)) ? box->count() - 1 : box->count();
    if (contentItems == 0)
        return false;
    // Moving a field to another parent takes its focus away; the dialog keeps the field it opens on.
    QWidget* focus = focusWidget();
    auto* content = new QWidget(this);
    content->setObjectName("dialogContent");
    auto* contentLayout = new QBoxLayout(box->direction(), content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(box->spacing());
    for (int i = 0; i < contentItems; ++i) {
        const int stretch = box->stretch(0);
        QLayoutItem* item = box->takeAt(0);
        if (QWidget* widget = item->widget()) {
            const Qt::Alignment alignment = item->alignment();
            delete item;
            contentLayout->addWidget(widget, stretch, alignment);
        } else if (QLayout* layout = item->layout()) {
            contentLayout->addLayout(layout, stretch);
        } else {
            contentLayout->addItem(item);
            contentLayout->setStretch(contentLayout->count() - 1, stretch);
        }
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("dialogScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab walks the fields inside; the scroll area follows the focus and is no stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    box->insertWidget(0, scroll, 1);
    scroll->show();
    // The dialog's smallest size was that of the whole form; now it is that of the buttons and a little of it.
    box->activate();
    if (focus)
        focus->setFocus();
    return true;
}

QRect FitIntoArea(const QRect& wanted, const QRect& area)
{
    QRect fitted(wanted.topLeft(), wanted.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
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
