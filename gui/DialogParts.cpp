#include "gui/DialogParts.h"

#include "gui/DateField.h"
#include "gui/NumberEdit.h"
#include "gui/PasswordEdit.h"
#include "gui/QtText.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

QLineEdit* NewEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

void WidenToShow(QLineEdit* edit, const QString& text)
{
    // What the edit needs beside its text: its size hint is 17 "x" wide plus its margins and frame.
    const QFontMetrics metrics = edit->fontMetrics();
    const int besideText = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    const int needed = metrics.horizontalAdvance(text) + besideText;
    if (needed > edit->minimumWidth())
        edit->setMinimumWidth(needed);
}

CPasswordEdit* NewPasswordEdit(QWidget* parent, const char* name)
{
    auto* edit = new CPasswordEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton* NewButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QPushButton* NewDialogButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

QCheckBox* NewCheck(QWidget* parent, const QString& text, const QString& name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

CNumberEdit* NewAmount(QWidget* parent, const char* name)
{
    auto* edit = new CNumberEdit(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

CDateField* NewDateField(QWidget* parent, const QString& name)
{
    auto* field = new CDateField(parent);
    field->setObjectName(name);
    return field;
}

QString ShownCaption(const QWidget* window)
{
    QString title = window->windowTitle();
    title.remove(QStringLiteral("[*]"));
    // The toolkit hands the window manager a top-level window's title with the program's name after it,
    // unless the title ends with that name already; an MDI child's title bar is drawn as it is.
    const QString program = QGuiApplication::applicationDisplayName();
    if (!window->isWindow() || program.isEmpty() || title.endsWith(program))
        return title;
    return title.isEmpty() ? program : title + QStringLiteral(" \u2014 ") + program;
}

int CaptionWidth(const QWidget* window)
{
    // The title bar's font is the theme's (the window manager's own where the theme knows it), not the
    // window's; window managers set it in a bold face, and put the icon and up to three buttons of about
    // a line's height and a half each beside the caption.
    QFont font = QApplication::font(window->isWindow() ? "QTitleBar" : "QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(ShownCaption(window)) + 6 * metrics.height() + 24;
}

void KeepCaptionWhole(QWidget* window)
{
    int width = std::max(CaptionWidth(window), window->minimumSizeHint().width());
    if (const QScreen* screen = window->screen())
        width = std::min(width, screen->availableGeometry().width());
    window->setMinimumWidth(std::max(window->minimumWidth(), width));
}

QIcon LetterIcon(QChar letter, const QColor& tile)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(tile);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(letter));
    painter.end();
    return QIcon(pixmap);
}

namespace {

// A message box that keeps its caption whole: the toolkit sizes a box for its text and for its bare title
// in another font, so a caption longer than the text is cut in the title bar. Widened about its centre
// after each of the toolkit's sizings, as far as the work area allows.
class CWholeCaptionBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        KeepCaptionShown();
    }
    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest && isVisible())
            KeepCaptionShown();
        return handled;
    }

private:
    void KeepCaptionShown()
    {
        const QScreen* screen = this->screen();
        if (!screen)
            return;
        // The box is as large as its text and buttons need, whenever it is shown: a box that comes up while
        // another window is closing must not keep a size taken before its own layout was done.
        int needed = 0;
        if (QLayout* parts = layout()) {
            parts->activate();
            needed = parts->hasHeightForWidth() ? parts->totalHeightForWidth(width()) : parts->totalSizeHint().height();
        }
        const int border = frameGeometry().width() - width();
        const int wanted = std::min(CaptionWidth(this), screen->availableGeometry().width() - border);
        const int high = std::max(height(), needed);
        if (width() >= wanted && height() >= high)
            return;
        const int grow = std::max(wanted - width(), 0);
        setFixedSize(std::max(width(), wanted), high);
        move(pos() - QPoint(grow / 2, 0));
    }
};

} // namespace

QComboBox* NewChoiceList(QWidget* parent, const char* name, const QStringList& entries)
{
    auto* list = NewCombo<QComboBox>(parent, name);
    list->addItems(entries);
    list->setCurrentIndex(-1);
    return list;
}

QLabel* NewLabel(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QLabel* NewNamedLabel(QWidget* parent, const QString& text, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

int Ask(QWidget* parent, const char* objectName, QMessageBox::Icon icon, const QString& text,
        QMessageBox::StandardButtons buttons)
{
    // The program's own name is the caption of its questions: each program sets it at start.
    CWholeCaptionBox box(icon, QGuiApplication::applicationDisplayName(), text, buttons, parent);
    box.setObjectName(objectName);
    return box.exec();
}

bool AskJaNein(QWidget* parent, const char* objectName, const QString& caption, const QString& text,
               QMessageBox::StandardButton defaultButton)
{
    CWholeCaptionBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(objectName);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nein"));
    return box.exec() == QMessageBox::Yes;
}

void ShowNotice(QWidget* parent, const char* objectName, QMessageBox::Icon icon, const QString& caption,
                const QString& text)
{
    CWholeCaptionBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setObjectName(objectName);
    box.exec();
}
