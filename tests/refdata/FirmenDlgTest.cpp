// The company dialog on both engines: a new company with its address and a contact person, a stored
// company loaded by its key and edited, the insurers' list of the menu command.
#include "kalvor/refdata/FirmenDlg.h"
#include "kalvor/refdata/RefdataCommands.h"
#include "kalvor/shell/CommandRegistry.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace {

class FirmenDlgTest : public customerstest::CustomersTest {
protected:
    std::string S(int value) { return std::to_string(value); }

    static void Show(QWidget* dialog) { kvtest::ShowActive(dialog); }

    static std::vector<std::string> Entries(QWidget* dialog, const char* name)
    {
        std::vector<std::string> entries;
        if (auto* list = dialog->findChild<QListWidget*>(name)) {
            for (int row = 0; row < list->count(); ++row)
                entries.push_back(list->item(row)->text().toStdString());
        } else if (auto* combo = dialog->findChild<QComboBox*>(name)) {
            for (int row = 0; row < combo->count(); ++row)
                entries.push_back(combo->itemText(row).toStdString());
        }
        return entries;
    }

    std::string Firma(int fid)
    {
        return Row("SELECT Firma1, Firma2, Telefon, Fax, email, id, VGkz FROM Firmen WHERE FId = " + S(fid));
    }
};

TEST_P(FirmenDlgTest, ANewCompanyIsStoredWithItsAddressAndContactPerson)
{
    Insert("Firmen", "FId", "Firma1, VGkz", "'Versicherer', 3");
    Insert("Firmen", "FId", "Firma1, Firma2, VGkz", "'Alt', 'KG', 0");
    CFirmenDlg dialog;
    Show(&dialog);
    EXPECT_EQ(kvtest::Child<QLabel>(&dialog, "firmenGruppe")->text(), "Firmendaten");
    EXPECT_EQ(Entries(&dialog, "firmen"), std::vector<std::string>{"Alt KG"});
    EXPECT_FALSE(kvtest::Ui(&dialog).Edit("vgkz")->isVisible());

    // A company is stored as soon as its name is left.
    kvtest::Ui(&dialog).Type("firma1", QStringLiteral("Bäckerei Groß")).Leave("firma1", "fax");
    ASSERT_EQ(Count("Firmen"), "3");
    const int fid = dialog.FId;
    ASSERT_GT(fid, 0);
    EXPECT_EQ(dialog.GetRowState(), kRowStateExisting);
    kvtest::Ui(&dialog).Type("telefon", "030-1").Leave("telefon", "fax");
    kvtest::Ui(&dialog).Type("strasse", "Brotweg 2").Leave("strasse", "fax");
    kvtest::Ui(&dialog).Type("plz", "10115").Leave("plz", "fax");
    kvtest::Ui(&dialog).Type("ort", "Berlin").Leave("ort", "fax");

    kvtest::WhenModal(
        [](QWidget* person) {
            auto* edit = kvtest::Child<QLineEdit>(person, "nachname");
            edit->setFocus();
            kvtest::TypeText(edit, "Kontakt");
            kvtest::Child<QPushButton>(person, "ok")->click();
        },
        "CPersonDlg");
    kvtest::Child<QPushButton>(&dialog, "neuAnsprechpartner")->click();
    EXPECT_EQ(Entries(&dialog, "ansprechpartnerListe"), std::vector<std::string>{"Kontakt"});
    EXPECT_EQ(Scalar("SELECT FId FROM Persadr WHERE Nachname = 'Kontakt'"), S(fid));

    kvtest::Child<QPushButton>(&dialog, "ok")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::string adresse = Scalar("SELECT id FROM Adressen");
    EXPECT_EQ(Firma(fid), QStringLiteral("Bäckerei Groß|<NULL>|030-1|<NULL>|<NULL>|").toStdString() + adresse + "|0");
    EXPECT_EQ(Row("SELECT Strasse, Land, Plz, Ort FROM Adressen"), "Brotweg 2|D|10115|Berlin");
    EXPECT_EQ(Count("Firmen"), "3");
}

TEST_P(FirmenDlgTest, AnEmptyNewCompanyIsNeverStored)
{
    CFirmenDlg dialog;
    Show(&dialog);
    kvtest::Ui(&dialog).Type("firma1", "").Leave("firma1", "fax");
    dialog.reject();
    EXPECT_EQ(Count("Firmen"), "0");
    EXPECT_EQ(Count("Adressen"), "0");
}

TEST_P(FirmenDlgTest, AStoredCompanyIsLoadedByItsKeyAndEdited)
{
    const int adresse = Adresse("'Markt 1', 'D', '50667', 'Köln'");
    const int fid = Insert("Firmen", "FId", "Firma1, Firma2, Telefon, Fax, email, id, VGkz",
                           "'Muster', 'GmbH', '0221-1', '0221-2', 'info@muster.de', " + S(adresse) + ", 0");
    Insert("Persadr", "pid", "Vorname, Nachname, FId", "'Eva', 'Kontakt', " + S(fid));

    CFirmenDlg dialog;
    dialog.FId = fid;
    Show(&dialog);
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("firma1")->text(), "Muster");
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("email")->text(), "info@muster.de");
    EXPECT_EQ(kvtest::Ui(&dialog).Edit("ort")->text(), QStringLiteral("Köln"));
    EXPECT_EQ(kvtest::Child<QComboBox>(&dialog, "firmen")->currentText(), "Muster GmbH");
    EXPECT_EQ(Entries(&dialog, "ansprechpartnerListe"), std::vector<std::string>{"Kontakt, Eva"});
    EXPECT_EQ(dialog.m_nId, adresse);

    kvtest::Ui(&dialog).Type("fax", "0221-9").Leave("fax", "email");
    kvtest::Ui(&dialog).Type("strasse", "Markt 2").Leave("strasse", "fax");
    dialog.reject(); // the dialog stores whichever way it closes
    EXPECT_EQ(Firma(fid), "Muster|GmbH|0221-1|0221-9|info@muster.de|" + S(adresse) + "|0");
    // The company's own address is changed in place.
    EXPECT_EQ(Row("SELECT Strasse FROM Adressen"), "Markt 2");
    EXPECT_EQ(Count("Adressen"), "1");
}

TEST_P(FirmenDlgTest, TheMenuCommandOpensTheInsurers)
{
    Insert("Firmen", "FId", "Firma1, VGkz", "'Versicherer', 3");
    Insert("Firmen", "FId", "Firma1, VGkz", "'Arbeitgeber', 0");
    RegisterRefdataParts();
    QString gruppe;
    std::vector<std::string> entries;
    kvtest::WhenModal(
        [&](QWidget* modal) {
            gruppe = kvtest::Child<QLabel>(modal, "firmenGruppe")->text();
            entries = Entries(modal, "firmen");
            EXPECT_TRUE(kvtest::Ui(modal).Edit("vgkz")->isVisible());
            // A new insurer is one: typed right away, it is stored with kind 1, not among the others.
            kvtest::Ui(modal).Type("firma1", "Neuversicherer").Leave("firma1", "fax");
            static_cast<QDialog*>(modal)->accept();
        },
        "CFirmenDlg");
    EXPECT_TRUE(RunRegisteredCommand(32776));
    EXPECT_EQ(gruppe, "Versicherungsgesellschaften");
    EXPECT_EQ(entries, std::vector<std::string>{"Versicherer"});
    EXPECT_EQ(Scalar("SELECT VGkz FROM Firmen WHERE Firma1 = 'Neuversicherer'"), "1");
}

KALVOR_INSTANTIATE_ENGINES(FirmenDlgTest);

} // namespace
