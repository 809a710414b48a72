#include "zelvar/app/UserInfoDlg.h"

#include "gui/DialogParts.h"
#include "gui/QtText.h"
#include "zelvar/app/ZelvarDoc.h"
#include "zelvar/app/ZelvarGlobals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

CUserInfoDlg::CUserInfoDlg(CZelvarDoc* doc, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("allgemeinSeite"));
    auto* form = new QFormLayout(this);

    auto* name = NewEdit(this, "name");
    name->setText(ToQ(doc->GetDisplayName()));
    name->setReadOnly(true);
    form->addRow(NewLabel(this, QStringLiteral("Name:"), name), name);

    auto* group = NewCombo<QComboBox>(this, "gruppe");
    theGroups.FillCombo(group);
    if (theGroups.IndexOfGid(doc->GetGID()) >= 0)
        group->setCurrentIndex(theGroups.IndexOfGid(doc->GetGID()));
    group->setEnabled(false);
    form->addRow(NewLabel(this, QStringLiteral("Gruppe:"), group), group);

    auto* mustChange = NewCheck(this, QStringLiteral("Passwort bei der nächsten Anmeldung ändern"),
                                QStringLiteral("passwortAendern"));
    mustChange->setChecked(doc->GetMustChangePassword());
    mustChange->setEnabled(false);
    form->addRow(mustChange);

    // Shown once, in the window of the user just created; it is stored only as a hash.
    if (doc->IsLoadedAsNew()) {
        auto* password = NewEdit(this, "startPasswort");
        password->setText(ToQ(doc->GetInitialPassword()));
        password->setReadOnly(true);
        form->addRow(NewLabel(this, QStringLiteral("Anfangspasswort:"), password), password);
    }
}
