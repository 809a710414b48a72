// The relatives tab on both engines: what is entered is stored when the tab is left, linked to the
// customer and shown again; a tab that is only looked at writes nothing; a later edit sets only what
// changed; a row that could not be read is never overwritten.
#include "fixtures/CustomerWindowFixture.h"

#include "gui/DateField.h"

#include <QDate>

namespace {

using customerstest::CustomerWindowTest;

class AngehoerigePageTest : public CustomerWindowTest {
protected:
    static QWidget* Page(CKalvorDoc* document)
    {
        return kvtest::Child<QWidget>(document->GetView(), "AngehoerigePage");
    }

    std::string Angehoerige(const std::string& columns)
    {
        return Row("SELECT " + columns + " FROM Angehoerige ORDER BY AnId");
    }

    std::string AbId(const char* name)
    {
        return Scalar(std::string("SELECT AbId FROM Arbeitsverhaeltnis WHERE Arbeitsverhaeltnis = '") + name + "'");
    }

    static std::string Day(const std::string& timestamp) { return timestamp.substr(0, 10); }
};

TEST_P(AngehoerigePageTest, EnteredRelativesAreStoredLinkedAndShownAgain)
{
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid);
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET Namenszusatz = 'von' WHERE pid = " + std::to_string(pid)));
    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    ChooseTab(document, CKundenTabCtrl::kAngehoerige);
    ASSERT_NE(Page(document), nullptr);

    // Leaving a changed first name fills the customer's surname and suffix where they are empty.
    kvtest::Ui(Page(document)).Type("partnerVorname", QStringLiteral("Jürgen")).Leave("partnerVorname", "bank");
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("partnerNachname")->text(), "Meier");
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("partnerZusatz")->text(), "von");
    kvtest::Ui(Page(document)).Type("partnerZusatz", "").Leave("partnerZusatz", "bank");
    // unchanged: fills nothing
    kvtest::Ui(Page(document)).Type("partnerVorname", QStringLiteral("Jürgen")).Leave("partnerVorname", "bank");
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("partnerZusatz")->text(), "");
    kvtest::Ui(Page(document)).Type("partnerGeburtstag", "5.3.1972").Leave("partnerGeburtstag", "bank");
    kvtest::Ui(Page(document)).Type("partnerBeruf", "Lehrerin").Leave("partnerBeruf", "bank");
    kvtest::Ui(Page(document)).Choose("arbeitsverhaeltnis", "Beamte(r)");
    kvtest::Ui(Page(document)).Type("kontonr", "4711").Leave("kontonr", "bank");
    kvtest::Ui(Page(document)).Type("blz", "10020030").Leave("blz", "bank");
    kvtest::Ui(Page(document)).Type("bank", QStringLiteral("Sparkasse Köln")).Leave("bank", "blz");
    kvtest::Ui(Page(document)).Type("kind1Vorname", "Lena").Leave("kind1Vorname", "bank");
    kvtest::Ui(Page(document)).Type("kind1Geburtstag", "01.02.2005").Leave("kind1Geburtstag", "bank");
    kvtest::Ui(Page(document)).Type("kind2Nachname", "O'Neil").Leave("kind2Nachname", "bank"); // typed first: stays
    kvtest::Ui(Page(document)).Type("kind2Vorname", "Tom").Leave("kind2Vorname", "bank");
    kvtest::Ui(Page(document)).Type("kind2Geburtstag", "30.6.2008").Leave("kind2Geburtstag", "bank");
    ChooseTab(document, CKundenTabCtrl::kVertraege);

    ASSERT_EQ(Count("Angehoerige"), "1");
    const std::string anId = Scalar("SELECT AnId FROM Angehoerige");
    EXPECT_EQ(Kunde(kdId, "AnId"), anId);
    EXPECT_EQ(Tabs(document)->GetAnId(), std::stoi(anId));
    EXPECT_EQ(Angehoerige("PartnerVorname, PartnerName, PartnerNzSatz, PartnerBeruf, AbId, Kontonr, BLZ, Bank"),
              "Jürgen|Meier|<NULL>|Lehrerin|" + AbId("Beamte(r)") + "|4711|10020030|Sparkasse Köln");
    EXPECT_EQ(Angehoerige("Kind1Vorname, Kind1Name, Kind1NzSatz, Kind2Vorname, Kind2Name, Kind2NzSatz, Kind3Name"),
              "Lena|Meier|von|Tom|O'Neil|von|<NULL>");
    EXPECT_EQ(Day(Scalar("SELECT PartnerGeburtstag FROM Angehoerige")), "1972-03-05");
    EXPECT_EQ(Day(Scalar("SELECT Kind1Geb FROM Angehoerige")), "2005-02-01");
    EXPECT_EQ(Day(Scalar("SELECT Kind2Geb FROM Angehoerige")), "2008-06-30");
    // Unknown birthdays stay unknown.
    EXPECT_EQ(Angehoerige("Kind3Geb, Kind4Geb, Kind5Geb, Kind6Geb"), "<NULL>|<NULL>|<NULL>|<NULL>");

    // Back on the tab, and after the window was closed and opened again by its key.
    ChooseTab(document, CKundenTabCtrl::kAngehoerige);
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("kind2Nachname")->text(), "O'Neil");
    ChooseTab(document, CKundenTabCtrl::kKundeninfo);
    EXPECT_EQ(Count("Angehoerige"), "1");
    ASSERT_TRUE(Close(document));

    CKalvorDoc* again = Open(kdId, "Hans", "Meier", pid, 0, std::stoi(anId));
    ASSERT_NE(again, nullptr);
    ChooseTab(again, CKundenTabCtrl::kAngehoerige);
    EXPECT_EQ(kvtest::Ui(Page(again)).Edit("partnerVorname")->text(), QStringLiteral("Jürgen"));
    EXPECT_EQ(kvtest::Ui(Page(again)).Edit("partnerNachname")->text(), "Meier");
    EXPECT_EQ(kvtest::Ui(Page(again)).Edit("partnerGeburtstag")->text(), "05.03.1972");
    EXPECT_EQ(kvtest::Ui(Page(again)).Edit("partnerBeruf")->text(), "Lehrerin");
    EXPECT_EQ(kvtest::Child<QComboBox>(Page(again), "arbeitsverhaeltnis")->currentText(), "Beamte(r)");
    EXPECT_EQ(kvtest::Ui(Page(again)).Edit("bank")->text(), QStringLiteral("Sparkasse Köln"));
    EXPECT_EQ(kvtest::Ui(Page(again)).Edit("kind1Vorname")->text(), "Lena");
    EXPECT_EQ(kvtest::Ui(Page(again)).Edit("kind1Geburtstag")->text(), "01.02.2005");
    EXPECT_EQ(kvtest::Ui(Page(again)).Edit("kind2Geburtstag")->text(), "30.06.2008");
    EXPECT_EQ(kvtest::Ui(Page(again)).Edit("kind3Geburtstag")->text(), "");
    ASSERT_TRUE(Close(again));
    EXPECT_EQ(Count("Angehoerige"), "1");
}

TEST_P(AngehoerigePageTest, ATabThatIsOnlyLookedAtWritesNothing)
{
    // Without a row, and with a row whose dates are unknown and whose employment type the list lacks.
    int pid = 0;
    const int without = Customer("Hans", "Meier", "100", 0, &pid);
    int pid2 = 0;
    const int anId = Insert("Angehoerige", "AnId", "PartnerVorname, AbId, Kind1Vorname", "'Erika', 99, 'Lena'");
    const int with = Customer("Karl", "Muster", "101", 0, &pid2, "AnId", std::to_string(anId));
    const std::string before = Tables() + Row("SELECT * FROM Angehoerige");

    for (auto [kdId, p, a] : {std::tuple{without, pid, 0}, std::tuple{with, pid2, anId}}) {
        CKalvorDoc* document = Open(kdId, "X", "Y", p, 0, a);
        ASSERT_NE(document, nullptr);
        for (int tab : {CKundenTabCtrl::kAngehoerige, CKundenTabCtrl::kVertraege, CKundenTabCtrl::kAngehoerige})
            ChooseTab(document, tab);
        // The customer's own names are filled in only when a first name changes.
        kvtest::Ui(Page(document)).Leave("kind2Vorname", "kind3Vorname");
        EXPECT_EQ(kvtest::Ui(Page(document)).Edit("kind2Nachname")->text(), "");
        ASSERT_TRUE(Close(document));
    }
    EXPECT_EQ(Tables() + Row("SELECT * FROM Angehoerige"), before);
}

// A field that another workstation changed meanwhile and this user too stays as stored, and leaving the page
// names it; this user's other fields are stored.
TEST_P(AngehoerigePageTest, AFieldAnotherWorkstationChangedMeanwhileIsNamedAndKept)
{
    const int anId = Insert("Angehoerige", "AnId", "PartnerVorname, Kind1Vorname", "'Erika', 'Lena'");
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid, "AnId", std::to_string(anId));
    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid, 0, anId);
    ASSERT_NE(document, nullptr);
    ChooseTab(document, CKundenTabCtrl::kAngehoerige);

    ASSERT_TRUE(raw.Exec("UPDATE Angehoerige SET Kind1Vorname = 'Lea' WHERE AnId = " + std::to_string(anId)));
    kvtest::Ui(Page(document)).Type("kind1Vorname", "Leni").Leave("kind1Vorname", "bank");
    kvtest::Ui(Page(document)).Type("partnerVorname", "Erna").Leave("partnerVorname", "bank");
    std::vector<std::string> boxes;
    AnswerBoxes({QMessageBox::Ok}, &boxes);
    ChooseTab(document, CKundenTabCtrl::kVertraege);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("konfliktBox: ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("Kind 1: Vorname"), std::string::npos) << boxes[0];
    EXPECT_EQ(Angehoerige("PartnerVorname, Kind1Vorname"), "Erna|Lea");
}

TEST_P(AngehoerigePageTest, AnEditOnALaterVisitSetsOnlyWhatChanged)
{
    const int anId = Insert("Angehoerige", "AnId", "PartnerVorname, PartnerGeburtstag, AbId, Kind1Vorname, Kind2Vorname",
                            "'Erika', '1970-01-02 00:00:00', 99, 'Lena', 'Tom'");
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid, "AnId", std::to_string(anId));
    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid, 0, anId);
    ASSERT_NE(document, nullptr);
    ChooseTab(document, CKundenTabCtrl::kAngehoerige);
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("partnerGeburtstag")->text(), "02.01.1970");
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("kind2Vorname")->text(), "Tom");
    ChooseTab(document, CKundenTabCtrl::kVertraege);
    ChooseTab(document, CKundenTabCtrl::kAngehoerige);

    // Another workstation changes a child meanwhile; the page must not write it back.
    ASSERT_TRUE(raw.Exec("UPDATE Angehoerige SET Kind1Vorname = 'Lea' WHERE AnId = " + std::to_string(anId)));
    // an emptied birthday becomes NULL
    kvtest::Ui(Page(document)).Type("partnerGeburtstag", "").Leave("partnerGeburtstag", "bank");
    kvtest::Ui(Page(document)).Type("kind2Nachname", "Meier").Leave("kind2Nachname", "bank");
    kvtest::Ui(Page(document)).Type("kind3Vorname", "Max").Leave("kind3Vorname", "bank");
    // not storable: told, left out
    kvtest::Ui(Page(document)).Type("kind3Geburtstag", "1.1.1900").Leave("kind3Geburtstag", "bank");
    kvtest::Ui(Page(document)).Type("kind4Geburtstag", "31.2.2010").Leave("kind4Geburtstag", "bank"); // no date
    std::vector<std::string> boxes;
    AnswerBoxes({QMessageBox::Ok}, &boxes);
    ChooseTab(document, CKundenTabCtrl::kVertraege);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("geburtsdatumBox: "), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Kind 3, Kind 4"), std::string::npos) << boxes[0];
    EXPECT_EQ(Count("Angehoerige"), "1");
    EXPECT_EQ(Angehoerige("PartnerVorname, PartnerGeburtstag, AbId, Kind1Vorname, Kind2Name, Kind2Vorname, "
                          "Kind3Vorname, Kind3Name, Kind3Geb, Kind4Geb"),
              "Erika|<NULL>|99|Lea|Meier|Tom|Max|Meier|<NULL>|<NULL>");
    EXPECT_EQ(Kunde(kdId, "AnId"), std::to_string(anId));

    // Choosing the empty entry of the employment types stores 0.
    ChooseTab(document, CKundenTabCtrl::kAngehoerige);
    kvtest::Ui(Page(document)).Choose("arbeitsverhaeltnis", "Beamte(r)");
    ChooseTab(document, CKundenTabCtrl::kVertraege);
    EXPECT_EQ(Angehoerige("AbId"), AbId("Beamte(r)"));
    ChooseTab(document, CKundenTabCtrl::kAngehoerige);
    kvtest::Ui(Page(document)).Choose("arbeitsverhaeltnis", "");
    ASSERT_TRUE(Close(document));
    EXPECT_EQ(Angehoerige("AbId"), "0");
}

// Two workstations show one customer without relatives, and C has looked at the still empty tab. B enters
// the partner and a child (a row linked to the customer). C then types the partner's job and another first
// name for him, and leaves: C writes into B's row, never a second one; the first name both typed stays B's
// and is named, the job is C's.
TEST_P(AngehoerigePageTest, ARowAnotherWorkstationMadeMeanwhileIsWrittenIntoNeverReplaced)
{
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid);
    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    ChooseTab(document, CKundenTabCtrl::kAngehoerige);

    const int anId = Insert("Angehoerige", "AnId", "PartnerVorname, PartnerName, Kind1Vorname", "'Erika', 'Meier', 'Lena'");
    ASSERT_TRUE(raw.Exec("UPDATE Kunden SET AnId = " + std::to_string(anId) + " WHERE KdId = " + std::to_string(kdId)));

    kvtest::Ui(Page(document)).Type("partnerBeruf", "Lehrerin").Leave("partnerBeruf", "bank");
    kvtest::Ui(Page(document)).Type("partnerVorname", "Erna").Leave("partnerVorname", "bank");
    std::vector<std::string> boxes;
    AnswerBoxes({QMessageBox::Ok}, &boxes);
    ChooseTab(document, CKundenTabCtrl::kVertraege);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("konfliktBox: ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("Partner: Vorname"), std::string::npos) << boxes[0];
    EXPECT_EQ(Count("Angehoerige"), "1");
    EXPECT_EQ(Kunde(kdId, "AnId"), std::to_string(anId));
    EXPECT_EQ(Tabs(document)->GetAnId(), anId);
    EXPECT_EQ(Angehoerige("PartnerVorname, PartnerName, Kind1Vorname, PartnerBeruf"), "Erika|Meier|Lena|Lehrerin");

    // A later visit shows B's row, and a save of it leaves the link alone.
    ChooseTab(document, CKundenTabCtrl::kAngehoerige);
    EXPECT_EQ(kvtest::Ui(Page(document)).Edit("kind1Vorname")->text(), "Lena");
    kvtest::Ui(Page(document)).Type("kind2Vorname", "Tom").Leave("kind2Vorname", "bank");
    ASSERT_TRUE(Close(document));
    EXPECT_EQ(Count("Angehoerige"), "1");
    EXPECT_EQ(Angehoerige("Kind1Vorname, Kind2Vorname"), "Lena|Tom");
    EXPECT_EQ(Kunde(kdId, "AnId"), std::to_string(anId));
}

// The partner's kind of employment as stored, also one the list lacks, is what a choice is compared with:
// a choice over a kind another workstation changed meanwhile keeps the other's and is named, else it is
// stored.
TEST_P(AngehoerigePageTest, TheKindOfEmploymentIsComparedWithWhatIsStored)
{
    const struct {
        const char* storedBefore; // the list lacks 99
        const char* meanwhile;    // another workstation's choice, or null
        const char* stored;
        bool named;
    } cases[] = {
        {"99", nullptr, "Beamte(r)", false},
        {"99", "Arbeiter(in)", "Arbeiter(in)", true},
        {"Angestellte(r)", "Arbeiter(in)", "Arbeiter(in)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.storedBefore) + " / " + (c.meanwhile ? c.meanwhile : "-"));
        const std::string before = std::string(c.storedBefore) == "99" ? "99" : AbId(c.storedBefore);
        const int anId = Insert("Angehoerige", "AnId", "PartnerVorname, AbId", "'Erika', " + before);
        int pid = 0;
        const int kdId = Customer("Hans", "Meier", "100", 0, &pid, "AnId", std::to_string(anId));
        CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid, 0, anId);
        ASSERT_NE(document, nullptr);
        ChooseTab(document, CKundenTabCtrl::kAngehoerige);
        if (c.meanwhile)
            ASSERT_TRUE(raw.Exec("UPDATE Angehoerige SET AbId = " + AbId(c.meanwhile) + " WHERE AnId = " + std::to_string(anId)));
        kvtest::Ui(Page(document)).Choose("arbeitsverhaeltnis", "Beamte(r)");
        std::vector<std::string> boxes;
        if (c.named)
            AnswerBoxes({QMessageBox::Ok}, &boxes);
        ASSERT_TRUE(Close(document));
        EXPECT_EQ(boxes.size(), c.named ? 1u : 0u);
        if (c.named && !boxes.empty())
            EXPECT_NE(boxes[0].find("\u201EArbeitsverh\u00E4ltnis\u201C"), std::string::npos) << boxes[0];
        EXPECT_EQ(Scalar("SELECT AbId FROM Angehoerige WHERE AnId = " + std::to_string(anId)), AbId(c.stored));
    }
}

TEST_P(AngehoerigePageTest, ARowThatCouldNotBeReadIsNeverOverwritten)
{
    const int anId = Insert("Angehoerige", "AnId", "PartnerVorname, Kind1Vorname, Kind1Geb",
                            "'Erika', 'Lena', '2005-02-01 00:00:00'");
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid, "AnId", std::to_string(anId));
    const std::string before = Row("SELECT * FROM Angehoerige");
    // The page reads a column that this database lacks: the read fails.
    ASSERT_TRUE(raw.Exec("ALTER TABLE Angehoerige RENAME COLUMN Kind6Geb TO Kind6Geburt")) << raw.LastError();

    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid, 0, anId);
    ASSERT_NE(document, nullptr);
    std::vector<std::string> boxes;
    AnswerBoxes({QMessageBox::Ok}, &boxes);
    ChooseTab(document, CKundenTabCtrl::kAngehoerige);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Angehoerige");
    EXPECT_FALSE(Page(document)->isEnabled());
    ChooseTab(document, CKundenTabCtrl::kVertraege);
    ASSERT_TRUE(Close(document));

    EXPECT_EQ(Row("SELECT * FROM Angehoerige"), before);
    EXPECT_EQ(Kunde(kdId, "AnId"), std::to_string(anId));
}

// Every date field of the page shows a whole date, not its last digits: a field too narrow scrolls the
// text so that the cursor at its end stays in sight, and the day and month go out of view.
TEST_P(AngehoerigePageTest, EveryDateFieldShowsAWholeDate)
{
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid);
    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    ChooseTab(document, CKundenTabCtrl::kAngehoerige);
    ASSERT_NE(Page(document), nullptr);
    const QList<CDateField*> fields = Page(document)->findChildren<CDateField*>();
    ASSERT_FALSE(fields.isEmpty());
    const QString date = QStringLiteral("24.12.2020");
    for (CDateField* field : fields) {
        const QString before = field->text();
        field->setText(date);
        field->end(false);
        field->repaint();
        const int cursorAtEnd = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        EXPECT_GE(cursorAtEnd, field->fontMetrics().horizontalAdvance(date))
            << field->objectName().toStdString() << " is " << field->width() << " px wide";
        field->setText(before);
    }
}

KALVOR_INSTANTIATE_ENGINES(AngehoerigePageTest);

} // namespace
