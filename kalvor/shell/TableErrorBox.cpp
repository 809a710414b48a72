/*
 * Turns failed reads and writes, and the conflicts of a save, into modal message boxes. The read
 * variants supply the message id and the SDataFailure variants the table name; these paths meet in
 * the one ShowTableError that builds the box. ShowEditConflicts goes through ShowNotice instead
 * and does not ask ConnectionLost.
 */
#include "kalvor/shell/TableErrorBox.h"

#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "kalvor/data/DataFailure.h"
#include "kalvor/data/RowChange.h"
#include "kalvor/shell/ConnectionLoss.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"

#include <QMessageBox>

QString TableErrorText(unsigned textId, const QString& table)
{
    QString text = ToQ(LoadStr(textId));
    if (!table.isEmpty()) {
        // Some of the texts end without a blank; the table name then goes on a line of its own
        // instead of running into the last word.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char(' ')))
            text += QLatin1Char('\n');
        // A text "Fehler." with the table "Kunden" gives two lines, "Fehler." and "Tabelle:
        // Kunden"; "Fehler: " would keep both on one.
        text += QStringLiteral("Tabelle: ") + table;
    }
    return text;
}

void ShowTableError(QWidget* parent, unsigned textId, const QString& table)
{
    // Checked here once, since the other error variants pass through this function.
    if (ConnectionLost())
        return;
    QMessageBox box(QMessageBox::NoIcon, ToQ(LoadStr(kTextErrorCaption)), TableErrorText(textId, table),
                    QMessageBox::Ok, parent);
    box.setObjectName("tableErrorBox");
    box.exec();
}

void ShowReadError(QWidget* parent, const QString& table)
{
    ShowTableError(parent, kTextReadFailed, table);
}

void ShowTableError(QWidget* parent, unsigned textId, const SDataFailure& failure)
{
    ShowTableError(parent, textId, ToQ(failure.table));
}

void ShowReadError(QWidget* parent, const SDataFailure& failure)
{
    ShowTableError(parent, kTextReadFailed, failure);
}

void ShowEditConflicts(QWidget* parent, const SEditConflicts& conflicts)
{
    if (conflicts.Empty())
        return;
    ShowNotice(parent, "konfliktBox", QMessageBox::Warning, ToQ(LoadStr(kTextAchtungCaption)), ToQ(conflicts.Message()));
}
