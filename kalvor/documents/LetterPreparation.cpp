/*
 * Stores the addressees in the letter-template database first and opens the template selection
 * dialog only once that has succeeded, so a failed write ends in a notice instead.
 */
#include "kalvor/documents/LetterPreparation.h"

#include "kalvor/documents/AuswahlBriefvorlagenDlg.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"

#include "dblib/SQLResultCodes.h"
#include "gui/DialogParts.h"
#include "gui/QtText.h"

#include <QMessageBox>

int PrepareLetter(QWidget* parent, const std::vector<SBriefAdressat>& adressaten, const SBriefVorlagenWahl& wahl)
{
    CSelBrief letters;
    if (!Succeeded(letters.PrepareLetter(adressaten))) {
        // Exactly one addressee gets the singular wording; an empty list, like two or more, gets
        // the plural.
        const QString text =
            adressaten.size() == 1
                ? QStringLiteral("Der Empfänger konnte nicht in die Datenbank der Briefvorlagen (%1) geschrieben "
                                 "werden. Es wird kein Brief vorbereitet.")
                : QStringLiteral("Die Empfänger konnten nicht in die Datenbank der Briefvorlagen (%1) geschrieben "
                                 "werden. Es wird kein Brief vorbereitet.");
        ShowNotice(parent, "fehlerBox", QMessageBox::NoIcon, ToQ(LoadStr(kTextErrorCaption)),
                   text.arg(ToQ(CSelBrief::kDataSource)));
        // The result of a dialog that was not accepted, although none was opened here.
        return QDialog::Rejected;
    }
    CAuswahlBriefvorlagenDlg vorlagen(parent);
    // All four ids must be set before DoModal, whose result is returned directly.
    vorlagen.m_nPid = wahl.pid;
    vorlagen.m_nFid = wahl.fid;
    vorlagen.m_nId = wahl.id;
    vorlagen.m_nWdId = wahl.wdId;
    return vorlagen.DoModal();
}
