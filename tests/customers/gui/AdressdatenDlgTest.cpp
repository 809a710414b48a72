// The address dialog on both engines: a new person is stored with his address (or found with it), a
// stored one is saved into his own row and never changes an address somebody else uses; "Löschen" asks,
// deletes the customer through the customer list, then the person and an address nobody uses any more;
// "Abbrechen" writes nothing, and a save that fails keeps the dialog open; a field another workstation
// changed meanwhile is kept and named.
#include "kalvor/customers/AdressdatenDlg.h"
#include "kalvor/data/AdressenService.h"
#include "kalvor/data/PersadrService.h"
#include "kalvor/data/ProgramLog.h"
#include "kalvor/shell/MainFrame.h"
#include "kalvor/shell/Placeholders.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"
#include "fixtures/LockWaits.h"
#include "fixtures/SecondWorkstation.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> g_boxes;

void RecordBox(const CErrorRecord& record)
{
    g_boxes.push_back(ErrorBoxText(record).Str());
}

// The customer list as the frame reaches it: records the customers it is asked to delete and, when it
// may, deletes their rows.
class DeletingKundenliste : public QWidget, public IKundenliste {
public:
    explicit DeletingKundenliste(kvtest::RawConnection& raw) : m_raw(raw) {}
    void UnmarkKunde(const CString&, const CString&, const CString&) override {}
    void DeleteKunde(int kdId) override
    {
        deleted.push_back(kdId);
        if (canDelete)
            EXPECT_TRUE(m_raw.Exec("DELETE FROM Kunden WHERE KdId = " + std::to_string(kdId))) << m_raw.LastError();
    }
    void RefreshList() override {}

    std::vector<int> deleted;
    bool canDelete = true;

private:
    kvtest::RawConnection& m_raw;
};

class AdressdatenDlgTest : public customerstest::CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        g_boxes.clear();
    }

    void TearDown() override
    {
        frame.reset();
        CustomersTest::TearDown();
    }

    void MakeFrame()
    {
        frame = std::make_unique<CMainFrame>();
        list = new DeletingKundenliste(raw);
        frame->SetKundenlisteWidget(list);
    }

    static void Open(CAdressdatenDlg* dialog) { kvtest::ShowActive(dialog); }

    static void Answer(QMessageBox::StandardButton button, std::string* seen) { kvtest::AnswerBox(button, seen); }

    std::string PersonRow(int pid, const std::string& columns = "Vorname, Nachname, id")
    {
        return Row("SELECT " + columns + " FROM Persadr WHERE pid = " + std::to_string(pid));
    }
    std::string AdresseRow(int id)
    {
        return Row("SELECT Strasse, Land, Plz, Ort FROM Adressen WHERE id = " + std::to_string(id));
    }

    std::unique_ptr<CMainFrame> frame;
    DeletingKundenliste* list = nullptr;
};

TEST_P(AdressdatenDlgTest, NewPersonIsStoredWithHisAddressOrFoundWithIt)
{
    CAdressdatenDlg dialog;
    Open(&dialog);
    kvtest::Ui(&dialog).Type("vorname", "Erna").Leave("vorname", "eMail");
    kvtest::Ui(&dialog).Type("nachname", "Neumann").Leave("nachname", "eMail");
    kvtest::Ui(&dialog).Type("strasse", "Lindenweg 4").Leave("strasse", "eMail");
    kvtest::Ui(&dialog).Type("plz", "54321").Leave("plz", "eMail");
    kvtest::Ui(&dialog).Type("ort", QString::fromUtf8("Nürnberg")).Leave("ort", "eMail");
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const int pid = dialog.m_nPid;
    ASSERT_GT(pid, 0);
    EXPECT_EQ(dialog.m_strVorname, "Erna");
    EXPECT_EQ(dialog.m_strNachname, "Neumann");
    const std::string id = Scalar("SELECT id FROM Adressen WHERE Strasse = 'Lindenweg 4'");
    EXPECT_EQ(PersonRow(pid), "Erna|Neumann|" + id);
    EXPECT_EQ(AdresseRow(std::stoi(id)), "Lindenweg 4|D|54321|Nürnberg");

    // The same person typed again is the stored one, and his address is only linked.
    CAdressdatenDlg again;
    Open(&again);
    kvtest::Ui(&again).Type("strasse", "Lindenweg 4").Leave("strasse", "eMail");
    EXPECT_EQ(kvtest::Ui(&again).Text("ort"), "Nürnberg");
    kvtest::Ui(&again).Type("vorname", "Erna").Leave("vorname", "eMail");
    kvtest::Ui(&again).Type("nachname", "Neumann").Leave("nachname", "eMail");
    kvtest::Ui(&again).Type("telefonPriv", "0911 1").Leave("telefonPriv", "eMail");
    kvtest::Ui(&again).Click("ok");
    ASSERT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(again.m_nPid, pid);
    EXPECT_EQ(PersonRow(pid, "TelefonPriv, id"), "0911 1|" + id);
    EXPECT_EQ(Count("Persadr"), "2");
    EXPECT_EQ(Count("Adressen"), "1");
}

// The user types a stored person's names and a business number of his own, and saves with the focus
// still in the last name, so that the person is found only at the save: his empty field takes what was
// typed, the stored number stays, and the user is told so before the dialog closes.
TEST_P(AdressdatenDlgTest, APersonFoundOnlyAtOkIsToldWhichTypedFieldsKeptTheirStoredValues)
{
    const int karl = Insert("Persadr", "pid", "Vorname, Nachname, TelefonGesch", "'Karl', 'Beispiel', '444'");
    CAdressdatenDlg dialog;
    Open(&dialog);
    kvtest::Ui(&dialog).Type("telefonGesch", "555").Type("telefonPriv", "123");
    kvtest::Ui(&dialog).Type("vorname", "Karl").Type("nachname", "Beispiel");
    {
        kvtest::ShownBoxes boxes;
        dialog.findChild<QPushButton*>("ok")->click();
        EXPECT_EQ(boxes.seen, "gespeichertBeibehaltenBox: Diese Person war schon gespeichert. In diesem Feld gilt der "
                              "gespeicherte Wert, Ihre Eingabe wurde nicht übernommen: „Telefon Firma“.\n");
    }
    EXPECT_TRUE(dialog.isVisible()) << "the user sees the stored number before the dialog closes";
    EXPECT_EQ(kvtest::Ui(&dialog).Text("telefonGesch"), "444");
    EXPECT_EQ(PersonRow(karl, "TelefonPriv, TelefonGesch"), "123|444");
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nPid, karl);
    EXPECT_EQ(Count("Persadr"), "2");
}

TEST_P(AdressdatenDlgTest, StoredPersonKeepsHisRowAndASharedAddressStaysAsItIs)
{
    const int shared = Adresse("'Markt 1', 'D', '99084', 'Erfurt'");
    const int firma = Insert("Firmen", "FId", "Firma1, id", "'Markt GmbH', " + std::to_string(shared));
    const int pid = Person("Paul", "Prokurist", shared);

    CAdressdatenDlg dialog;
    dialog.m_nPid = pid;
    Open(&dialog);
    EXPECT_EQ(kvtest::Ui(&dialog).Text("nachname"), "Prokurist");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("strasse"), "Markt 1");
    kvtest::Ui(&dialog).Type("vorname", "Pauline").Leave("vorname", "eMail");
    kvtest::Ui(&dialog).Type("strasse", "Markt 2").Leave("strasse", "eMail");
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nPid, pid);
    EXPECT_EQ(dialog.m_strVorname, "Pauline");

    const std::string moved = Scalar("SELECT id FROM Persadr WHERE pid = " + std::to_string(pid));
    EXPECT_NE(moved, std::to_string(shared));
    EXPECT_EQ(AdresseRow(std::stoi(moved)), "Markt 2|D|99084|Erfurt");
    EXPECT_EQ(PersonRow(pid, "Vorname, Nachname"), "Pauline|Prokurist");
    EXPECT_EQ(AdresseRow(shared), "Markt 1|D|99084|Erfurt");
    EXPECT_EQ(Scalar("SELECT id FROM Firmen WHERE FId = " + std::to_string(firma)), std::to_string(shared));
    EXPECT_EQ(Count("Persadr"), "2");
}

TEST_P(AdressdatenDlgTest, NewPersonWithoutSurnameIsRefusedAndCancelWritesNothing)
{
    CAdressdatenDlg dialog;
    Open(&dialog);
    kvtest::Ui(&dialog).Type("vorname", "Ohne").Leave("vorname", "eMail");
    kvtest::Ui(&dialog).Type("strasse", "Nirgendweg 1").Leave("strasse", "eMail");
    std::string seen;
    Answer(QMessageBox::Ok, &seen);
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(seen, "nachnameBox: Bitte Nachnamen angeben!");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Count("Adressen"), "0");
    EXPECT_EQ(Count("Persadr"), "1");

    const int adresse = Adresse("'Altweg 1', 'D', '11111', 'Altstadt'");
    const int pid = Person("Clara", "Cancel", adresse);
    const std::string before = PersonRow(pid, "*") + AdresseRow(adresse);
    CAdressdatenDlg cancelled;
    cancelled.m_nPid = pid;
    cancelled.m_strNachname = "vorher";
    Open(&cancelled);
    kvtest::Ui(&cancelled).Type("nachname", "Anders").Leave("nachname", "eMail");
    kvtest::Ui(&cancelled).Type("strasse", "Neuweg 2").Leave("strasse", "eMail");
    kvtest::Ui(&cancelled).Click("abbrechen");
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.m_nPid, pid);
    EXPECT_EQ(cancelled.m_strNachname, "vorher");
    EXPECT_EQ(PersonRow(pid, "*") + AdresseRow(adresse), before);
    EXPECT_EQ(Count("Adressen"), "1");
}

TEST_P(AdressdatenDlgTest, LoeschenAsksAndDeletesCustomerPersonAndUnusedAddress)
{
    MakeFrame();
    const char* question =
        "loeschenBox: Wenn Sie diese Person löschen, steht Sie in in keiner anderen Maske mehr zur Verfügung! Soll Sie "
        "trotzdem gelöscht werden? ";
    const struct {
        const char* name;
        QMessageBox::StandardButton answer;
        bool addressShared;
        bool personGone, addressGone;
    } cases[] = {
        {"Ja", QMessageBox::Yes, false, true, true},
        {"Nein", QMessageBox::No, false, false, false},
        {"Ja, Adresse geteilt", QMessageBox::Yes, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list->deleted.clear();
        const int adresse = Adresse("'Weg 1', 'D', '10000', 'Ort'");
        const int pid = Person("Kai", "Kunde", adresse);
        const int kdId = Insert("Kunden", "KdId", "pid, Kundennr", std::to_string(pid) + ", '42'");
        if (c.addressShared)
            Insert("Firmen", "FId", "Firma1, id", "'Nachbar KG', " + std::to_string(adresse));

        CAdressdatenDlg dialog;
        dialog.m_nPid = pid;
        Open(&dialog);
        std::string seen;
        Answer(c.answer, &seen);
        kvtest::Ui(&dialog).Click("loeschen");
        EXPECT_EQ(seen, question);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_nPid, c.personGone ? -1 : pid);
        EXPECT_EQ(list->deleted, c.personGone ? std::vector<int>{kdId} : std::vector<int>{});
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Persadr WHERE pid = " + std::to_string(pid)), c.personGone ? "0" : "1");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adressen WHERE id = " + std::to_string(adresse)), c.addressGone ? "0" : "1");
    }

    // A customer that could not be deleted keeps his person, and the dialog stays open.
    list->canDelete = false;
    const int pid = Person("Kai", "Bleibt");
    const int kdId = Insert("Kunden", "KdId", "pid, Kundennr", std::to_string(pid) + ", '43'");
    CAdressdatenDlg dialog;
    dialog.m_nPid = pid;
    Open(&dialog);
    std::string seen;
    kvtest::WhenModal(
        [&seen](QWidget* modal) {
            // The question first, then the message that the customer is still there.
            Answer(QMessageBox::Ok, &seen);
            static_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
        },
        "QMessageBox");
    kvtest::Ui(&dialog).Click("loeschen");
    EXPECT_EQ(seen.substr(0, seen.find(':')), "kundeNichtGeloeschtBox");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(list->deleted.back(), kdId);
    EXPECT_EQ(PersonRow(pid, "Nachname"), "Bleibt");
    EXPECT_EQ(Scalar("SELECT pid FROM Kunden WHERE KdId = " + std::to_string(kdId)), std::to_string(pid));
}

TEST_P(AdressdatenDlgTest, FailedSaveIsShownAndKeepsTheInput)
{
    // The user may read the person but not change him.
    const int pid = Person("Lena", "Lesbar");
    ASSERT_EQ(WatchTable(admin, "Persadr", "pid"), 0) << customerstest::Describe(admin);
    Insert("Sec_Persadr", "Index_SecPersadr", "RefIndex, UID, Rechte", "-1, " + std::to_string(userUid) + ", 'r'");
    Insert("Sec_Persadr", "Index_SecPersadr", "RefIndex, UID, Rechte",
           std::to_string(pid) + ", " + std::to_string(userUid) + ", 'r'");
    LogIn();
    SetErrorBoxHandler(&RecordBox);

    CAdressdatenDlg dialog;
    dialog.m_nPid = pid;
    Open(&dialog);
    ASSERT_EQ(kvtest::Ui(&dialog).Text("nachname"), "Lesbar");
    kvtest::Ui(&dialog).Type("strasse", "Lesepfad 3").Leave("strasse", "eMail");
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(kvtest::Ui(&dialog).Text("strasse"), "Lesepfad 3");
    EXPECT_EQ(Count("Adressen"), "0") << "the address written before the refusal went back";
    EXPECT_EQ(PersonRow(pid), "Lena|Lesbar|0");
}

// Another workstation changes the person's e-mail and fax while the dialog is open; this user changes the
// e-mail too and the private phone. The phone and the other's fax are stored; the e-mail stays the other's,
// the dialog names it, shows it and stays open until OK again.
TEST_P(AdressdatenDlgTest, AFieldAnotherWorkstationChangedMeanwhileIsNamedAndKept)
{
    const int pid = Person("Paul", "Prokurist");
    CAdressdatenDlg dialog;
    dialog.m_nPid = pid;
    Open(&dialog);
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET eMail = 'a@example.org', Fax = '0221 9' WHERE pid = " +
                         std::to_string(pid))) << raw.LastError();
    kvtest::Ui(&dialog).Type("eMail", "b@example.org").Leave("eMail", "vorname");
    kvtest::Ui(&dialog).Type("telefonPriv", "0221 1").Leave("telefonPriv", "vorname");
    std::string seen;
    Answer(QMessageBox::Ok, &seen);
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(seen.rfind("konfliktBox: ", 0), 0u) << seen;
    EXPECT_NE(seen.find("\u201Eemail\u201C"), std::string::npos) << seen;
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(kvtest::Ui(&dialog).Text("eMail"), "a@example.org");
    EXPECT_EQ(PersonRow(pid, "eMail, Fax, TelefonPriv"), "a@example.org|0221 9|0221 1");

    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(PersonRow(pid, "eMail, Fax, TelefonPriv"), "a@example.org|0221 9|0221 1");
}

// Another workstation deletes the person with his address (as the address list does), or only his address,
// while the dialog shows him; this user types a phone number and a street and presses OK: nothing comes back,
// the user is told which row is gone, and the dialog stays open with what was typed.
TEST_P(AdressdatenDlgTest, APersonOrAddressDeletedElsewhereIsNotMadeAnew)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const struct {
        bool personToo;
        const char* box;
    } cases[] = {
        {true, "personGeloeschtBox: Diese Person wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n"},
        {false, "adresseGeloeschtBox: Diese Adresse wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.personToo ? "person and address" : "address");
        const int adresse = Adresse("'Markt 1', 'D', '99084', 'Erfurt'");
        const int pid = Person("Paul", "Prokurist", adresse);
        CAdressdatenDlg dialog;
        dialog.m_nPid = pid;
        Open(&dialog);
        if (c.personToo)
            ASSERT_EQ(CPersadrService(workstation2.db).Delete(pid), 0) << kvtest::Describe(workstation2.db);
        ASSERT_EQ(CAdressenService(workstation2.db).Delete(adresse), 0) << kvtest::Describe(workstation2.db);
        const auto rows = [this] { return Row("SELECT COUNT(*) FROM Persadr") + "/" + Row("SELECT COUNT(*) FROM Adressen"); };
        const std::string before = rows();

        kvtest::Ui(&dialog).Type("telefonPriv", "0361 1").Leave("telefonPriv", "vorname");
        kvtest::Ui(&dialog).Type("strasse", "Neuweg 2").Leave("strasse", "vorname");
        {
            kvtest::ShownBoxes boxes;
            kvtest::Ui(&dialog).Click("ok");
            EXPECT_EQ(boxes.seen, c.box);
        }
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(kvtest::Ui(&dialog).Text("strasse"), "Neuweg 2");
        EXPECT_EQ(rows(), before);
        if (!c.personToo)
            EXPECT_EQ(PersonRow(pid, "TelefonPriv, id"), "<NULL>|0");
        dialog.reject();
    }
    workstation2.db.Close();
}

// Another workstation moves the person to another address while the dialog shows his old one, which is his
// alone; the user corrects a street there and a phone number. The phone is saved; the old address is not
// written, the user is told that the person's address was changed elsewhere, and sees the new one.
// Another workstation deletes the person's address in a transaction that is still open when this user
// presses OK: the save waits at the person's row until the delete has ended, then finds the address gone,
// writes nothing and says so. The wait is watched on PostgreSQL, whose server tells which session waits;
// on SQLite the database's write lock serialises the two.
TEST_P(AdressdatenDlgTest, ADeleteOfTheAddressDuringTheSaveEndsFirstAndNothingIsWritten)
{
    if (GetParam() != kvtest::Engine::PostgreSQL)
        GTEST_SKIP() << "the wait for the lock is visible on PostgreSQL only";
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const int adresse = Adresse("'Markt 1', 'D', '99084', 'Erfurt'");
    const int pid = Person("Paul", "Prokurist", adresse);
    CAdressdatenDlg dialog;
    dialog.m_nPid = pid;
    Open(&dialog);
    kvtest::Ui(&dialog).Type("strasse", "Neuweg 2").Leave("strasse", "vorname");
    const auto rows = [this] { return Row("SELECT COUNT(*) FROM Persadr") + "/" + Row("SELECT COUNT(*) FROM Adressen"); };
    // What stays once the other workstation's delete has ended.
    const std::string before = Row("SELECT COUNT(*) FROM Persadr") + "/" +
                               std::to_string(std::stoi(Row("SELECT COUNT(*) FROM Adressen")) - 1);

    // The other workstation holds its delete open until a session of this database waits for a lock.
    std::promise<void> deleting;
    bool waited = false;
    short deleted = -99;
    std::thread other([&] {
        CDbAction action(workstation2.db);
        deleted = CAdressenService(workstation2.db).Delete(adresse);
        deleting.set_value();
        const std::string query = "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
                                  "datname = current_database()";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!waited && std::chrono::steady_clock::now() < until) {
            waited = raw.Scalar(query) == "1";
            std::this_thread::yield();
        }
        action.Commit();
    });
    deleting.get_future().wait();
    {
        kvtest::ShownBoxes boxes;
        kvtest::Ui(&dialog).Click("ok");
        EXPECT_EQ(boxes.seen, "adresseGeloeschtBox: Diese Adresse wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n");
    }
    other.join();
    EXPECT_EQ(deleted, 0) << kvtest::Describe(workstation2.db);
    EXPECT_TRUE(waited);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(PersonRow(pid, "id"), "0");
    dialog.reject();
    workstation2.db.Close();
}

// The user types over the person's shared address a street that is stored as a row of its own, which
// another workstation deletes in a transaction still open when this user presses OK: the person's new link
// waits for that address until the delete has ended, finds it gone, and nothing is written; the user is
// told, and the person keeps the address he had.
TEST_P(AdressdatenDlgTest, AnAddressDeletedElsewhereWhileThePersonIsLinkedToItGetsNoLink)
{
    if (GetParam() != kvtest::Engine::PostgreSQL)
        GTEST_SKIP() << "the wait for the lock is visible on PostgreSQL only";
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const int markt = Adresse("'Markt 1', 'D', '99084', 'Erfurt'");
    const int abriss = Adresse("'Abrissweg 1', 'D', '99084', 'Erfurt'");
    const int pid = Person("Paul", "Prokurist", markt);
    Person("Olga", "Oberin", markt);
    CAdressdatenDlg dialog;
    dialog.m_nPid = pid;
    Open(&dialog);
    kvtest::Ui(&dialog).Type("strasse", "Abrissweg 1").Leave("strasse", "vorname");

    std::promise<void> deleting;
    std::atomic<bool> waited{false};
    short deleted = -99;
    std::thread other([&] {
        CDbAction action(workstation2.db);
        deleted = CAdressenService(workstation2.db).Delete(abriss);
        deleting.set_value();
        const std::string query = "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
                                  "datname = current_database()";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!waited && std::chrono::steady_clock::now() < until) {
            waited = raw.Scalar(query) == "1";
            std::this_thread::yield();
        }
        action.Commit();
    });
    deleting.get_future().wait();
    {
        kvtest::ShownBoxes boxes;
        kvtest::Ui(&dialog).Click("ok");
        EXPECT_EQ(boxes.seen, "adresseGeloeschtBox: Diese Adresse wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n");
    }
    other.join();
    EXPECT_EQ(deleted, 0) << kvtest::Describe(workstation2.db);
    EXPECT_TRUE(waited);
    EXPECT_EQ(PersonRow(pid, "id"), std::to_string(markt));
    EXPECT_EQ(Row("SELECT COUNT(*) FROM Persadr WHERE id > 0 AND id NOT IN (SELECT id FROM Adressen)"), "0");
    dialog.reject();
    workstation2.db.Close();
}

// The other order: this user's OK has linked the person to "Abrissweg 1" and is held inside its
// transaction when another workstation deletes that address. The delete waits for the save to end, then
// takes the person's new link along with the address: no link to a deleted address is left.
TEST_P(AdressdatenDlgTest, AnAddressDeletedElsewhereWhileTheSaveLinkingThePersonRunsLeavesNoLinkToIt)
{
    if (GetParam() != kvtest::Engine::PostgreSQL)
        GTEST_SKIP() << "a save held inside its transaction holds the whole SQLite database";
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const int markt = Adresse("'Markt 1', 'D', '99084', 'Erfurt'");
    const int abriss = Adresse("'Abrissweg 1', 'D', '99084', 'Erfurt'");
    const int pid = Person("Paul", "Prokurist", markt);
    Person("Olga", "Oberin", markt);
    CAdressdatenDlg dialog;
    dialog.m_nPid = pid;
    Open(&dialog);
    kvtest::Ui(&dialog).Type("strasse", "Abrissweg 1").Leave("strasse", "vorname");

    // The save is held once it has written the person's link; the other workstation's delete starts then,
    // and the save goes on once the delete waits for it.
    kvtest::HeldUpdate held(db, "Persadr", "NEW.id = " + std::to_string(abriss));
    std::atomic<short> deleted{-99};
    std::thread other([&] {
        if (!held.WaitUntilWaiting(1))
            return;
        CDbAction action(workstation2.db);
        CAdressenService(workstation2.db).Delete(abriss);
        deleted = action.Commit();
    });
    held.ReleaseOnceWaiting(2);
    {
        kvtest::ShownBoxes boxes;
        kvtest::Ui(&dialog).Click("ok");
        EXPECT_EQ(boxes.seen, "");
    }
    other.join();
    EXPECT_TRUE(held.ReleasedAsPlanned()) << "the delete never waited for the held save";
    EXPECT_EQ(deleted, 0) << kvtest::Describe(workstation2.db);
    EXPECT_EQ(Row("SELECT COUNT(*) FROM Adressen WHERE id = " + std::to_string(abriss)), "0");
    EXPECT_EQ(Row("SELECT COUNT(*) FROM Persadr WHERE id > 0 AND id NOT IN (SELECT id FROM Adressen)"), "0")
        << "a person is linked to the deleted address";
    EXPECT_EQ(PersonRow(pid, "id"), "0");
    dialog.reject();
    workstation2.db.Close();
}

TEST_P(AdressdatenDlgTest, AnAddressEditedAfterAnotherWorkstationMovedThePersonIsNotWrittenAndHeIsTold)
{
    const int alt = Adresse("'Altweg 1', 'D', '99084', 'Erfurt'");
    const int neu = Adresse("'Neuweg 2', 'D', '07743', 'Jena'");
    const int pid = Person("Paul", "Prokurist", alt);
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    CAdressdatenDlg dialog;
    dialog.m_nPid = pid;
    Open(&dialog);
    ASSERT_EQ(kvtest::Ui(&dialog).Text("strasse"), "Altweg 1");
    ASSERT_EQ(workstation2.db.Update("Persadr", CString("id=" + std::to_string(neu)), CString("pid=" + std::to_string(pid))), 0)
        << kvtest::Describe(workstation2.db);

    kvtest::Ui(&dialog).Type("strasse", "Altweg 3").Leave("strasse", "eMail");
    kvtest::Ui(&dialog).Type("telefonPriv", "0361 1").Leave("telefonPriv", "eMail");
    std::string seen;
    Answer(QMessageBox::Ok, &seen);
    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(seen, "adresseGeaendertBox: Die Adresse dieser Person wurde inzwischen an einem anderen Arbeitsplatz "
                    "geändert, daher wurde Ihre Änderung nicht gespeichert; angezeigt wird jetzt die gespeicherte "
                    "Adresse.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(kvtest::Ui(&dialog).Text("strasse"), "Neuweg 2");
    EXPECT_EQ(PersonRow(pid, "TelefonPriv, id"), "0361 1|" + std::to_string(neu));
    EXPECT_EQ(AdresseRow(alt), "Altweg 1|D|99084|Erfurt");

    kvtest::Ui(&dialog).Click("ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(AdresseRow(neu), "Neuweg 2|D|07743|Jena");
    workstation2.db.Close();
}

KALVOR_INSTANTIATE_ENGINES(AdressdatenDlgTest);

} // namespace
