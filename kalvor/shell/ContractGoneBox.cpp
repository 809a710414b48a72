#include "kalvor/shell/ContractGoneBox.h"

#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/shell/CustomerGoneBox.h"
#include "kalvor/shell/StringIds.h"
#include "kalvor/shell/StringTable.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

// The last contract told gone: the modal dialogs that ran then, and whether its customer was gone.
struct SToldContract {
    int vtId = 0;
    std::vector<QPointer<QDialog>> dialogs;
    bool kundeGone = false;
};

SToldContract& Told()
{
    static SToldContract told;
    return told;
}

std::vector<QPointer<QDialog>> RunningDialogs()
{
    std::vector<QPointer<QDialog>> running;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && dialog->isModal())
            running.emplace_back(dialog);
    return running;
}

// Whether the user was told of contract vtId by a dialog of the row of dialogs that still runs.
bool ToldInThisRow(int vtId)
{
    const SToldContract& told = Told();
    return vtId > 0 && told.vtId == vtId &&
           std::any_of(told.dialogs.begin(), told.dialogs.end(),
                       [](const QPointer<QDialog>& dialog) { return dialog && dialog->isVisible(); });
}

} // namespace

bool TellContractGone(QWidget* parent, int kdId, int vtId)
{
    if (ToldInThisRow(vtId))
        return Told().kundeGone;
    Told() = {vtId, RunningDialogs(), false};
    bool exists = true;
    // A customer that cannot be read counts as there: his window must not close on a failed read.
    if (kdId > 0 && CKundenService().Exists(kdId, &exists) == kResultOk && !exists) {
        Told().kundeGone = true;
        TellCustomerGone(parent, kdId);
        return true;
    }
    ShowNotice(parent, "hinweisBox", QMessageBox::Information, ToQ(LoadStr(kTextHinweisCaption)),
               QStringLiteral("Der Vertrag wurde inzwischen gel\u00F6scht."));
    return false;
}
