// The outgoing-mail entry dialog on both engines: OK inserts or updates the entry, "Abbrechen" writes
// nothing, an empty entry is not stored, an update needs an address, "Neu" stores and starts the next
// entry of the same customer, "Löschen" deletes the entry and keeps the dialog open, "Brief / Fax" stores
// the entry and hands its recipient to the letter. The recipient comes from the address chooser in
// "Anschrift": its address is stored with the entry or not at all.
#include "kalvor/addresses/AdressauswahlPanel.h"
#include "kalvor/documents/AuswahlBriefvorlagenDlg.h"
#include "kalvor/documents/PostausgangDlg.h"
#include "kalvor/data/AdressenService.h"
#include "kalvor/shell/Settings.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"
#include "fixtures/LetterDatabase.h"
#include "fixtures/LockWaits.h"
#include "fixtures/SecondWorkstation.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using customerstest::CustomersTest;

class PostausgangDlgTest : public CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        zoeAdresse = Adresse("'Gartenweg 3', 'D', '20095', 'Hamburg'");
        alphaAdresse = Adresse("'Industriestr. 1', 'D', '10115', 'Berlin'");
        bertAdresse = Adresse("'Bergstr. 9', 'D', '80331', 'München'");
        zoe = Person("Zoe", "Zimmer", zoeAdresse);
        carl = Person("Carl", "Clever");
        alpha = Insert("Firmen", "FId", "Firma1, Firma2, id", "'Alpha AG', 'Versicherung', " + std::to_string(alphaAdresse));
        bert = Insert("Persadr", "pid", "Vorname, Nachname, Namenszusatz, id, FId",
                      "'Bert', 'Bauer', 'Dr.', " + std::to_string(bertAdresse) + ", " + std::to_string(alpha));
        // "Brief / Fax": the merge records' database, and an installation without templates.
        letterstest::MakeLetterDatabase();
        const std::filesystem::path install = std::filesystem::path(kvtest::TestFolder()) / "postausgang-install";
        std::filesystem::create_directories(install / "Vorlagen");
        theSettings.Common.InstallDir = CString(install.string());
    }

    void TearDown() override
    {
        theSettings.Common.InstallDir = CString();
        CustomersTest::TearDown();
    }

    // Runs the dialog and does what the steps say while it is shown; the dialog's result.
    int Run(CPostausgangDlg& dlg, const std::function<void(QWidget*)>& steps)
    {
        kvtest::WhenModal(steps, "CPostausgangDlg");
        return dlg.DoModal();
    }

    static void Replace(QWidget* dialog, const char* name, const QString& text)
    {
        QLineEdit* edit = kvtest::Ui(dialog).Edit(name);
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            kvtest::TypeText(edit, text);
    }

    // Clicks the button and answers the message box it opens; "name: text" of the box.
    static std::string ClickAndAnswer(QWidget* dialog, const char* button)
    {
        std::string seen;
        kvtest::WhenModal(
            [&seen](QWidget* modal) {
                auto* box = static_cast<QMessageBox*>(modal);
                seen = box->objectName().toStdString() + ": " + box->text().toStdString();
                box->button(QMessageBox::Ok)->click();
            },
            "QMessageBox");
        kvtest::Ui(dialog).Click(button);
        return seen;
    }

    std::string Entries()
    {
        std::string text;
        for (const auto& row :
             raw.Query("SELECT KundenNr, Stichwort, Bemerkung, id, pid, fid, wid FROM Kundeninfo ORDER BY KdIn")) {
            for (const std::string& value : row)
                text += value + "|";
            text += "\n";
        }
        return text;
    }

    int Customer(const std::string& number)
    {
        return Insert("Kunden", "KdId", "pid, Kundennr", std::to_string(Person("Hans", "Meier")) + ", " +
                                                              SqlLiteral(number));
    }

    // The recipient as the user chooses him: a company (empty: a private person) and a person of the
    // list (empty: none).
    static void ChooseRecipient(QWidget* dialog, const QString& firma, const QString& person)
    {
        if (!firma.isEmpty())
            kvtest::Ui(dialog).Click("firma").Choose("firmen", firma);
        if (!person.isEmpty())
            kvtest::Ui(dialog).Choose("personen", person);
    }
    static std::string Chosen(QWidget* dialog, const char* list)
    {
        auto* combo = kvtest::Child<QComboBox>(dialog, list);
        return combo && kvtest::ExpectShown(combo) ? combo->currentText().toStdString() : "<nicht zu sehen>";
    }
    // The address the chooser shows, "street|code|town".
    static std::string Shown(QWidget* dialog)
    {
        const kvtest::Ui ui(dialog);
        return ui.Text("strasse") + "|" + ui.Text("plz") + "|" + ui.Text("ort");
    }
    static void TypeAdresse(QWidget* dialog, const QString& strasse, const QString& plz, const QString& ort)
    {
        kvtest::Activate(dialog);
        const std::pair<const char*, QString> fields[] = {{"strasse", strasse}, {"plz", plz}, {"ort", ort}};
        for (const auto& [name, text] : fields) {
            kvtest::Ui(dialog).Edit(name)->setFocus();
            Replace(dialog, name, text);
        }
        kvtest::Ui(dialog).Edit("stichwort")->setFocus();
        QCoreApplication::processEvents();
    }

    std::string RecipientOf(int kdIn)
    {
        return Row("SELECT id, pid, fid FROM Kundeninfo WHERE KdIn = " + std::to_string(kdIn));
    }
    // Which address every person and company points to, and every address row.
    std::string Links()
    {
        return Row("SELECT pid, id FROM Persadr ORDER BY pid") + "/" + Row("SELECT FId, id FROM Firmen ORDER BY FId") +
               "/" + Row("SELECT id, Strasse, Plz, Ort FROM Adressen ORDER BY id");
    }

    // Types the day over what the date field shows, as a user does (Ctrl+A, the digits), and tabs on
    // to next.
    static void TypeDate(QWidget* dialog, const char* field, const QDate& day, const char* next)
    {
        QWidget* date = kvtest::Child<QWidget>(dialog, field);
        kvtest::Activate(date);
        date->setFocus(Qt::TabFocusReason);
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, day.toString("dd.MM.yyyy"));
        kvtest::LeaveField(date, kvtest::Child<QWidget>(dialog, next));
    }

    static std::string N(int value) { return std::to_string(value); }

    int zoeAdresse = 0, alphaAdresse = 0, bertAdresse = 0;
    int zoe = 0, carl = 0, alpha = 0, bert = 0;
};

// Opening reads the entry once: an unreadable table is reported once, not once per initialisation.
TEST_P(PostausgangDlgTest, OpeningReadsTheEntryOnce)
{
    ASSERT_TRUE(raw.Exec("ALTER TABLE Kundeninfo RENAME TO Kundeninfo_weg")) << raw.LastError();
    kvtest::ShownBoxes boxes;
    CPostausgangDlg dlg;
    dlg.m_nKdIn = 1;
    Run(dlg, [](QWidget* shown) { static_cast<QDialog*>(shown)->reject(); });
    EXPECT_EQ(boxes.seen, "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Kundeninfo\n");
    ASSERT_TRUE(raw.Exec("ALTER TABLE Kundeninfo_weg RENAME TO Kundeninfo")) << raw.LastError();
}

TEST_P(PostausgangDlgTest, OkInsertsWhatWasEnteredAndNothingElse)
{
    const int kdId = Customer("100");
    const QDate day = QDate::currentDate().addDays(3);
    {
        CPostausgangDlg dlg;
        dlg.m_nKdId = kdId;
        EXPECT_EQ(Run(dlg,
                      [day](QWidget* dialog) {
                          EXPECT_TRUE(kvtest::Ui(dialog).Edit("kundennummer")->isVisible());
                          EXPECT_EQ(kvtest::Ui(dialog).Edit("kundennummer")->text(), "100");
                          EXPECT_EQ(kvtest::Ui(dialog).Text("ausgang"),
                                    QDate::currentDate().toString("dd.MM.yyyy").toStdString());
                          TypeDate(dialog, "ausgang", day, "stichwort");
                          Replace(dialog, "stichwort", QStringLiteral("Kündigung"));
                          Replace(dialog, "bemerkung", "Frist 'sofort'");
                          kvtest::Ui(dialog).Click("ok");
                      }),
                  QDialog::Accepted);
        EXPECT_GT(dlg.m_nKdIn, 0);
        EXPECT_EQ(dlg.GetRowState(), kRowStateExisting);
    }
    // The recipient columns are left to their defaults.
    EXPECT_EQ(Entries(), "100|Kündigung|Frist 'sofort'|0|0|0|0|\n");
    EXPECT_EQ(Scalar("SELECT Ausgang FROM Kundeninfo").substr(0, 10), day.toString("yyyy-MM-dd").toStdString());

    // Without customer the number is hidden; an entry holding only its day is not stored; "Abbrechen"
    // writes nothing.
    CPostausgangDlg empty;
    EXPECT_EQ(Run(empty,
                  [](QWidget* dialog) {
                      EXPECT_FALSE(kvtest::Ui(dialog).Get("kundennummer")->isVisible());
                      kvtest::Ui(dialog).Click("ok");
                  }),
              QDialog::Accepted);
    CPostausgangDlg cancelled;
    cancelled.m_nKdId = kdId;
    EXPECT_EQ(Run(cancelled,
                  [](QWidget* dialog) {
                      Replace(dialog, "stichwort", "Entwurf");
                      kvtest::Ui(dialog).Click("abbrechen");
                  }),
              QDialog::Rejected);
    EXPECT_EQ(Count("Kundeninfo"), "1");
}

TEST_P(PostausgangDlgTest, AnUpdateWritesEveryValueAndNeedsAnAddress)
{
    const int adresse = Adresse("'Markt 1', 'D', '50667', 'Köln'");
    // The letter went to a person at his own address: the chooser shows it again.
    const int otto = Person("Otto", "Ort", adresse);
    const int withAddress = Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort, Bemerkung, Ausgang",
                                   "'100', " + N(adresse) + ", " + N(otto) + ", 'Angebot', 'alt', '2020-05-04 00:00:00'");
    const int without = Insert("Kundeninfo", "KdIn", "KundenNr, Stichwort", "'100', 'ohne Adresse'");
    const std::string before = Row("SELECT * FROM Kundeninfo WHERE KdIn = " + std::to_string(without));

    CPostausgangDlg dlg;
    dlg.m_nKdIn = withAddress;
    EXPECT_EQ(Run(dlg,
                  [](QWidget* dialog) {
                      EXPECT_EQ(kvtest::Ui(dialog).Edit("stichwort")->text(), "Angebot");
                      EXPECT_EQ(kvtest::Ui(dialog).Text("ausgang"), "04.05.2020");
                      Replace(dialog, "stichwort", "");
                      Replace(dialog, "bemerkung", "neu");
                      kvtest::Ui(dialog).Click("ok");
                  }),
              QDialog::Accepted);
    // A text emptied is written as NULL, keys that had no value and still have none are left alone; the
    // number stays the stored one.
    EXPECT_EQ(Row("SELECT KundenNr, Stichwort, Bemerkung, id, pid, fid, wid FROM Kundeninfo WHERE KdIn = " +
                  std::to_string(withAddress)),
              "100|<NULL>|neu|" + N(adresse) + "|" + N(otto) + "|0|0");
    EXPECT_EQ(Scalar("SELECT Ausgang FROM Kundeninfo WHERE KdIn = " + std::to_string(withAddress)).substr(0, 10),
              "2020-05-04");

    // Without an address the update is refused and the dialog stays open with what was typed.
    CPostausgangDlg refused;
    refused.m_nKdIn = without;
    EXPECT_EQ(Run(refused,
                  [](QWidget* dialog) {
                      Replace(dialog, "stichwort", "geändert");
                      EXPECT_EQ(ClickAndAnswer(dialog, "ok"),
                                "keineAdresseBox: Sie haben für Ihr Anschreiben keine Adresse ausgewählt! Bitte nachholen");
                      EXPECT_TRUE(dialog->isVisible());
                      EXPECT_EQ(kvtest::Ui(dialog).Edit("stichwort")->text(), QStringLiteral("geändert"));
                      kvtest::Ui(dialog).Click("abbrechen");
                  }),
              QDialog::Rejected);
    EXPECT_EQ(Row("SELECT * FROM Kundeninfo WHERE KdIn = " + std::to_string(without)), before);
}

TEST_P(PostausgangDlgTest, ATypedOutgoingDateIsStored)
{
    const QDate day = QDate::currentDate().addDays(2);
    CPostausgangDlg neu;
    neu.m_nKdId = Customer("100");
    EXPECT_EQ(Run(neu,
                  [day](QWidget* dialog) {
                      TypeDate(dialog, "ausgang", day, "stichwort");
                      Replace(dialog, "stichwort", "Angebot");
                      kvtest::Ui(dialog).Click("ok");
                  }),
              QDialog::Accepted);
    ASSERT_GT(neu.m_nKdIn, 0);
    EXPECT_EQ(Scalar("SELECT Ausgang FROM Kundeninfo WHERE KdIn = " + N(neu.m_nKdIn)).substr(0, 10),
              day.toString("yyyy-MM-dd").toStdString());

    // A stored entry may keep an earlier day, and takes a typed one from it on; a day before it is refused.
    const int adresse = Adresse("'Markt 1', 'D', '50667', 'Köln'");
    const int otto = Person("Otto", "Ort", adresse);
    const int stored = Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort, Ausgang",
                              "'100', " + N(adresse) + ", " + N(otto) + ", 'Alt', '2020-05-04 00:00:00'");
    std::string refused;
    CPostausgangDlg dlg;
    dlg.m_nKdIn = stored;
    EXPECT_EQ(Run(dlg,
                  [&refused](QWidget* dialog) {
                      kvtest::WhenModal(
                          [&refused](QWidget* modal) {
                              auto* box = static_cast<QMessageBox*>(modal);
                              refused = box->objectName().toStdString() + ": " + box->text().toStdString();
                              box->button(QMessageBox::Ok)->click();
                          },
                          "QMessageBox");
                      TypeDate(dialog, "ausgang", QDate(2020, 5, 3), "stichwort");
                      kvtest::Ui(dialog).Click("ok");
                      EXPECT_TRUE(dialog->isVisible());
                      TypeDate(dialog, "ausgang", QDate(2021, 6, 7), "stichwort");
                      kvtest::Ui(dialog).Click("ok");
                  }),
              QDialog::Accepted);
    EXPECT_EQ(refused, "dataExchangeBox: Bitte geben Sie ein Datum zwischen 04.05.2020 und 01.01.2100 ein.");
    EXPECT_EQ(Scalar("SELECT Ausgang FROM Kundeninfo WHERE KdIn = " + N(stored)).substr(0, 10), "2021-06-07");
}

TEST_P(PostausgangDlgTest, NeuStoresAndStartsTheNextEntryLoeschenDeletesAndStaysOpen)
{
    const int kdId = Customer("100");
    CPostausgangDlg dlg;
    dlg.m_nKdId = kdId;
    EXPECT_EQ(Run(dlg,
                  [](QWidget* dialog) {
                      Replace(dialog, "stichwort", "Erstes");
                      kvtest::Ui(dialog).Click("neu");
                      EXPECT_EQ(kvtest::Ui(dialog).Edit("stichwort")->text(), "");
                      EXPECT_EQ(kvtest::Ui(dialog).Edit("kundennummer")->text(), "100");
                      Replace(dialog, "stichwort", "Zweites");
                      kvtest::Ui(dialog).Click("neu");
                      Replace(dialog, "stichwort", "Drittes");
                      kvtest::Ui(dialog).Click("ok");
                  }),
              QDialog::Accepted);
    EXPECT_EQ(Entries(), "100|Erstes|<NULL>|0|0|0|0|\n100|Zweites|<NULL>|0|0|0|0|\n100|Drittes|<NULL>|0|0|0|0|\n");

    CPostausgangDlg remove;
    remove.m_nKdIn = std::stoi(Scalar("SELECT KdIn FROM Kundeninfo WHERE Stichwort = 'Zweites'"));
    EXPECT_EQ(Run(remove,
                  [](QWidget* dialog) {
                      EXPECT_EQ(kvtest::Ui(dialog).Edit("stichwort")->text(), "Zweites");
                      kvtest::Ui(dialog).Click("loeschen");
                      EXPECT_TRUE(dialog->isVisible());
                      EXPECT_EQ(kvtest::Ui(dialog).Edit("stichwort")->text(), "");
                      // "Brief / Fax" on the emptied form stores nothing and still offers the templates.
                      bool offered = false;
                      kvtest::WhenModal(
                          [&offered](QWidget* choice) {
                              offered = true;
                              static_cast<QDialog*>(choice)->reject();
                          },
                          "CAuswahlBriefvorlagenDlg");
                      kvtest::Ui(dialog).Click("brief");
                      EXPECT_TRUE(offered);
                      kvtest::Ui(dialog).Click("abbrechen");
                  }),
              QDialog::Rejected);
    EXPECT_EQ(Row("SELECT Stichwort FROM Kundeninfo ORDER BY KdIn"), "Erstes|Drittes");
}

// Names as long as their columns hold: the dialog keeps its usual size, the lists cut the names off,
// and every button stays on the dialog.
TEST_P(PostausgangDlgTest, LongNamesKeepTheDialogsSize)
{
    const int kdId = Customer("100");
    const auto measure = [&](QSize* size, std::vector<std::string>* outside) {
        CPostausgangDlg dlg;
        dlg.m_nKdId = kdId;
        Run(dlg, [&](QWidget* dialog) {
            *size = dialog->size();
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                const QRect placed(button->mapTo(dialog, QPoint()), button->size());
                if (button->isVisible() && !dialog->rect().contains(placed))
                    outside->push_back(button->objectName().toStdString());
            }
            kvtest::Ui(dialog).Click("abbrechen");
        });
    };
    QSize usual, withLongNames;
    std::vector<std::string> outside;
    measure(&usual, &outside);
    Insert("Persadr", "pid", "Vorname, Nachname, Namenszusatz, id",
           "'" + std::string(100, 'V') + "', '" + std::string(100, 'N') + "', '" + std::string(50, 'Z') + "', " +
               N(zoeAdresse));
    Insert("Firmen", "FId", "Firma1, Firma2, id",
           "'" + std::string(100, 'F') + "', '" + std::string(100, 'G') + "', " + N(alphaAdresse));
    measure(&withLongNames, &outside);
    EXPECT_EQ(withLongNames, usual);
    EXPECT_TRUE(outside.empty()) << outside.front();
}

TEST_P(PostausgangDlgTest, OkStoresTheChosenRecipientWithTheAddressTheChooserShows)
{
    const int kdId = Customer("100");
    const std::string links = Links();
    const struct {
        QString firma; // empty: a private person
        QString person;
        std::string stored; // id|pid|fid of the entry; a column the insert leaves out reads 0
    } cases[] = {
        {"", "Zimmer, Zoe", N(zoeAdresse) + "|" + N(zoe) + "|0"},
        {"Alpha AG Versicherung", "", N(alphaAdresse) + "|0|" + N(alpha)},
        // A person of the company: the letter still goes to the company's address.
        {"Alpha AG Versicherung", "Dr. Bauer, Bert", N(alphaAdresse) + "|" + N(bert) + "|" + N(alpha)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firma.toStdString() + "/" + c.person.toStdString());
        CPostausgangDlg dlg;
        dlg.m_nKdId = kdId;
        EXPECT_EQ(Run(dlg,
                      [&c](QWidget* dialog) {
                          ChooseRecipient(dialog, c.firma, c.person);
                          Replace(dialog, "stichwort", "Angebot");
                          kvtest::Ui(dialog).Click("ok");
                      }),
                  QDialog::Accepted);
        ASSERT_GT(dlg.m_nKdIn, 0);
        EXPECT_EQ(RecipientOf(dlg.m_nKdIn), c.stored);
        EXPECT_EQ(Scalar("SELECT KundenNr FROM Kundeninfo WHERE KdIn = " + N(dlg.m_nKdIn)), "100");
    }
    // Addresses taken as they were are neither copied nor relinked.
    EXPECT_EQ(Links(), links);
}

// A stored entry opens with its recipient where the user sees him, and its remark can be changed; an
// entry stored without a recipient gets one chosen in the chooser with the change.
TEST_P(PostausgangDlgTest, AStoredEntrysRemarkCanBeChanged)
{
    const int withRecipient = Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort, Bemerkung",
                                     "'100', " + N(zoeAdresse) + ", " + N(zoe) + ", 'Angebot', 'alt'");
    const int withoutRecipient = Insert("Kundeninfo", "KdIn", "KundenNr, Stichwort, Bemerkung", "'100', 'Angebot', 'alt'");
    const struct {
        int kdIn;
        std::string shownFirst; // the address the chooser shows on opening
        QString person;         // chosen by the user; empty: none
    } cases[] = {
        {withRecipient, "Gartenweg 3|20095|Hamburg", ""},
        {withoutRecipient, "||", "Zimmer, Zoe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kdIn);
        CPostausgangDlg dlg;
        dlg.m_nKdIn = c.kdIn;
        EXPECT_EQ(Run(dlg,
                      [&c](QWidget* dialog) {
                          EXPECT_EQ(Shown(dialog), c.shownFirst);
                          if (!c.person.isEmpty())
                              kvtest::Ui(dialog).Choose("personen", c.person);
                          EXPECT_EQ(Shown(dialog), "Gartenweg 3|20095|Hamburg");
                          kvtest::Ui(dialog).Type("bemerkung", QStringLiteral("geändert")).Click("ok");
                      }),
                  QDialog::Accepted);
        EXPECT_EQ(Row("SELECT id, pid, fid, Stichwort, Bemerkung FROM Kundeninfo WHERE KdIn = " + N(c.kdIn)),
                  N(zoeAdresse) + "|" + N(zoe) + "|0|Angebot|geändert");
    }
}

// An old entry went to the address Zoe had then; saved again, it goes to where she lives now, and the old
// row goes in the same save unless somebody else still uses it.
TEST_P(PostausgangDlgTest, AnOldEntrySavedAgainLeavesNoAddressRowNobodyUses)
{
    const struct {
        const char* name;
        bool otherLetter;
        std::string remaining;
    } cases[] = {
        {"used by this entry alone", false, "0"},
        {"used by another letter too", true, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int alt = Adresse("'Altweg 1', 'D', '20095', 'Hamburg'");
        const int entry = Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort",
                                 "'100', " + N(alt) + ", " + N(zoe) + ", 'damals'");
        if (c.otherLetter)
            Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort", "'100', " + N(alt) + ", " + N(zoe) + ", 'auch'");
        CPostausgangDlg dlg;
        dlg.m_nKdIn = entry;
        EXPECT_EQ(Run(dlg,
                      [&](QWidget* dialog) {
                          EXPECT_EQ(Shown(dialog), "Gartenweg 3|20095|Hamburg");
                          kvtest::Ui(dialog).Type("bemerkung", "nochmals").Click("ok");
                      }),
                  QDialog::Accepted);
        EXPECT_EQ(RecipientOf(entry), N(zoeAdresse) + "|" + N(zoe) + "|0");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE id = " + N(alt)), c.remaining);
    }

    // A deleted entry takes the row it went to along while nobody else uses it.
    const int alt = Adresse("'Altweg 2', 'D', '20095', 'Hamburg'");
    const int entry = Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort", "'100', " + N(alt) + ", 0, 'weg'");
    CPostausgangDlg dlg;
    dlg.m_nKdIn = entry;
    EXPECT_EQ(Run(dlg,
                  [](QWidget* dialog) {
                      kvtest::Ui(dialog).Click("loeschen");
                      kvtest::Ui(dialog).Click("abbrechen");
                  }),
              QDialog::Rejected);
    EXPECT_EQ(Count("Kundeninfo WHERE KdIn = " + N(entry)), "0");
    EXPECT_EQ(Count("Adressen WHERE id = " + N(alt)), "0");
    EXPECT_EQ(Count("Adressen WHERE id = " + N(zoeAdresse)), "1");
}

// The recipient's link to his address is his, not the entry's: a save that leaves the recipient and his
// address as they were does not undo the new address another workstation gave him meanwhile.
TEST_P(PostausgangDlgTest, ASaveKeepsTheRecipientsNewAddressFromAnotherWorkstation)
{
    const int anZoe = Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort",
                             "'100', " + N(zoeAdresse) + ", " + N(zoe) + ", 'an Zoe'");
    const int umzug = Adresse("'Neuweg 5', 'D', '12345', 'Neustadt'");
    CPostausgangDlg dlg;
    dlg.m_nKdIn = anZoe;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      ASSERT_TRUE(raw.Exec("UPDATE Persadr SET id = " + N(umzug) + " WHERE pid = " + N(zoe)))
                          << raw.LastError();
                      kvtest::Ui(dialog).Type("bemerkung", "nachgefasst").Click("ok");
                  }),
              QDialog::Accepted);
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + N(zoe)), N(umzug));
    // The letter went where the dialog showed.
    EXPECT_EQ(RecipientOf(anZoe), N(zoeAdresse) + "|" + N(zoe) + "|0");
}

// Another workstation moves Carl to a new address while the dialog is open; the user chooses Carl, types
// another address over the old one and presses OK. Whether an earlier letter still uses the old address or
// not, Carl keeps the new one, the user learns that his "Adresse" was not saved, the old row stays as it
// was, and the dialog stays open with Carl's address as stored. After "Abbrechen" no row is left of the
// address he typed.
TEST_P(PostausgangDlgTest, TheRecipientsAddressFromAnotherWorkstationIsNamedNotOverwritten)
{
    const int kdId = Customer("100");
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    for (const bool earlierLetter : {true, false}) {
        SCOPED_TRACE(earlierLetter ? "the old address is an earlier letter's too" : "the old address is his alone");
        const std::string n = earlierLetter ? "1" : "2";
        const int alt = Adresse("'Altweg " + n + "', 'D', '11111', 'Altdorf'");
        const int umzug = Adresse("'Umzugstr. " + n + "', 'D', '22222', 'Umzugstadt'");
        ASSERT_TRUE(raw.Exec("UPDATE Persadr SET id = " + N(alt) + " WHERE pid = " + N(carl))) << raw.LastError();
        if (earlierLetter)
            Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort", "'100', " + N(alt) + ", " + N(carl) + ", 'alt'");
        CPostausgangDlg dlg;
        dlg.m_nKdId = kdId;
        std::string seen;
        EXPECT_EQ(Run(dlg,
                      [&](QWidget* dialog) {
                          ASSERT_EQ(workstation2.db.Update("Persadr", CString("id=" + N(umzug)), CString("pid=" + N(carl))),
                                    0)
                              << kvtest::Describe(workstation2.db);
                          ChooseRecipient(dialog, "", "Clever, Carl");
                          ASSERT_EQ(Shown(dialog), "Altweg " + n + "|11111|Altdorf");
                          TypeAdresse(dialog, QString::fromStdString("Neuweg " + n), "12345", "Neustadt");
                          Replace(dialog, "stichwort", "Willkommen");
                          seen = ClickAndAnswer(dialog, "ok");
                          EXPECT_EQ(Shown(dialog), "Umzugstr. " + n + "|22222|Umzugstadt");
                          kvtest::Ui(dialog).Click("abbrechen");
                      }),
                  QDialog::Rejected);
        EXPECT_EQ(seen.rfind("konfliktBox: ", 0), 0u) << seen;
        EXPECT_NE(seen.find("\u201EAdresse\u201C"), std::string::npos) << seen;
        EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + N(carl)), N(umzug));
        EXPECT_EQ(Row("SELECT Strasse, Plz, Ort FROM Adressen WHERE id = " + N(alt)), "Altweg " + n + "|11111|Altdorf");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE Strasse = 'Neuweg " + n + "'"), "0");
    }
    workstation2.db.Close();
}

// Another workstation deletes Carl's address after the user chose him; the user types over it and presses
// OK: the address is not stored again, no entry is written, the user is told, and the dialog stays open.
TEST_P(PostausgangDlgTest, ARecipientsAddressDeletedElsewhereIsNotStoredAgain)
{
    const int kdId = Customer("100");
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const int alt = Adresse("'Altweg 1', 'D', '11111', 'Altdorf'");
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET id = " + N(alt) + " WHERE pid = " + N(carl))) << raw.LastError();
    CPostausgangDlg dlg;
    dlg.m_nKdId = kdId;
    std::string seen;
    std::string before;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      ChooseRecipient(dialog, "", "Clever, Carl");
                      ASSERT_EQ(Shown(dialog), "Altweg 1|11111|Altdorf");
                      ASSERT_EQ(CAdressenService(workstation2.db).Delete(alt), 0) << kvtest::Describe(workstation2.db);
                      before = Row("SELECT COUNT(*) FROM Adressen") + "/" + Row("SELECT COUNT(*) FROM Kundeninfo");
                      TypeAdresse(dialog, "Neuweg 1", "12345", "Neustadt");
                      Replace(dialog, "stichwort", "Willkommen");
                      seen = ClickAndAnswer(dialog, "ok");
                      EXPECT_TRUE(dialog->isVisible());
                      kvtest::Ui(dialog).Click("abbrechen");
                  }),
              QDialog::Rejected);
    EXPECT_EQ(seen, "adresseGeloeschtBox: Diese Adresse wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");
    EXPECT_EQ(Row("SELECT COUNT(*) FROM Adressen") + "/" + Row("SELECT COUNT(*) FROM Kundeninfo"), before);
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + N(carl)), "0");
    workstation2.db.Close();
}

// Another workstation deletes the recipient (Carl; the company Alpha) after the user chose him; the user
// types a new address for him and presses OK: neither the address nor the entry is stored, the user is
// told, and the dialog stays open.
TEST_P(PostausgangDlgTest, ARecipientDeletedElsewhereGetsNoAddressAndNoEntry)
{
    const int kdId = Customer("100");
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const struct {
        QString firma; // empty: a private person
        QString person;
        const char* table;
        std::string where;
        const char* box;
    } cases[] = {
        {"", "Clever, Carl", "Persadr", "pid=" + N(carl),
         "personGeloeschtBox: Diese Person wurde inzwischen an einem anderen Arbeitsplatz gelöscht."},
        {"Alpha AG Versicherung", "", "Firmen", "FId=" + N(alpha),
         "firmaGeloeschtBox: Diese Firma wurde inzwischen an einem anderen Arbeitsplatz gelöscht."},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string street = "Neuweg " + std::to_string(++round);
        CPostausgangDlg dlg;
        dlg.m_nKdId = kdId;
        std::string seen;
        std::string before;
        EXPECT_EQ(Run(dlg,
                      [&](QWidget* dialog) {
                          ChooseRecipient(dialog, c.firma, c.person);
                          ASSERT_EQ(workstation2.db.Delete(c.table, CString(c.where)), 0) << kvtest::Describe(workstation2.db);
                          before = Row("SELECT COUNT(*) FROM Adressen") + "/" + Row("SELECT COUNT(*) FROM Kundeninfo");
                          TypeAdresse(dialog, QString::fromStdString(street), "12345", "Neustadt");
                          Replace(dialog, "stichwort", "Willkommen");
                          seen = ClickAndAnswer(dialog, "ok");
                          EXPECT_TRUE(dialog->isVisible());
                          kvtest::Ui(dialog).Click("abbrechen");
                      }),
                  QDialog::Rejected);
        EXPECT_EQ(seen, c.box);
        EXPECT_EQ(Row("SELECT COUNT(*) FROM Adressen") + "/" + Row("SELECT COUNT(*) FROM Kundeninfo"), before);
    }
    workstation2.db.Close();
}

// Another workstation deletes "Abrissweg 1" while the user's OK links Carl to it (the street typed over his
// shared old address finds that row): the delete, begun first, holds the row; the OK waits for it, finds
// the address gone and stores neither a link to nothing nor the entry; the user is told and the dialog
// stays open; Carl keeps his old address. PostgreSQL only: on SQLite the held delete holds the whole
// database, and the OK ends in the busy box.
TEST_P(PostausgangDlgTest, AnAddressDeletedElsewhereWhileTheRecipientIsLinkedToItGetsNoLink)
{
    if (GetParam() != kvtest::Engine::PostgreSQL)
        GTEST_SKIP() << "a held transaction holds the whole SQLite database";
    const int kdId = Customer("100");
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const int alt = Adresse("'Altweg 1', 'D', '11111', 'Altdorf'");
    const int abriss = Adresse("'Abrissweg 1', 'D', '12345', 'Neustadt'");
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET id = " + N(alt) + " WHERE pid = " + N(carl))) << raw.LastError();
    // An earlier letter keeps the old address: the street typed over it becomes a row of its own.
    Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort", "'100', " + N(alt) + ", " + N(carl) + ", 'alt'");
    std::atomic<bool> deleted{false}, waited{false};
    std::atomic<short> deleteCode{-99};
    std::thread other;
    CPostausgangDlg dlg;
    dlg.m_nKdId = kdId;
    std::string seen;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      ChooseRecipient(dialog, "", "Clever, Carl");
                      TypeAdresse(dialog, "Abrissweg 1", "12345", "Neustadt");
                      Replace(dialog, "stichwort", "Willkommen");
                      other = std::thread([&] {
                          CDbAction action(workstation2.db);
                          deleteCode = CAdressenService(workstation2.db).Delete(abriss);
                          deleted = true;
                          // Held until this workstation's OK waits for it (at most 30 seconds).
                          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                          while (!waited && std::chrono::steady_clock::now() < until)
                              waited = raw.Scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = "
                                                  "'Lock' AND datname = current_database()") == "1";
                          action.Commit();
                      });
                      ASSERT_TRUE(QTest::qWaitFor([&] { return deleted.load(); }));
                      seen = ClickAndAnswer(dialog, "ok");
                      EXPECT_TRUE(dialog->isVisible());
                      kvtest::Ui(dialog).Click("abbrechen");
                  }),
              QDialog::Rejected);
    if (other.joinable())
        other.join();
    EXPECT_EQ(deleteCode, 0);
    EXPECT_TRUE(waited);
    EXPECT_EQ(seen, "adresseGeloeschtBox: Diese Adresse wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + N(carl)), N(alt));
    EXPECT_EQ(Count("Kundeninfo WHERE Stichwort = 'Willkommen'"), "0");
    EXPECT_EQ(Count("Adressen WHERE id = " + N(abriss)), "0");
    workstation2.db.Close();
}

// The other order: the OK has linked Carl to "Abrissweg 1" and is held inside its transaction when another
// workstation deletes that address. The delete waits for the save to end, then takes Carl's new link and
// the entry's along with the address: no link to a deleted address is left.
TEST_P(PostausgangDlgTest, AnAddressDeletedElsewhereWhileTheSaveLinkingTheRecipientRunsLeavesNoLinkToIt)
{
    if (GetParam() != kvtest::Engine::PostgreSQL)
        GTEST_SKIP() << "a save held inside its transaction holds the whole SQLite database";
    const int kdId = Customer("100");
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const int alt = Adresse("'Altweg 1', 'D', '11111', 'Altdorf'");
    const int abriss = Adresse("'Abrissweg 1', 'D', '12345', 'Neustadt'");
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET id = " + N(alt) + " WHERE pid = " + N(carl))) << raw.LastError();
    Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort", "'100', " + N(alt) + ", " + N(carl) + ", 'alt'");
    // The save is held once it has written Carl's link; the other workstation's delete starts then, and
    // the save goes on once the delete waits for it.
    kvtest::HeldUpdate held(db, "Persadr", "NEW.id = " + N(abriss));
    std::atomic<short> deleted{-99};
    std::thread other([&] {
        if (!held.WaitUntilWaiting(1))
            return;
        CDbAction action(workstation2.db);
        CAdressenService(workstation2.db).Delete(abriss);
        deleted = action.Commit();
    });
    CPostausgangDlg dlg;
    dlg.m_nKdId = kdId;
    std::string seen;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      ChooseRecipient(dialog, "", "Clever, Carl");
                      TypeAdresse(dialog, "Abrissweg 1", "12345", "Neustadt");
                      Replace(dialog, "stichwort", "Willkommen");
                      held.ReleaseOnceWaiting(2);
                      kvtest::ShownBoxes boxes;
                      kvtest::Ui(dialog).Click("ok");
                      seen = boxes.seen;
                      if (dialog->isVisible())
                          kvtest::Ui(dialog).Click("abbrechen");
                  }),
              QDialog::Accepted);
    other.join();
    EXPECT_TRUE(held.ReleasedAsPlanned()) << "the delete never waited for the held save";
    EXPECT_EQ(seen, "");
    EXPECT_EQ(deleted, 0) << kvtest::Describe(workstation2.db);
    EXPECT_EQ(Count("Adressen WHERE id = " + N(abriss)), "0");
    EXPECT_EQ(Count("Persadr WHERE id > 0 AND id NOT IN (SELECT id FROM Adressen)"), "0")
        << "Carl is linked to the deleted address";
    EXPECT_EQ(Count("Kundeninfo WHERE id > 0 AND id NOT IN (SELECT id FROM Adressen)"), "0")
        << "the entry is linked to the deleted address";
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + N(carl)), "0");
    EXPECT_EQ(Count("Kundeninfo WHERE Stichwort = 'Willkommen'"), "1");
    workstation2.db.Close();
}

TEST_P(PostausgangDlgTest, ATypedAddressIsStoredWithTheEntryOnOkAndNotAtAllOnCancel)
{
    const int kdId = Customer("100");
    const std::string links = Links();
    const auto chooseCarl = [](QWidget* dialog) {
        ChooseRecipient(dialog, "", "Clever, Carl");
        TypeAdresse(dialog, "Neuweg 5", "12345", "Neustadt");
        Replace(dialog, "stichwort", "Willkommen");
    };
    CPostausgangDlg cancelled;
    cancelled.m_nKdId = kdId;
    EXPECT_EQ(Run(cancelled,
                  [&](QWidget* dialog) {
                      chooseCarl(dialog);
                      kvtest::Ui(dialog).Click("abbrechen");
                  }),
              QDialog::Rejected);
    EXPECT_EQ(Links(), links);
    EXPECT_EQ(Count("Kundeninfo"), "0");

    CPostausgangDlg dlg;
    dlg.m_nKdId = kdId;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      chooseCarl(dialog);
                      kvtest::Ui(dialog).Click("ok");
                  }),
              QDialog::Accepted);
    const std::string neu = Scalar("SELECT id FROM Adressen WHERE Strasse = 'Neuweg 5'");
    EXPECT_EQ(Row("SELECT Plz, Ort FROM Adressen WHERE id = " + neu), "12345|Neustadt");
    // Carl lives there now, and the letter went there.
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + N(carl)), neu);
    EXPECT_EQ(RecipientOf(dlg.m_nKdIn), neu + "|" + N(carl) + "|0");
}

TEST_P(PostausgangDlgTest, AnEntryOpensWithItsRecipientAndNeuOrLoeschenClearTheChooser)
{
    const int anAlpha = Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, fid, Stichwort",
                               "'100', " + N(alphaAdresse) + ", " + N(bert) + ", " + N(alpha) + ", 'an Alpha'");
    const int anZoe = Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, fid, Stichwort",
                             "'100', " + N(zoeAdresse) + ", " + N(zoe) + ", 0, 'an Zoe'");

    CPostausgangDlg firma;
    firma.m_nKdIn = anAlpha;
    EXPECT_EQ(Run(firma,
                  [](QWidget* dialog) {
                      // The chooser sits in the frame "Anschrift", whole.
                      auto* anschrift = kvtest::Child<QGroupBox>(dialog, "anschrift");
                      auto* chooser = kvtest::Child<CAdressauswahlPanel>(anschrift, "AdressauswahlPanel");
                      ASSERT_EQ(chooser->parentWidget(), anschrift);
                      EXPECT_EQ(chooser->x(), 5);
                      EXPECT_GE(chooser->y(), 12);
                      EXPECT_TRUE(anschrift->rect().contains(chooser->geometry()));

                      EXPECT_TRUE(kvtest::Child<QRadioButton>(dialog, "firma")->isChecked());
                      EXPECT_EQ(Chosen(dialog, "firmen"), "Alpha AG Versicherung");
                      EXPECT_EQ(Chosen(dialog, "personen"), "Dr. Bauer, Bert");
                      EXPECT_EQ(Shown(dialog), "Industriestr. 1|10115|Berlin");
                      kvtest::Ui(dialog).Click("loeschen");
                      EXPECT_EQ(Chosen(dialog, "firmen"), "");
                      EXPECT_EQ(Chosen(dialog, "personen"), "");
                      EXPECT_EQ(Shown(dialog), "||");
                      kvtest::Ui(dialog).Click("abbrechen");
                  }),
              QDialog::Rejected);
    EXPECT_EQ(Count("Kundeninfo"), "1");

    CPostausgangDlg person;
    person.m_nKdIn = anZoe;
    EXPECT_EQ(Run(person,
                  [](QWidget* dialog) {
                      EXPECT_TRUE(kvtest::Child<QRadioButton>(dialog, "privat")->isChecked());
                      EXPECT_EQ(Chosen(dialog, "personen"), "Zimmer, Zoe");
                      EXPECT_EQ(Shown(dialog), "Gartenweg 3|20095|Hamburg");
                      Replace(dialog, "bemerkung", "nachgefasst");
                      kvtest::Ui(dialog).Click("neu");
                      EXPECT_EQ(Chosen(dialog, "personen"), "");
                      EXPECT_EQ(Shown(dialog), "||");
                      kvtest::Ui(dialog).Click("abbrechen");
                  }),
              QDialog::Rejected);
    // "Neu" stored the entry with its recipient before it cleared the form.
    EXPECT_EQ(Row("SELECT id, pid, fid, Bemerkung FROM Kundeninfo WHERE KdIn = " + N(anZoe)),
              N(zoeAdresse) + "|" + N(zoe) + "|0|nachgefasst");

    // A recipient taken out of the chooser leaves the entry without an address: refused, row unchanged.
    const std::string before = Row("SELECT * FROM Kundeninfo WHERE KdIn = " + N(anZoe));
    CPostausgangDlg cleared;
    cleared.m_nKdIn = anZoe;
    EXPECT_EQ(Run(cleared,
                  [](QWidget* dialog) {
                      kvtest::Ui(dialog).Choose("personen", "");
                      EXPECT_EQ(ClickAndAnswer(dialog, "ok"),
                                "keineAdresseBox: Sie haben für Ihr Anschreiben keine Adresse ausgewählt! Bitte nachholen");
                      kvtest::Ui(dialog).Click("abbrechen");
                  }),
              QDialog::Rejected);
    EXPECT_EQ(Row("SELECT * FROM Kundeninfo WHERE KdIn = " + N(anZoe)), before);
}

TEST_P(PostausgangDlgTest, AFailedSaveTakesTheAddressBackAndTheNextOkStoresIt)
{
    const int anZoe = Insert("Kundeninfo", "KdIn", "KundenNr, id, pid, Stichwort",
                             "'100', " + N(zoeAdresse) + ", " + N(zoe) + ", 'an Zoe'");
    const std::string links = Links();
    const std::string entry = Row("SELECT * FROM Kundeninfo WHERE KdIn = " + N(anZoe));

    CPostausgangDlg dlg;
    dlg.m_nKdIn = anZoe;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      // Another recipient at a new address; the entry's update then fails (on the recipient's
                      // column: an update writes only what changed, and the recipient did).
                      ChooseRecipient(dialog, "", "Clever, Carl");
                      TypeAdresse(dialog, "Neuweg 5", "12345", "Neustadt");
                      ASSERT_TRUE(raw.Exec("ALTER TABLE Kundeninfo RENAME COLUMN pid TO pid_alt")) << raw.LastError();
                      kvtest::Ui(dialog).Click("ok");
                      EXPECT_TRUE(dialog->isVisible());
                      EXPECT_EQ(Links(), links);
                      EXPECT_EQ(Row("SELECT * FROM Kundeninfo WHERE KdIn = " + N(anZoe)), entry);

                      ASSERT_TRUE(raw.Exec("ALTER TABLE Kundeninfo RENAME COLUMN pid_alt TO pid")) << raw.LastError();
                      kvtest::Ui(dialog).Click("ok");
                  }),
              QDialog::Accepted);
    const std::string neu = Scalar("SELECT id FROM Adressen WHERE Strasse = 'Neuweg 5'");
    EXPECT_EQ(Count("Adressen"), "4");
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + N(carl)), neu);
    EXPECT_EQ(RecipientOf(anZoe), neu + "|" + N(carl) + "|0");
    // Zoe and her address stay as they were.
    EXPECT_EQ(Scalar("SELECT id FROM Persadr WHERE pid = " + N(zoe)), N(zoeAdresse));
    EXPECT_EQ(Row("SELECT Strasse, Plz, Ort FROM Adressen WHERE id = " + N(zoeAdresse)), "Gartenweg 3|20095|Hamburg");
}

TEST_P(PostausgangDlgTest, BriefFaxStoresTheEntryWritesTheRecipientAndOffersTheTemplates)
{
    const int kdId = Customer("100");
    // The record of the user's earlier letter is not merged again.
    ASSERT_TRUE(kvtest::RawConnection(letterstest::LetterDatabase())
                    .Exec("INSERT INTO Sys_SelBrief (pid, Nachname, UID) VALUES (999, 'Alt', " + N(userUid) + ")"));

    std::vector<std::string> records;
    std::string entries;
    std::string offeredTo;
    CPostausgangDlg dlg;
    dlg.m_nKdId = kdId;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      ChooseRecipient(dialog, "Alpha AG Versicherung", "Dr. Bauer, Bert");
                      Replace(dialog, "stichwort", "Angebot");
                      kvtest::WhenModal(
                          [&](QWidget* modal) {
                              auto* choice = static_cast<CAuswahlBriefvorlagenDlg*>(modal);
                              records = letterstest::Recipients();
                              entries = Entries();
                              offeredTo = N(choice->m_nPid) + "|" + N(choice->m_nFid) + "|" + N(choice->m_nId);
                              // Made meanwhile at another workstation.
                              Insert("Firmen", "FId", "Firma1, Firma2", "'Neu GmbH', 'Makler'");
                              static_cast<QDialog*>(choice)->done(QDialog::Accepted); // its OK, without a letter to write
                          },
                          "CAuswahlBriefvorlagenDlg");
                      kvtest::Ui(dialog).Click("brief");
                      // After the choice's OK the chooser offers it, and still shows the recipient.
                      EXPECT_GE(kvtest::Child<QComboBox>(dialog, "firmen")->findText("Neu GmbH Makler"), 0);
                      EXPECT_EQ(Chosen(dialog, "firmen"), "Alpha AG Versicherung");
                      EXPECT_EQ(Chosen(dialog, "personen"), "Dr. Bauer, Bert");
                      kvtest::Ui(dialog).Click("abbrechen");
                  }),
              QDialog::Rejected);
    // The entry was stored before the letter, and the letter goes to the company's address.
    EXPECT_EQ(entries, "100|Angebot|<NULL>|" + N(alphaAdresse) + "|" + N(bert) + "|" + N(alpha) + "|0|\n");
    EXPECT_EQ(records, std::vector<std::string>{N(bert) + "|" + N(alpha) + "|" + N(alphaAdresse) +
                                                "|100|<NULL>|Bert|Bauer|Dr.|Alpha AG|Versicherung|<NULL>|<NULL>|"
                                                "Industriestr. 1|D|10115|Berlin|<NULL>|<NULL>"});
    EXPECT_EQ(offeredTo, N(bert) + "|" + N(alpha) + "|" + N(alphaAdresse));
    // "Abbrechen" after the letter leaves the stored entry as it is.
    EXPECT_EQ(Entries(), entries);
}

TEST_P(PostausgangDlgTest, BriefFaxWithoutTheLetterDatabaseSaysSoAndOffersNoTemplates)
{
    letterstest::MakeLetterDatabase(false);
    const int kdId = Customer("100");
    std::string seen;
    CPostausgangDlg dlg;
    dlg.m_nKdId = kdId;
    EXPECT_EQ(Run(dlg,
                  [&](QWidget* dialog) {
                      ChooseRecipient(dialog, "", "Zimmer, Zoe");
                      Replace(dialog, "stichwort", "Angebot");
                      // Whatever comes up is closed, so that a choice opened by mistake fails the test.
                      kvtest::WhenModal([&seen](QWidget* modal) {
                          auto* box = qobject_cast<QMessageBox*>(modal);
                          seen = box ? box->objectName().toStdString() + ": " + box->windowTitle().toStdString()
                                     : modal->metaObject()->className();
                          static_cast<QDialog*>(modal)->reject();
                      });
                      kvtest::Ui(dialog).Click("brief");
                      EXPECT_TRUE(dialog->isVisible());
                      kvtest::Ui(dialog).Click("abbrechen");
                  }),
              QDialog::Rejected);
    EXPECT_EQ(seen, "fehlerBox: FEHLER");
    // The entry itself is stored.
    EXPECT_EQ(Entries(), "100|Angebot|<NULL>|" + N(zoeAdresse) + "|" + N(zoe) + "|0|0|\n");
}

KALVOR_INSTANTIATE_ENGINES(PostausgangDlgTest);

} // namespace
