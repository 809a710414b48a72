// The customer data page on both engines: a loaded person keeps his row whatever his names become, and a
// shared address is not changed for everybody; an unknown birthday stays NULL; a reference id is written
// only when the user chose an entry; the checks keep the first tab and the window open until the user
// corrects or gives up, and a new customer given up leaves his number to the next one; a save keeps what
// another workstation changed meanwhile; a customer another workstation deleted gets nothing written by
// any page of his window, which says so and closes.
#include "kalvor/data/AdressenService.h"
#include "kalvor/data/KundenService.h"
#include "kalvor/data/PersadrService.h"

#include "fixtures/CustomerWindowFixture.h"
#include "fixtures/SecondWorkstation.h"

#include "dblib/SQLDatabaseSec.h"

#include <filesystem>

namespace {

using KundendatenPageTest = customerstest::CustomerWindowTest;

TEST_P(KundendatenPageTest, RenamingTheLoadedPersonKeepsHisRowAndASharedAddressStaysAsItWas)
{
    const int shared = Adresse("'Markt 1', 'D', '50667', 'Köln'");
    const int erika = Person("Erika", "Muster", shared);
    const int otto = Person("Otto", "Normal", 0);
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", shared, &pid);
    const auto personRow = [this](int key) { return Row("SELECT * FROM Persadr WHERE pid = " + std::to_string(key)); };
    const std::string erikaBefore = personRow(erika), ottoBefore = personRow(otto);
    const std::string sharedBefore = Row("SELECT * FROM Adressen WHERE id = " + std::to_string(shared));
    const std::string persons = Count("Persadr");
    std::filesystem::create_directories(documents / "Meier_Hans_100" / "Briefe");

    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    kvtest::Ui(DataPage(document)).Type("vorname", "Otto").Leave("vorname", "beruf");
    kvtest::Ui(DataPage(document)).Type("nachname", "Normal").Leave("nachname", "beruf");
    kvtest::Ui(DataPage(document)).Type("strasse", "Neuweg 1").Leave("strasse", "beruf");
    ASSERT_TRUE(Close(document));

    EXPECT_EQ(Count("Persadr"), persons);
    EXPECT_EQ(Row("SELECT Vorname, Nachname FROM Persadr WHERE pid = " + std::to_string(pid)), "Otto|Normal");
    EXPECT_EQ(Kunde(kdId, "pid"), std::to_string(pid));
    EXPECT_EQ(personRow(otto), ottoBefore);
    EXPECT_EQ(personRow(erika), erikaBefore);
    EXPECT_EQ(Row("SELECT * FROM Adressen WHERE id = " + std::to_string(shared)), sharedBefore);
    EXPECT_EQ(Row("SELECT Strasse, Plz, Ort FROM Adressen a, Persadr p WHERE a.id = p.id AND a.id <> " +
                  std::to_string(shared) + " AND p.pid = " + std::to_string(pid)),
              "Neuweg 1|50667|Köln");
    // The documents moved with the name.
    EXPECT_TRUE(std::filesystem::is_directory(documents / "Normal_Otto_100" / "Briefe"));
    EXPECT_FALSE(std::filesystem::exists(documents / "Meier_Hans_100"));
}

TEST_P(KundendatenPageTest, ABirthdayIsNullUnlessOneIsTyped)
{
    const struct {
        const char* stored;
        const char* typed; // null: the field is not touched
        const char* expected;
    } cases[] = {
        {"NULL", nullptr, "<NULL>"},
        {"'1980-02-01 00:00:00'", "", "<NULL>"},
        {"NULL", "1.2.1980", "1980-02-01"},
        {"'1980-02-01 00:00:00'", nullptr, "1980-02-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + (c.typed ? c.typed : "untouched"));
        int pid = 0;
        const int kdId = Customer("Hans", "Meier", "", 0, &pid, "Geburtsdatum", c.stored);
        CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
        ASSERT_NE(document, nullptr);
        kvtest::Ui(DataPage(document)).Type("beruf", "Maurer").Leave("beruf", "kundennummer");
        if (c.typed)
            kvtest::Ui(DataPage(document)).Type("geburtstag", c.typed).Leave("geburtstag", "beruf");
        ASSERT_TRUE(Close(document));
        EXPECT_EQ(Kunde(kdId, "Beruf"), "Maurer");
        EXPECT_EQ(Kunde(kdId, "Geburtsdatum").substr(0, 10), c.expected);
    }

    // A stored birthday after today (a workstation whose clock ran ahead) is shown and kept: the window
    // saves and closes.
    const std::string ahead = QDate::currentDate().addDays(2).toString("yyyy-MM-dd").toStdString();
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "", 0, &pid, "Geburtsdatum", "'" + ahead + " 00:00:00'");
    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    kvtest::Ui(DataPage(document)).Type("beruf", "Maurer").Leave("beruf", "kundennummer");
    kvtest::ShownBoxes shown;
    ASSERT_TRUE(Close(document));
    EXPECT_EQ(shown.seen, "");
    EXPECT_EQ(Kunde(kdId, "Beruf"), "Maurer");
    EXPECT_EQ(Kunde(kdId, "Geburtsdatum").substr(0, 10), ahead);
}

TEST_P(KundendatenPageTest, ReferenceIdsAreWrittenOnlyWhenTheUserChoseAnEntry)
{
    const int berater = Insert("Betreuer", "BeId", "Name, Vorname", "'Berater', 'Bernd'");
    Insert("Betreuer", "BeId", "Name", "'Solo'");
    int pid = 0;
    // A nationality that no longer exists, and an adviser who does.
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid, "NaID, BeId", "99, " + std::to_string(berater));

    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    QComboBox* betreuer = Combo(document, "betreuer");
    EXPECT_EQ(betreuer->itemText(0), "");
    EXPECT_GE(betreuer->findText("Solo"), 1);
    EXPECT_EQ(betreuer->currentText(), "Berater ,Bernd");
    EXPECT_EQ(Combo(document, "nationalitaet")->currentIndex(), 0);

    kvtest::Ui(DataPage(document)).Choose("betreuer", "");
    kvtest::Ui(DataPage(document)).Type("beruf", "Maurer").Leave("beruf", "kundennummer");
    ASSERT_TRUE(Close(document));
    EXPECT_EQ(Kunde(kdId, "BeId, NaID, Beruf"), "0|99|Maurer");
}

// A list that lacks the customer's stored entry (a deleted adviser; an employment type, customer type or
// nationality taken off its list; a marital status stored in another spelling) shows no entry or the one
// spelt alike. The user's choice in it is stored without a word; a list the user left alone keeps what is
// stored while another field is saved.
TEST_P(KundendatenPageTest, AChoiceInAListThatLacksTheStoredEntryIsStored)
{
    const int anna = Insert("Betreuer", "BeId", "Name, Vorname", "'Berater', 'Anna'");
    const int privat = Insert("Kundenart", "StId", "Status", "'Privat'");
    const std::string beamte = Scalar("SELECT AbId FROM Arbeitsverhaeltnis WHERE Arbeitsverhaeltnis = 'Beamte(r)'");
    const std::string deutsch = Scalar("SELECT NaID FROM Nationalitaeten WHERE Nationalitaet = 'deutsch'");
    const struct {
        const char* list;
        const char* column;
        const char* stored;
        const char* choice;
        std::string expected;
    } cases[] = {
        {"betreuer", "BeId", "999", "Berater ,Anna", std::to_string(anna)},
        {"arbeitsverhaeltnis", "Arbeitsverhaeltnis", "999", "Beamte(r)", beamte},
        {"kundenart", "StId", "999", "Privat", std::to_string(privat)},
        {"nationalitaet", "NaID", "999", "deutsch", deutsch},
        {"familienstand", "Familienstand", "'Verheiratet'", "ledig", "ledig"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        int pid = 0;
        const int kdId = Customer("Hans", "Meier", "100", 0, &pid, c.column, c.stored);
        CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
        ASSERT_NE(document, nullptr);
        kvtest::Ui(DataPage(document)).Choose(c.list, c.choice);
        ASSERT_TRUE(Close(document));
        EXPECT_EQ(Kunde(kdId, c.column), c.expected);
    }

    int pid = 0;
    const int kdId = Customer("Otto", "Normal", "200", 0, &pid, "BeId, Arbeitsverhaeltnis, StId, NaID, Familienstand",
                              "999, 998, 997, 996, 'Verheiratet'");
    CKalvorDoc* document = Open(kdId, "Otto", "Normal", pid);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(Combo(document, "familienstand")->currentText(), "verheiratet");
    kvtest::Ui(DataPage(document)).Type("beruf", "Maurer").Leave("beruf", "kundennummer");
    ASSERT_TRUE(Close(document));
    EXPECT_EQ(Kunde(kdId, "BeId, Arbeitsverhaeltnis, StId, NaID, Familienstand, Beruf"),
              "999|998|997|996|Verheiratet|Maurer");
}

// Another workstation deletes the customer as the address list does: the customer, then his person, then
// his address. This workstation still shows him and has typed into one of his pages; leaving the page (or
// closing the window) tells the user in one sentence that the customer is gone, writes nothing of him (no
// person, address, employer, relatives row or link comes back), and the window closes.
TEST_P(KundendatenPageTest, NothingOfACustomerDeletedElsewhereIsWrittenAndHisWindowCloses)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const struct {
        int tab;
        const char* page;
        const char* field;
        QString typed;
        const char* other; // the field to leave it for
        int leaveFor;      // the tab chosen next; -1: the window is closed
    } cases[] = {
        {CKundenTabCtrl::kKundendaten, "KundendatenPage", "handy", "0170 1", "beruf", CKundenTabCtrl::kAngehoerige},
        {CKundenTabCtrl::kKundendaten, "KundendatenPage", "strasse", "Neuweg 1", "beruf", -1},
        {CKundenTabCtrl::kAngehoerige, "AngehoerigePage", "partnerBeruf", "Lehrerin", "bank", CKundenTabCtrl::kVertraege},
        {CKundenTabCtrl::kArbeitgeber, "ArbeitgeberPage", "firma1", QStringLiteral("Bäckerei Groß"), "bank",
         CKundenTabCtrl::kKundendaten},
        {CKundenTabCtrl::kArbeitgeber, "ArbeitgeberPage", "firma1", "Zander AG", "bank", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.field);
        const int adresse = Adresse("'Markt 1', 'D', '50667', 'Köln'");
        int pid = 0;
        const int kdId = Customer("Lena", "Loeschtest", "100", adresse, &pid);
        CKalvorDoc* document = Open(kdId, "Lena", "Loeschtest", pid);
        ASSERT_NE(document, nullptr);
        QPointer<QMdiSubWindow> window = document->GetFrame();
        if (c.tab != CKundenTabCtrl::kKundendaten)
            ChooseTab(document, c.tab);
        QWidget* page = kvtest::Child<QWidget>(document->GetView(), c.page);
        ASSERT_NE(page, nullptr);

        CString unread;
        ASSERT_EQ(CKundenService(workstation2.db).DeleteKunde(kdId, &unread), 0) << kvtest::Describe(workstation2.db);
        ASSERT_EQ(CPersadrService(workstation2.db).Delete(pid), 0) << kvtest::Describe(workstation2.db);
        ASSERT_EQ(CAdressenService(workstation2.db).Delete(adresse), 0) << kvtest::Describe(workstation2.db);
        const std::string before = Tables() + Row("SELECT COUNT(*) FROM Angehoerige") + Row("SELECT COUNT(*) FROM Firmen") +
                                   Row("SELECT COUNT(*) FROM Arbeitgeber");

        kvtest::Ui(page).Type(c.field, c.typed).Leave(c.field, c.other);
        {
            kvtest::ShownBoxes boxes;
            if (c.leaveFor >= 0)
                ChooseTab(document, c.leaveFor);
            else
                window->close();
            EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); }));
            EXPECT_EQ(boxes.seen, "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n");
        }
        EXPECT_EQ(Tables() + Row("SELECT COUNT(*) FROM Angehoerige") + Row("SELECT COUNT(*) FROM Firmen") +
                      Row("SELECT COUNT(*) FROM Arbeitgeber"),
                  before);
        EXPECT_FALSE(list->unmarked.empty()) << "the customer list learns that the window is gone";
        list->unmarked.clear();
    }
    workstation2.db.Close();
}

// Another workstation deletes the customer while his window shows his contracts; going back to his data
// reads him again: the page says he is gone instead of showing an empty form, and the window closes.
TEST_P(KundendatenPageTest, ADataPageThatFindsItsCustomerDeletedSaysSoAndTheWindowCloses)
{
    int pid = 0;
    const int kdId = Customer("Lena", "Loeschtest", "100", 0, &pid);
    CKalvorDoc* document = Open(kdId, "Lena", "Loeschtest", pid);
    ASSERT_NE(document, nullptr);
    QPointer<QMdiSubWindow> window = document->GetFrame();
    ChooseTab(document, CKundenTabCtrl::kVertraege);
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    CString unread;
    ASSERT_EQ(CKundenService(workstation2.db).DeleteKunde(kdId, &unread), 0) << kvtest::Describe(workstation2.db);
    workstation2.db.Close();
    {
        kvtest::ShownBoxes boxes;
        ChooseTab(document, CKundenTabCtrl::kKundendaten);
        EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); }));
        EXPECT_EQ(boxes.seen, "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n");
    }
    EXPECT_EQ(Count("Kunden WHERE KdId = " + std::to_string(kdId)), "0");
}

// A stale list opens a customer whom another workstation deleted: the window says so once and closes at
// once, without a save that says it again.
TEST_P(KundendatenPageTest, AWindowOpenedForACustomerDeletedElsewhereSaysSoAndCloses)
{
    int pid = 0;
    const int kdId = Customer("Lena", "Loeschtest", "100", 0, &pid);
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    CString unread;
    ASSERT_EQ(CKundenService(workstation2.db).DeleteKunde(kdId, &unread), 0) << kvtest::Describe(workstation2.db);
    workstation2.db.Close();
    kvtest::ShownBoxes boxes;
    CKalvorDoc* document = Open(kdId, "Lena", "Loeschtest", pid);
    QPointer<QMdiSubWindow> window = document ? document->GetFrame() : nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); })) << "the window stayed open";
    EXPECT_EQ(boxes.seen, "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht.\n");
    EXPECT_TRUE(frame->OpenDocuments().empty());
    EXPECT_EQ(Count("Kunden"), "0");
}

// Another workstation changes the account while this one has the customer open; this one changes the
// profession. The save writes only what this user changed: both changes stay.
TEST_P(KundendatenPageTest, ASaveKeepsWhatAnotherWorkstationChangedMeanwhile)
{
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid, "Kontonr, Beruf", "'111', 'Maler'");
    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(raw.Exec("UPDATE Kunden SET Kontonr = '222', Kundennr = '101' WHERE KdId = " + std::to_string(kdId)))
        << raw.LastError();
    kvtest::Ui(DataPage(document)).Type("beruf", "Maurer").Leave("beruf", "kundennummer");
    ASSERT_TRUE(Close(document));
    EXPECT_EQ(Kunde(kdId, "Kontonr, Kundennr, Beruf"), "222|101|Maurer");
}

// The page holds the customer while it saves his person: that needs the right to read the customer, not
// to change him.
TEST_P(KundendatenPageTest, AClerkWhoMayOnlyReadTheCustomerSavesHisPerson)
{
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid);
    ASSERT_EQ(WatchTable(admin, "Kunden", "KdId"), 0) << customerstest::Describe(admin);
    for (const int key : {-1, kdId})
        Insert("Sec_Kunden", "Index_SecKunden", "RefIndex, UID, Rechte",
               std::to_string(key) + ", " + std::to_string(userUid) + ", 'r'");
    LogIn();
    const std::string customer = Row("SELECT * FROM Kunden WHERE KdId = " + std::to_string(kdId));
    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    kvtest::Ui(DataPage(document)).Type("handy", "0170 1").Leave("handy", "beruf");
    EXPECT_TRUE(Close(document));
    for (const CErrorRecord& box : kvtest::RecordedBoxes())
        ADD_FAILURE() << box.message.Str() << " " << box.systemText.Str();
    EXPECT_EQ(Row("SELECT Handy FROM Persadr WHERE pid = " + std::to_string(pid)), "0170 1");
    EXPECT_EQ(Row("SELECT * FROM Kunden WHERE KdId = " + std::to_string(kdId)), customer);
}

// Another workstation changes the private phone and the town of the customer this page shows; this one
// types a mobile number and a street and leaves: all of them stay. When both change the mobile number and the profession, the later
// save keeps the other's values and tells its user which fields were not saved.
TEST_P(KundendatenPageTest, ConcurrentEditsOfOtherFieldsAreKeptAndOfTheSameFieldReported)
{
    int pid = 0;
    const int adresse = Adresse("'Markt 1', 'D', '50667', 'Köln'");
    const int kdId = Customer("Hans", "Meier", "100", adresse, &pid, "Beruf", "'Maler'");
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET TelefonPriv = '111' WHERE pid = " + std::to_string(pid))) << raw.LastError();
    const auto address = [&] {
        return Row("SELECT Strasse, Plz, Ort FROM Adressen WHERE id = " + std::to_string(adresse));
    };
    const auto person = [&] {
        return Row("SELECT TelefonPriv, Handy FROM Persadr WHERE pid = " + std::to_string(pid));
    };
    {
        CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(raw.Exec("UPDATE Persadr SET TelefonPriv = '222' WHERE pid = " + std::to_string(pid)))
            << raw.LastError();
        ASSERT_TRUE(raw.Exec("UPDATE Adressen SET Ort = 'Bonn' WHERE id = " + std::to_string(adresse))) << raw.LastError();
        kvtest::Ui(DataPage(document)).Type("handy", "0170 1").Leave("handy", "beruf");
        kvtest::Ui(DataPage(document)).Type("strasse", "Neuweg 2").Leave("strasse", "beruf");
        ASSERT_TRUE(Close(document));
        EXPECT_EQ(person(), "222|0170 1");
        EXPECT_EQ(address(), "Neuweg 2|50667|Bonn");
    }
    {
        CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(raw.Exec("UPDATE Persadr SET Handy = '0170 2' WHERE pid = " + std::to_string(pid))) << raw.LastError();
        ASSERT_TRUE(raw.Exec("UPDATE Kunden SET Beruf = 'Koch' WHERE KdId = " + std::to_string(kdId))) << raw.LastError();
        kvtest::Ui(DataPage(document)).Type("handy", "0170 3").Leave("handy", "beruf");
        kvtest::Ui(DataPage(document)).Type("beruf", "Maurer").Leave("beruf", "kundennummer");
        std::vector<std::string> seen;
        AnswerBoxes({QMessageBox::Ok}, &seen);
        ASSERT_TRUE(Close(document));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].rfind("konfliktBox: ", 0), 0u) << seen[0];
        EXPECT_NE(seen[0].find("\u201EHandy\u201C"), std::string::npos) << seen[0];
        EXPECT_NE(seen[0].find("\u201EBeruf\u201C"), std::string::npos) << seen[0];
        EXPECT_EQ(person(), "222|0170 2");
        EXPECT_EQ(Kunde(kdId, "Beruf"), "Koch");
    }
}

// Hans shares his address with Erika. While this workstation shows him, another gives him a new street
// (a new address row, linked to him). This one types a mobile number and leaves: Hans keeps the other's
// address. When this one types a street too, the other's address stays, the user is told, and no row is
// left of the street he typed.
TEST_P(KundendatenPageTest, AnotherWorkstationsNewAddressForThePersonStays)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    const struct {
        const char* kundennr;
        const char* field;
        const char* typed;
        const char* box; // the box shown starts with this, or "" for none
    } cases[] = {{"100", "handy", "0170 1", ""}, {"101", "strasse", "Neuweg 9", "adresseGeaendertBox: "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const SAdresse markt{"Markt 1", "D", "50667", "Köln"};
        const int shared = Adresse("'Markt 1', 'D', '50667', 'Köln'");
        Person("Erika", "Meier", shared);
        int pid = 0;
        const int kdId = Customer("Hans", "Meier", c.kundennr, shared, &pid);
        CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
        ASSERT_NE(document, nullptr);

        SEditConflicts otherConflicts;
        SAdresse gasse = markt;
        gasse.strasse = "Gasse 5";
        const int neu = CAdressenService(workstation2.db).Save(shared, gasse, markt, SAdressOwner{pid, -1, -1}, &otherConflicts);
        ASSERT_GT(neu, 0);
        ASSERT_NE(neu, shared) << "a shared address is changed in a row of its own";
        SPerson hans;
        bool found = false;
        ASSERT_EQ(CPersadrService(workstation2.db).Load(pid, hans, &found), 0);
        ASSERT_EQ(CPersadrService(workstation2.db).Update(pid, hans, hans, neu, shared, &otherConflicts), 0)
            << kvtest::Describe(workstation2.db);

        kvtest::Ui(DataPage(document)).Type(c.field, c.typed).Leave(c.field, "beruf");
        kvtest::ShownBoxes boxes;
        ASSERT_TRUE(Close(document));
        EXPECT_EQ(Row("SELECT id FROM Persadr WHERE pid = " + std::to_string(pid)), std::to_string(neu));
        EXPECT_EQ(Row("SELECT Strasse FROM Adressen WHERE id = " + std::to_string(neu)), "Gasse 5");
        EXPECT_EQ(Row("SELECT Strasse FROM Adressen WHERE id = " + std::to_string(shared)), "Markt 1");
        if (*c.box == '\0') {
            EXPECT_EQ(boxes.seen, "");
            EXPECT_EQ(Row("SELECT Handy FROM Persadr WHERE pid = " + std::to_string(pid)), c.typed);
        } else {
            EXPECT_EQ(boxes.seen.rfind(c.box, 0), 0u) << boxes.seen;
            EXPECT_EQ(Row("SELECT COUNT(*) FROM Adressen WHERE Strasse = 'Neuweg 9'"), "0");
        }
    }
    workstation2.db.Close();
}

// Hans has no address. While this workstation shows him, another gives him one; this one types a street
// and leaves: Hans keeps the other's address, the user is told, and no row is left of the street he typed.
TEST_P(KundendatenPageTest, AnAddressTypedForAPersonGivenOneElsewhereLeavesNoRow)
{
    kvtest::SecondWorkstation workstation2;
    ASSERT_TRUE(workstation2.Open(db, userPid, kPassword));
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid);
    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    const int gasse = Adresse("'Gasse 5', 'D', '50667', 'Köln'");
    ASSERT_EQ(workstation2.db.Update("Persadr", CString("id=" + std::to_string(gasse)), CString("pid=" + std::to_string(pid))), 0)
        << kvtest::Describe(workstation2.db);

    kvtest::Ui(DataPage(document)).Type("strasse", "Neuweg 9").Leave("strasse", "beruf");
    kvtest::ShownBoxes boxes;
    ASSERT_TRUE(Close(document));
    EXPECT_EQ(boxes.seen.rfind("konfliktBox: ", 0), 0u) << boxes.seen;
    EXPECT_NE(boxes.seen.find("\u201EAdresse\u201C"), std::string::npos) << boxes.seen;
    EXPECT_EQ(Row("SELECT id FROM Persadr WHERE pid = " + std::to_string(pid)), std::to_string(gasse));
    EXPECT_EQ(Row("SELECT COUNT(*) FROM Adressen WHERE Strasse = 'Neuweg 9'"), "0");
    workstation2.db.Close();
}

TEST_P(KundendatenPageTest, ARefusedCheckKeepsTheFirstTabAndTheWindowOpen)
{
    int pid = 0;
    Customer("Hans", "Meier", "100", 0, &pid);
    const struct {
        const char* field;
        const char* typed;
        const char* box;
    } cases[] = {
        {"kundennummer", "100", "nummerVergebenBox: ACHTUNG ! Kundennummer ist bereits vergeben! Bitte korrigieren!"},
        {"geburtstag", "31.02.1980", "geburtstagBox: "},
        {"nachname", "", "kundennameBox: Bitte Kundennamen angeben!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const int kdId = Customer("Otto", "Normal", "200", 0, &pid);
        const std::string before = Tables();
        CKalvorDoc* document = Open(kdId, "Otto", "Normal", pid);
        ASSERT_NE(document, nullptr);
        const QString original = kvtest::Ui(DataPage(document)).Edit(c.field)->text();
        kvtest::Ui(DataPage(document))
            .Type(c.field, c.typed)
            .Leave(c.field, QString(c.field) == "beruf" ? "kundennummer" : "beruf");

        std::vector<std::string> boxes;
        AnswerBoxes({QMessageBox::Ok}, &boxes);
        ChooseTab(document, CKundenTabCtrl::kVertraege);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].substr(0, std::string(c.box).size()), c.box);
        EXPECT_EQ(ChosenTab(document), CKundenTabCtrl::kKundendaten);
        EXPECT_NE(document->GetView()->findChild<QWidget*>("KundendatenPage"), nullptr);

        AnswerBoxes({QMessageBox::Ok}, &boxes);
        EXPECT_FALSE(Close(document));
        EXPECT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(document->IsOpen());
        EXPECT_TRUE(list->unmarked.empty());
        EXPECT_EQ(Tables(), before);

        // Quitting the program asks the customer window the same, and stays open with it.
        AnswerBoxes({QMessageBox::Ok}, &boxes);
        EXPECT_FALSE(frame->close());
        EXPECT_TRUE(document->IsOpen());
        EXPECT_EQ(Tables(), before);

        kvtest::Ui(DataPage(document))
            .Type(c.field, original)
            .Leave(c.field, QString(c.field) == "beruf" ? "kundennummer" : "beruf");
        ASSERT_TRUE(Close(document));
        EXPECT_EQ(list->unmarked.size(), 1u);
        EXPECT_EQ(Tables(), before);
        list->unmarked.clear();
    }
}

TEST_P(KundendatenPageTest, ANewCustomerWithoutNameMayBeGivenUpAndStillCompleted)
{
    SetCounter("Kundennummer = 1234");
    CKalvorDoc* document = OpenNew();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(kvtest::Ui(DataPage(document)).Edit("kundennummer")->text(), "1235");
    kvtest::Ui(DataPage(document)).Type("beruf", "Maurer").Leave("beruf", "kundennummer");

    std::vector<std::string> boxes;
    AnswerBoxes({QMessageBox::Ok}, &boxes);
    ChooseTab(document, CKundenTabCtrl::kArbeitgeber);
    EXPECT_EQ(boxes, std::vector<std::string>{"kundennameBox: Bitte Kundennamen angeben!"});
    EXPECT_EQ(ChosenTab(document), CKundenTabCtrl::kKundendaten);
    EXPECT_EQ(Counter("Kundennummer"), "1235");

    boxes.clear();
    AnswerBoxes({QMessageBox::Cancel, QMessageBox::Ok}, &boxes);
    ChooseTab(document, CKundenTabCtrl::kArbeitgeber);
    EXPECT_EQ(
        boxes,
        (std::vector<std::string>{
            "kundennameBox: Bitte Kundennamen angeben!",
            "keineKundendatenBox: Es wurden keine Kundendaten angegeben, Bitte nachholen oder Maske schliessen"}));
    EXPECT_EQ(ChosenTab(document), CKundenTabCtrl::kKundendaten);
    EXPECT_EQ(Counter("Kundennummer"), "1234");
    EXPECT_EQ(Count("Kunden"), "0");

    kvtest::Ui(DataPage(document)).Type("nachname", "Neumann").Leave("nachname", "beruf");
    ChooseTab(document, CKundenTabCtrl::kArbeitgeber);
    EXPECT_EQ(ChosenTab(document), CKundenTabCtrl::kArbeitgeber);
    EXPECT_EQ(Row("SELECT Kundennr, Beruf, Nachname FROM Kunden k, Persadr p WHERE p.pid = k.pid"),
              "1235|Maurer|Neumann");
    EXPECT_EQ(Counter("Kundennummer"), "1235");
}

KALVOR_INSTANTIATE_ENGINES(KundendatenPageTest);

} // namespace
