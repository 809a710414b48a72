#include "kalvor/documents/TerminDlg.h"

#include "gui/DialogParts.h"
#include "gui/PasteSafeTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The lines a keyword shows before it scrolls; a path, which the user may need whole, gets more.
constexpr int kKeywordLines = 6;
constexpr int kPathLines = 12;

QLabel* Value(QWidget* parent, const QString& text, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long keyword or file path wraps, and never widens the window past the screen.
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A text that may be longer than a line: wrapped to the window's width, at word boundaries or, for a
// path without blanks, anywhere; as high as its lines up to maxLines, and scrolling beyond them, so that
// none of it is cut off unseen and the window never grows past the screen.
QTextEdit* WrappedValue(QWidget* parent, const QString& text, const char* name, int maxLines)
{
    auto* value = new CPasteSafeRichEdit(parent);
    value->setObjectName(name);
    value->setAcceptRichText(false);
    value->setPlainText(text);
    value->setReadOnly(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value->setFrameShape(QFrame::NoFrame);
    value->viewport()->setAutoFillBackground(false);
    value->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    value->setLineWrapMode(QTextEdit::WidgetWidth);
    value->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    value->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    value->document()->setDocumentMargin(0);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    const int most = value->fontMetrics().lineSpacing() * maxLines;
    const auto fit = [value, most](const QSizeF& size) {
        const int frame = 2 * value->frameWidth();
        value->setFixedHeight(std::min(static_cast<int>(std::ceil(size.height())), most) + frame);
    };
    QObject::connect(value->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                     value, fit);
    fit(value->document()->size());
    return value;
}

QString DateText(const CalendarDate& date)
{
    const QDate day(date.year, date.month, date.day);
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" (ganztägig)") : QString();
}

QString ReminderText(const CalendarEvent& event)
{
    if (!event.reminder)
        return QStringLiteral("keine");
    return event.reminderMinutes == 1 ? QStringLiteral("1 Minute vorher")
                                      : QStringLiteral("%1 Minuten vorher").arg(event.reminderMinutes);
}

} // namespace

CTerminDlg* CTerminDlg::Show(const CalendarEvent& event, const std::string& file)
{
    // A window of the main window's, which the resubmission dialog that stored the appointment gives the
    // focus back to as it closes: it stays in front of it, and comes up as the active one.
    QWidget* owner = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top) && top->isVisible()) {
            owner = top;
            break;
        }
    auto* window = new CTerminDlg(event, file, owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

CTerminDlg::CTerminDlg(const CalendarEvent& event, const std::string& file, QWidget* parent)
    : CKalvorDialog(parent)
{
    setObjectName("TerminDlg");
    setWindowTitle(QStringLiteral("Termin"));
    setModal(false);

    auto* notiz = new CPasteSafePlainEdit(QString::fromStdString(event.description), this);
    notiz->setObjectName("notiz");
    notiz->setReadOnly(true);
    auto* close = NewButton(this, QStringLiteral("Schließen"), "schliessen");

    auto* grid = new QGridLayout;
    grid->addWidget(NewLabel(this, QStringLiteral("Betreff:")), 0, 0, Qt::AlignTop);
    grid->addWidget(WrappedValue(this, QString::fromStdString(event.summary), "betreff", kKeywordLines), 0, 1);
    grid->addWidget(NewLabel(this, QStringLiteral("Datum:")), 1, 0);
    grid->addWidget(Value(this, DateText(event.start), "datum"), 1, 1);
    grid->addWidget(NewLabel(this, QStringLiteral("Erinnerung:")), 2, 0);
    grid->addWidget(Value(this, ReminderText(event), "erinnerung"), 2, 1);
    grid->addWidget(NewLabel(this, QStringLiteral("Notiz:")), 3, 0, Qt::AlignTop);
    grid->addWidget(notiz, 3, 1);
    grid->addWidget(NewLabel(this, QStringLiteral("Kalenderdatei:")), 4, 0, Qt::AlignTop);
    grid->addWidget(WrappedValue(this, QString::fromStdString(file), "kalenderdatei", kPathLines), 4, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(420, 300);

    connect(close, &QPushButton::clicked, this, &QDialog::close);
}
