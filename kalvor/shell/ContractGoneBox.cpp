#include "kalvor/shell/ContractGoneBox.h"

#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/shell/AppEvents.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"

#include <QMessageBox>

bool TellContractGone(QWidget* parent, int kdId)
{
    bool exists = true;
    // A customer that cannot be read counts as there: his window must not close on a failed read.
    if (kdId > 0 && CKundenService().Exists(kdId, &exists) == kResultOk && !exists) {
        Ask(parent, "kundeGeloeschtBox", QMessageBox::Warning,
            QStringLiteral("Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gel\u00F6scht."), QMessageBox::Ok);
        emit AppEvents().KundeAnderswoGeloescht(kdId);
        return true;
    }
    ShowNotice(parent, "hinweisBox", QMessageBox::Information, ToQ(LoadStr(kTextHinweisCaption)),
               QStringLiteral("Der Vertrag wurde inzwischen gel\u00F6scht."));
    return false;
}
