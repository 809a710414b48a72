#include "kalvor/documents/LetterPreparation.h"

#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"

#include "dblib/SQLResultCodes.h"
#include "gui/DialogParts.h"
#include "gui/QtText.h"

#include <QMessageBox>

bool PrepareLetterRecords(QWidget* parent, CSelBrief& letters, const std::vector<SBriefAdressat>& adressaten)
{
    if (Succeeded(letters.PrepareLetter(adressaten)))
        return true;
    const QString text =
        adressaten.size() == 1
            ? QStringLiteral("Der Empfänger konnte nicht in die Datenbank der Briefvorlagen (%1) geschrieben "
                             "werden. Es wird kein Brief vorbereitet.")
            : QStringLiteral("Die Empfänger konnten nicht in die Datenbank der Briefvorlagen (%1) geschrieben "
                             "werden. Es wird kein Brief vorbereitet.");
    ShowNotice(parent, "fehlerBox", QMessageBox::NoIcon, ToQ(LoadStr(kTextErrorCaption)),
               text.arg(ToQ(CSelBrief::kDataSource)));
    return false;
}
