#include "kalvor/documents/TerminDlg.h"

#include "gui/DialogParts.h"
#include "gui/PasteSafeTextEdit.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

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
    auto* window = new CTerminDlg(event, file);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

CTerminDlg::CTerminDlg(const CalendarEvent& event, const std::string& file)
    : CKalvorDialog(nullptr)
{
    setObjectName("TerminDlg");
    setWindowTitle(QStringLiteral("Termin"));
    setModal(false);

    auto* notiz = new CPasteSafePlainEdit(QString::fromStdString(event.description), this);
    notiz->setObjectName("notiz");
    notiz->setReadOnly(true);
    auto* close = NewButton(this, QStringLiteral("Schließen"), "schliessen");

    auto* grid = new QGridLayout;
    grid->addWidget(NewLabel(this, QStringLiteral("Betreff:")), 0, 0);
    grid->addWidget(Value(this, QString::fromStdString(event.summary), "betreff"), 0, 1);
    grid->addWidget(NewLabel(this, QStringLiteral("Datum:")), 1, 0);
    grid->addWidget(Value(this, DateText(event.start), "datum"), 1, 1);
    grid->addWidget(NewLabel(this, QStringLiteral("Erinnerung:")), 2, 0);
    grid->addWidget(Value(this, ReminderText(event), "erinnerung"), 2, 1);
    grid->addWidget(NewLabel(this, QStringLiteral("Notiz:")), 3, 0, Qt::AlignTop);
    grid->addWidget(notiz, 3, 1);
    grid->addWidget(NewLabel(this, QStringLiteral("Kalenderdatei:")), 4, 0);
    grid->addWidget(Value(this, QString::fromStdString(file), "kalenderdatei"), 4, 1);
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
