// The customer window on both engines: a new customer is inserted when its first tab is left and opens
// again by its key; a window opened and closed without an edit writes nothing; every edit is saved, on
// later visits of the first tab too and when only the number changed.
#include "fixtures/CustomerWindowFixture.h"

#include "gui/DialogParts.h"
#include "kalvor/customers/CustomerFolder.h"

#include <QMdiArea>
#include <QScreen>

#include <filesystem>

namespace {

using customerstest::CustomerWindowTest;
using KalvorViewTest = CustomerWindowTest;

TEST_P(KalvorViewTest, NewCustomerIsInsertedWhenTheFirstTabIsLeftAndOpensAgainByKey)
{
    const int beId = Insert("Betreuer", "BeId", "Name, Vorname", "'Berater', 'Bernd'");
    const std::string stId = Scalar("SELECT StId FROM Kundenart WHERE Status = 'Firmenkunde'");
    CKalvorDoc* document = OpenNew();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetFrame()->windowTitle(), "Neuer Kunde");
    EXPECT_EQ(kvtest::Ui(DataPage(document)).Edit("kundennummer")->text(), "1");
    EXPECT_EQ(Counter("Kundennummer"), "1");

    kvtest::Ui(DataPage(document)).Type("vorname", QStringLiteral("Jürgen")).Leave("vorname", "beruf");
    kvtest::Ui(DataPage(document)).Type("nachname", QStringLiteral("Größer")).Leave("nachname", "beruf");
    kvtest::Ui(DataPage(document)).Type("strasse", QStringLiteral("Hauptstraße 5")).Leave("strasse", "beruf");
    kvtest::Ui(DataPage(document)).Type("plz", "10115").Leave("plz", "beruf");
    kvtest::Ui(DataPage(document)).Type("ort", "Berlin").Leave("ort", "beruf");
    kvtest::Ui(DataPage(document)).Type("kontonr", "123456").Leave("kontonr", "beruf");
    kvtest::Ui(DataPage(document)).Type("bank2", "Sparkasse").Leave("bank2", "beruf");
    kvtest::Ui(DataPage(document)).Type("geburtstag", "5.3.1970").Leave("geburtstag", "beruf");
    kvtest::Ui(DataPage(document)).Type("beruf", "Schreiner").Leave("beruf", "kundennummer");
    kvtest::Ui(DataPage(document)).Choose("betreuer", "Berater ,Bernd");
    kvtest::Ui(DataPage(document)).Choose("kundenart", "Firmenkunde");
    kvtest::Ui(DataPage(document)).Choose("familienstand", "ledig");
    ChooseTab(document, CKundenTabCtrl::kVertraege);

    ASSERT_EQ(ChosenTab(document), CKundenTabCtrl::kVertraege);
    ASSERT_EQ(Count("Kunden"), "1");
    const int kdId = std::stoi(Scalar("SELECT KdId FROM Kunden"));
    const int pid = std::stoi(Scalar("SELECT pid FROM Kunden"));
    EXPECT_EQ(Tabs(document)->GetKdId(), kdId);
    EXPECT_EQ(Tabs(document)->GetPid(), pid);
    EXPECT_EQ(Kunde(kdId, "Kundennr, Kontonr, Bank2, Beruf, Familienstand, BeId, StId, AgId, AnId"),
              "1|123456|Sparkasse|Schreiner|ledig|" + std::to_string(beId) + "|" + stId + "|0|0");
    EXPECT_EQ(Kunde(kdId, "Geburtsdatum").substr(0, 10), "1970-03-05");
    EXPECT_EQ(
        Row("SELECT Vorname, Nachname, Strasse, Plz, Ort FROM Persadr p, Adressen a WHERE a.id = p.id AND p.pid = " +
            std::to_string(pid)),
        "Jürgen|Größer|Hauptstraße 5|10115|Berlin");
    EXPECT_EQ(Counter("Kundennummer"), "1");
    EXPECT_EQ(document->GetFrame()->windowTitle(), "Größer, Jürgen");
    EXPECT_EQ(list->refills, 1);
    EXPECT_TRUE(std::filesystem::is_directory(documents / "Größer_Jürgen_1"));

    const std::string stored = Tables();
    ASSERT_TRUE(Close(document));
    EXPECT_EQ(Tables(), stored);
    EXPECT_EQ(list->unmarked, std::vector<std::string>{"Größer, Jürgen " + std::to_string(kdId)});

    CKalvorDoc* again = Open(kdId, "Jürgen", "Größer", pid);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetFrame()->windowTitle(), "Größer, Jürgen");
    EXPECT_EQ(kvtest::Ui(DataPage(again)).Edit("kundennummer")->text(), "1");
    EXPECT_EQ(kvtest::Ui(DataPage(again)).Edit("vorname")->text(), QStringLiteral("Jürgen"));
    EXPECT_EQ(kvtest::Ui(DataPage(again)).Edit("strasse")->text(), QStringLiteral("Hauptstraße 5"));
    EXPECT_EQ(kvtest::Ui(DataPage(again)).Edit("kontonr")->text(), "123456");
    EXPECT_EQ(kvtest::Ui(DataPage(again)).Edit("bank2")->text(), "Sparkasse");
    EXPECT_EQ(kvtest::Ui(DataPage(again)).Edit("geburtstag")->text(), "05.03.1970");
    EXPECT_EQ(Combo(again, "betreuer")->currentText(), "Berater ,Bernd");
    EXPECT_EQ(Combo(again, "familienstand")->currentText(), "ledig");
    // The same key finds the open window instead of opening a second one.
    EXPECT_EQ(Open(kdId, "Jürgen", "Größer", pid), again);
    EXPECT_EQ(frame->OpenDocuments().size(), 1u);

    // The address is the customer's own: an edit changes it in place.
    kvtest::Ui(DataPage(again)).Type("strasse", QStringLiteral("Hauptstraße 7")).Leave("strasse", "beruf");
    ASSERT_TRUE(Close(again));
    EXPECT_EQ(Count("Adressen"), "1");
    EXPECT_EQ(Scalar("SELECT Strasse FROM Adressen"), "Hauptstraße 7");
}

TEST_P(KalvorViewTest, OpeningAndClosingWithoutAnEditWritesNothing)
{
    // Everything that a careless save would change: a blank marital status, an adviser that no longer
    // exists, no birthday, an address shared with another person, texts in every field.
    const int shared = Adresse("'Markt 1', 'D', '50667', 'Köln'");
    Person("Erika", "Muster", shared);
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", shared, &pid,
                              "NaID, BeId, Familienstand, Beruf, Kontonr, BLZ, Bank, Kontonr2, BLZ2, Bank2",
                              "1, 99, ' ', 'Bäcker', '1', '2', 'Bank', '3', '4', 'Bank2'");
    const std::string before = Tables();

    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(Combo(document, "familienstand")->currentIndex(), 5);
    EXPECT_EQ(kvtest::Ui(DataPage(document)).Edit("geburtstag")->text(), "");
    for (int tab : {1, 2, 3, 4, 5, 0, 3, 0})
        ChooseTab(document, tab);
    ASSERT_TRUE(Close(document));

    EXPECT_EQ(Tables(), before);
}

TEST_P(KalvorViewTest, ANewWindowClosedUntouchedStoresNothingAndGivesItsNumberBack)
{
    SetCounter("Kundennummer = 1234");
    const std::string before = Tables();
    CKalvorDoc* document = OpenNew();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(kvtest::Ui(DataPage(document)).Edit("kundennummer")->text(), "1235");
    ASSERT_TRUE(Close(document));
    EXPECT_EQ(Tables(), before);
}

TEST_P(KalvorViewTest, EditsOnLaterVisitsOfTheFirstTabAreStored)
{
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid, "Beruf", "'Bäcker'");
    // The copies of the number that must follow it, and another customer's that must not.
    const int insurer = Insert("Firmen", "FId", "Firma1, VGkz", "'Allgemeine', 1");
    const int vtId = Insert("Vertragsdaten", "VtId", "KdId, Vertragsnummer, FiD, Versicherungsbeitrag",
                            std::to_string(kdId) + ", 'V-1', " + std::to_string(insurer) + ", 12.5");
    Insert("Vertragsdaten", "VtId", "KdId, Vertragsnummer", "0, 'V-fremd'");
    Insert("Haftpflicht", "iHaId", "iVtId, Kundennr", std::to_string(vtId) + ", '100'");
    Insert("Wiedervorlagen", "WdId", "KdId", "'100'");
    Insert("Kundeninfo", "KdIn", "KundenNr", "'100'");
    Insert("Kundeninfo", "KdIn", "KundenNr", "'101'");
    std::filesystem::create_directories(documents / "Meier_Hans_100");

    CKalvorDoc* document = Open(kdId, "Hans", "Meier", pid);
    ASSERT_NE(document, nullptr);
    ChooseTab(document, CKundenTabCtrl::kVertraege); // a first visit without an edit
    ChooseTab(document, CKundenTabCtrl::kKundendaten);
    kvtest::Ui(DataPage(document)).Type("beruf", "Konditor").Leave("beruf", "kundennummer");
    ChooseTab(document, CKundenTabCtrl::kVertraege);
    EXPECT_EQ(Kunde(kdId, "Beruf, Kundennr"), "Konditor|100");

    ChooseTab(document, CKundenTabCtrl::kKundendaten);
    kvtest::Ui(DataPage(document)).Type("kundennummer", "200").Leave("kundennummer", "beruf");
    ChooseTab(document, CKundenTabCtrl::kArbeitgeber);
    EXPECT_EQ(Kunde(kdId, "Beruf, Kundennr"), "Konditor|200");
    EXPECT_EQ(Scalar("SELECT Kundennr FROM Haftpflicht"), "200");
    EXPECT_EQ(Scalar("SELECT KdId FROM Wiedervorlagen"), "200");
    EXPECT_EQ(Row("SELECT KundenNr FROM Kundeninfo ORDER BY KdIn"), "200|101");
    EXPECT_EQ(Counter("Kundennummer"), "200");
    EXPECT_TRUE(std::filesystem::is_directory(documents / "Meier_Hans_200"));
    EXPECT_FALSE(std::filesystem::exists(documents / "Meier_Hans_100"));

    ChooseTab(document, CKundenTabCtrl::kKundendaten);
    kvtest::Ui(DataPage(document)).Type("bank2", "Volksbank").Leave("bank2", "beruf");
    ASSERT_TRUE(Close(document));
    EXPECT_EQ(Kunde(kdId, "Beruf, Kundennr, Bank2"), "Konditor|200|Volksbank");
}

// Strg+N just after the login (another window was the active one) and after a customer was opened from
// the list (the keys were in the list): each new or opened window is the active one, in front of the
// others, and what the user types goes into its first field.
TEST_P(KalvorViewTest, ANewOrOpenedWindowIsActiveInFrontWithTheFocusInItsFirstField)
{
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", Adresse("'Markt 1', 'D', '50667', 'Köln'"), &pid);
    auto* listField = new QLineEdit(list);
    listField->show();
    const auto expectInFront = [this](CKalvorDoc* document, const char* when) {
        ASSERT_NE(document, nullptr) << when;
        QMdiSubWindow* window = document->GetFrame();
        // The platform activates the main window when it gets round to it, as a user sees it happen.
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get())) << when;
        EXPECT_EQ(window->mdiArea()->activeSubWindow(), window) << when;
        EXPECT_EQ(window->mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), window) << when;
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << when;
        EXPECT_TRUE(DataPage(document)->isAncestorOf(focus)) << when << ": " << focus->objectName().toStdString();
        EXPECT_EQ(focus->objectName(), "anrede") << when;
    };

    QWidget login;
    kvtest::ShowActive(&login);
    CKalvorDoc* first = OpenNew();
    expectInFront(first, "after the login");
    login.close();

    CKalvorDoc* opened = Open(kdId, "Hans", "Meier", pid);
    expectInFront(opened, "opened from the list");

    listField->setFocus();
    ASSERT_TRUE(listField->hasFocus());
    CKalvorDoc* second = OpenNew();
    expectInFront(second, "Strg+N after the list");
}

// Windows opened one after another in a work area smaller than their number needs: each opens in
// sight, its title bar inside the area and as much of it as the area holds.
TEST_P(KalvorViewTest, WindowsOpenInsideTheVisibleArea)
{
    frame->resize(1100, 800);
    QCoreApplication::processEvents();
    const QRect area = frame->MdiArea()->viewport()->rect();
    for (int i = 0; i < 8; ++i) {
        CKalvorDoc* document = OpenNew();
        ASSERT_NE(document, nullptr);
        const QRect window = document->GetFrame()->geometry();
        EXPECT_TRUE(area.contains(window.topLeft())) << i << ": " << window.x() << "," << window.y();
        EXPECT_LE(window.right(), std::max(area.right(), window.width() - 1)) << i;
        EXPECT_LE(window.bottom(), std::max(area.bottom(), window.height() - 1)) << i;
    }
}

// The main window as the program opens it and maximised, with a customer window in it, on a laptop's
// screen: the customer window stands inside the work area of the frame, its tabs and buttons in sight.
TEST_P(KalvorViewTest, TheMainWindowAndACustomerWindowStayOnTheScreen)
{
    if (!kvtest::OnTestScreen())
        GTEST_SKIP() << "runs on a configured screen";
    kvtest::ExpectFitsScreen(frame.get());
    frame->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->frameGeometry() == frame->screen()->availableGeometry(); }));
    kvtest::ExpectFitsScreen(frame.get());
    CKalvorDoc* document = OpenNew();
    ASSERT_NE(document, nullptr);
    QMdiSubWindow* window = document->GetFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }));
    const QRect area = frame->MdiArea()->viewport()->rect();
    EXPECT_TRUE(area.contains(window->geometry()));
    kvtest::ExpectCaptionWhole(window);
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->isVisible())
            continue;
        const QRect inArea(button->mapTo(frame->MdiArea()->viewport(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(area.contains(inArea)) << button->objectName().toStdString();
    }
}

KALVOR_INSTANTIATE_ENGINES(KalvorViewTest);

} // namespace
