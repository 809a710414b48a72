// The customer list in the main frame on both engines: which customers it shows and how it sorts, one
// window per customer however often he is opened, the marks of open customers, and deleting a customer
// with everything that is his alone, in one piece or not at all, never under his open window.
#include "gui/FlexGrid.h"
#include "kalvor/customers/CustomerCommands.h"
#include "kalvor/customers/CustomerDelete.h"
#include "kalvor/data/ContractLineTables.h"
#include "kalvor/customers/KundenlisteBar.h"
#include "kalvor/customers/KundenlistePanel.h"
#include "kalvor/shell/CommandRegistry.h"
#include "kalvor/shell/WindowRegistry.h"
#include "platform/TextFormat.h"

#include "dblib/SQLDatabaseSec.h"

#include "fixtures/CustomerWindowFixture.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace {

using customerstest::CustomerWindowTest;

// Closes every message box that opens while it lives (its first button), and records each as
// "objectName: text".
class BoxRecorder {
public:
    BoxRecorder()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen.push_back(box->objectName().toStdString() + ": " + box->text().toStdString());
            box->buttons().front()->click();
        });
        m_timer.start(10);
    }

    std::vector<std::string> seen;

private:
    QTimer m_timer;
};

class KundenlistePanelTest : public CustomerWindowTest {
protected:
    // The list as the program puts it into the frame, reading the customers stored so far.
    void Install()
    {
        bar = InstallKundenlisteBar(*frame);
        list = nullptr; // the recording list of the fixture is gone
        QCoreApplication::processEvents();
    }

    CKundenlistePanel* Panel() const { return bar->Panel(); }
    CFlexGrid* Grid() const { return Panel()->Grid(); }

    // The data rows as "Nachname|Vorname|KdId", from the top.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (long row = 1; row < Grid()->Rows(); ++row)
            lines.push_back(Grid()->TextMatrix(row, 0).Str() + "|" + Grid()->TextMatrix(row, 1).Str() + "|" +
                            Grid()->TextMatrix(row, 2).Str());
        return lines;
    }

    long RowOf(int kdId) const
    {
        for (long row = 1; row < Grid()->Rows(); ++row)
            if (Grid()->TextMatrix(row, 2).Str() == std::to_string(kdId))
                return row;
        ADD_FAILURE() << "no row for customer " << kdId;
        return -1;
    }

    // The back colour of both name cells of the row ("0" when they differ, to show it).
    long Colour(long row) const
    {
        const long keepRow = Grid()->Row(), keepCol = Grid()->Col();
        Grid()->SetRow(row);
        Grid()->SetCol(0);
        const long surname = Grid()->CellBackColor();
        Grid()->SetCol(1);
        const long firstName = Grid()->CellBackColor();
        Grid()->SetRow(keepRow);
        Grid()->SetCol(keepCol);
        return surname == firstName ? surname : -1;
    }

    QPoint CellCentre(long row, long col = 0) const
    {
        return Grid()->visualRect(Grid()->model()->index(static_cast<int>(row - 1), static_cast<int>(col))).center();
    }

    void ClickRow(long row) { QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(row)); }
    void DoubleClick(long row)
    {
        ClickRow(row);
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(row));
        QCoreApplication::processEvents();
    }

    void ClickHeader(int col)
    {
        QHeaderView* header = Grid()->horizontalHeader();
        const int x = header->sectionViewportPosition(col) + header->sectionSize(col) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->viewport()->height() / 2));
    }

    // Right-clicks the row and returns the popup menu's entries ("-" for a separator, a submenu as
    // "title[entry,entry]"); then chooses the entry of that object name, or none.
    std::vector<std::string> RightClick(long row, const char* choose = nullptr)
    {
        std::vector<std::string> entries;
        bool shown = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || menu->objectName() != "kundenlisteMenu")
                return;
            timer.stop();
            shown = true;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator()) {
                    entries.push_back("-");
                } else if (QMenu* sub = action->menu()) {
                    std::string text = action->text().toStdString() + "[";
                    for (QAction* inner : sub->actions())
                        text += inner->text().toStdString() + (inner == sub->actions().back() ? "" : ",");
                    entries.push_back(text + "]");
                } else {
                    entries.push_back(action->text().toStdString());
                }
                if (choose && action->objectName() == choose)
                    chosen = action;
            }
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        timer.start(10);
        QTest::mouseClick(Grid()->viewport(), Qt::RightButton, {}, CellCentre(row));
        EXPECT_TRUE(shown) << "no popup menu";
        ProcessDeletes();
        return entries;
    }

    CKalvorDoc* ActiveDocument() const
    {
        QMdiSubWindow* active = frame->MdiArea()->activeSubWindow();
        for (CDocument* document : frame->OpenDocuments())
            if (document->GetFrame() == active)
                return qobject_cast<CKalvorDoc*>(document);
        return nullptr;
    }

    // A customer with everything the delete takes with him: a relatives row, two contracts with a row
    // in every line table each, and two resubmissions under his number. The contracts' keys in *contracts.
    int CustomerWithRows(const char* vorname, const char* nachname, const std::string& number, int* pid,
                         std::vector<int>* contracts)
    {
        const int anId = Insert("Angehoerige", "AnId", "PartnerName", SqlLiteral(std::string(nachname)));
        const int kdId = Customer(vorname, nachname, number, 0, pid, "AnId", std::to_string(anId));
        for (int i = 0; i < 2; ++i) {
            const int vtId = Insert("Vertragsdaten", "VtId", "KdId, Vertragsnummer",
                                    std::to_string(kdId) + ", 'V-" + number + "-" + std::to_string(i) + "'");
            LineRows(vtId);
            contracts->push_back(vtId);
        }
        Insert("Wiedervorlagen", "WdId", "KdId", SqlLiteral(number));
        Insert("Wiedervorlagen", "WdId", "KdId", SqlLiteral(number));
        return kdId;
    }

    void LineRows(int vtId)
    {
        for (const char* table : ContractLineTableNames())
            ASSERT_TRUE(raw.Exec(std::string("INSERT INTO ") + table + " (iVtId) VALUES (" + std::to_string(vtId) + ")"))
                << raw.LastError();
    }

    // Every row of the tables a delete may touch, for comparing before and after; a table renamed by the
    // test is read under its new name.
    std::string Snapshot(const std::map<std::string, std::string>& renamed = {})
    {
        std::string text;
        std::vector<std::string> tables = {"Kunden", "Persadr", "Angehoerige", "Vertragsdaten", "Wiedervorlagen"};
        for (const char* table : ContractLineTableNames())
            tables.push_back(renamed.count(table) ? renamed.at(table) : table);
        for (const std::string& table : tables) {
            text += table + ":";
            for (const auto& row : raw.Query("SELECT * FROM " + table + " ORDER BY 1"))
                for (const std::string& value : row)
                    text += value + "|";
            text += "\n";
        }
        return text;
    }

    CKundenlisteBar* bar = nullptr;
};

TEST_P(KundenlistePanelTest, ShowsCustomersWithPersonsSortedBySurnameAndSortsByHeader)
{
    int pid = 0;
    const int oezdemir = Customer("Jürgen", "Özdemir", "1", 0, &pid);
    const int anna = Customer("Anna", "Bauer", "2", 0, &pid);
    const int zander = Customer("Zoe", "Zander", "3", 0, &pid);
    const int bernd = Customer("Bernd", "Bauer", "4", 0, &pid);
    // Customers without a person are not listed, and leave no empty row behind.
    Insert("Kunden", "KdId", "pid, Kundennr", "0, '5'");
    Insert("Kunden", "KdId", "pid, Kundennr", "9999, '6'");
    // As the program starts: the customer side registers the list, the frame runs the registrations.
    RegisterCustomerParts();
    RunFrameRegistrars(*frame);
    bar = qobject_cast<CKundenlisteBar*>(frame->KundenlisteBar()->widget());
    ASSERT_NE(bar, nullptr);
    list = nullptr;

    EXPECT_EQ(Grid()->TextMatrix(0, 0), "Nachname");
    EXPECT_EQ(Grid()->TextMatrix(0, 1), "Vorname");
    EXPECT_EQ(Grid()->TextMatrix(0, 2), "");
    EXPECT_EQ(Grid()->ColWidth(2), 0);
    EXPECT_TRUE(Grid()->isColumnHidden(2));
    const auto line = [](const char* nachname, const char* vorname, int kdId) {
        return std::string(nachname) + "|" + vorname + "|" + std::to_string(kdId);
    };
    // Opened sorted by surname (German order: Ö with O); equal surnames keep the order of their keys.
    EXPECT_EQ(Lines(), (std::vector<std::string>{line("Bauer", "Anna", anna), line("Bauer", "Bernd", bernd),
                                                 line("Özdemir", "Jürgen", oezdemir), line("Zander", "Zoe", zander)}));

    ClickHeader(0);
    EXPECT_EQ(Grid()->TextMatrix(1, 0), "Zander");
    EXPECT_EQ(Grid()->TextMatrix(4, 0), "Bauer");
    ClickHeader(0);
    EXPECT_EQ(Grid()->TextMatrix(1, 0), "Bauer");
    EXPECT_EQ(Grid()->TextMatrix(4, 0), "Zander");
    ClickHeader(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{line("Bauer", "Anna", anna), line("Bauer", "Bernd", bernd),
                                                 line("Özdemir", "Jürgen", oezdemir), line("Zander", "Zoe", zander)}));
    ClickHeader(1);
    EXPECT_EQ(Grid()->TextMatrix(1, 1), "Zoe");
    EXPECT_EQ(Grid()->ColWidth(2), 0);

    // A refill through the frame (a new customer was saved) reads the customers in the order of their keys.
    const int neu = Customer("Nora", "Neu", "7", 0, &pid);
    frame->RefreshKundenListe();
    EXPECT_EQ(Lines(), (std::vector<std::string>{line("Özdemir", "Jürgen", oezdemir), line("Bauer", "Anna", anna),
                                                 line("Zander", "Zoe", zander), line("Bauer", "Bernd", bernd),
                                                 line("Neu", "Nora", neu)}));
    EXPECT_TRUE(Grid()->isColumnHidden(2));

    // The panel follows the bar's size, the grid the panel's.
    for (const QSize size : {QSize(1024, 768), QSize(800, 500)}) {
        frame->resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(Panel()->width(), bar->width() - 5);
        EXPECT_EQ(Panel()->height(), bar->height() - 15);
        EXPECT_EQ(Grid()->width(), Panel()->width() - 5);
        EXPECT_EQ(Grid()->height(), Panel()->height() - 15);
    }
}

// In the bar's width, both name columns are in sight, side by side.
TEST_P(KundenlistePanelTest, BothNameColumnsAreInSight)
{
    int pid = 0;
    Customer("Maximilian-Alexander", "Schmidt-Oberhausen", "1", 0, &pid);
    RegisterCustomerParts();
    RunFrameRegistrars(*frame);
    bar = qobject_cast<CKundenlisteBar*>(frame->KundenlisteBar()->widget());
    ASSERT_NE(bar, nullptr);
    list = nullptr;
    frame->resize(1024, 700);
    QCoreApplication::processEvents();

    CFlexGrid* grid = Grid();
    const int room = grid->viewport()->width();
    ASSERT_GT(room, 0);
    EXPECT_GT(grid->columnWidth(0), 0);
    EXPECT_GT(grid->columnWidth(1), 0);
    EXPECT_LE(grid->columnViewportPosition(1) + grid->columnWidth(1), room)
        << "Nachname " << grid->columnWidth(0) << " px, Vorname " << grid->columnWidth(1) << " px, room " << room;
    EXPECT_GT(grid->columnWidth(0), grid->columnWidth(1)) << "the surname keeps the larger share";
}

TEST_P(KundenlistePanelTest, OneWindowPerCustomerMarkedGreenWhileOpen)
{
    int meierPid = 0, musterPid = 0;
    const int meier = Customer("Hans", "Meier", "100", 0, &meierPid, "AnId, AgId", "0, 0");
    const int muster = Customer("Erika", "Muster", "101", 0, &musterPid);
    Install();
    EXPECT_EQ(Colour(RowOf(meier)), 0);

    DoubleClick(RowOf(meier));
    CKalvorDoc* meierDoc = FindOpenCustomer(meier);
    ASSERT_NE(meierDoc, nullptr);
    EXPECT_EQ(meierDoc->GetFrame()->windowTitle(), "Meier, Hans");
    EXPECT_EQ(meierDoc->m_nPid, meierPid);
    EXPECT_EQ(Colour(RowOf(meier)), CKundenlistePanel::kOpenColour);
    EXPECT_EQ(Colour(RowOf(muster)), 0);

    DoubleClick(RowOf(muster));
    ASSERT_NE(FindOpenCustomer(muster), nullptr);
    EXPECT_EQ(ActiveDocument(), FindOpenCustomer(muster));

    // Renamed since: the list shows the new name after a refill, keeps the mark, and opening him again
    // finds the window by his key.
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET Vorname = 'Heinz' WHERE pid = " + std::to_string(meierPid)));
    frame->RefreshKundenListe();
    EXPECT_EQ(Grid()->TextMatrix(RowOf(meier), 1), "Heinz");
    EXPECT_EQ(Colour(RowOf(meier)), CKundenlistePanel::kOpenColour);
    DoubleClick(RowOf(meier));
    EXPECT_EQ(frame->OpenDocuments().size(), 2u);
    EXPECT_EQ(ActiveDocument(), meierDoc);

    const std::vector<std::string> openMenu = {"Schliessen", "-", "Dokumentenverwaltung", "-",
                                               "Druckvorlagen[&Kundendaten,&Vertragsspiegel]", "-", "Alle schliessen"};
    EXPECT_EQ(RightClick(RowOf(meier), "cmd103"), openMenu);
    EXPECT_EQ(FindOpenCustomer(meier), nullptr);
    EXPECT_NE(FindOpenCustomer(muster), nullptr);
    EXPECT_EQ(Colour(RowOf(meier)), CKundenlistePanel::kUnmarkedColour);

    EXPECT_EQ(RightClick(RowOf(meier)),
              (std::vector<std::string>{"Öffnen", "Löschen", "-", "Dokumentenverwaltung", "-",
                                        "Druckvorlagen[&Kundendaten,&Vertragsspiegel]", "-", "Alle schliessen"}));
    // The user closes the other window himself: the frame takes its mark off.
    ASSERT_TRUE(Close(FindOpenCustomer(muster)));
    EXPECT_EQ(Colour(RowOf(muster)), CKundenlistePanel::kUnmarkedColour);

    RightClick(RowOf(muster), "cmd102");
    ASSERT_NE(FindOpenCustomer(muster), nullptr);
    EXPECT_EQ(Colour(RowOf(muster)), CKundenlistePanel::kOpenColour);
    RightClick(RowOf(muster), "cmd104");
    ProcessDeletes();
    EXPECT_TRUE(frame->OpenDocuments().empty());
    EXPECT_EQ(Colour(RowOf(muster)), CKundenlistePanel::kUnmarkedColour);
    EXPECT_EQ(Colour(RowOf(meier)), CKundenlistePanel::kUnmarkedColour);
}

TEST_P(KundenlistePanelTest, DeleteTakesEverythingThatIsTheCustomersAloneAndNothingElse)
{
    int pid = 0, otherPid = 0;
    std::vector<int> contracts, otherContracts;
    const int kdId = CustomerWithRows("Hans", "Meier", "100", &pid, &contracts);
    const int other = CustomerWithRows("Erika", "Muster", "101", &otherPid, &otherContracts);
    // Rows of nobody: a resubmission without customer and a contract with customer 0.
    Insert("Wiedervorlagen", "WdId", "pid", "0");
    const int orphan = Insert("Vertragsdaten", "VtId", "KdId, Vertragsnummer", "0, 'V-0'");
    LineRows(orphan);
    Install();

    BoxRecorder boxes;
    // A customer 0 is nobody: the contract without customer stays.
    frame->DeleteKunde(0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Vertragsdaten WHERE KdId = 0"), "1");

    ClickRow(RowOf(kdId));
    EXPECT_EQ(RightClick(RowOf(kdId), "cmd105")[1], "Löschen");
    EXPECT_EQ(boxes.seen, std::vector<std::string>{
                              "nichtGeloeschtBox: Die Person, sowie deren Adresse, die Firma des Arbeitgebers und "
                              "deren Adresse wurden nicht gelöscht! Diese Daten müssen über die Adressliste gelöscht "
                              "werden!"});

    EXPECT_EQ(Row("SELECT KdId FROM Kunden"), std::to_string(other));
    EXPECT_EQ(Row("SELECT PartnerName FROM Angehoerige"), "Muster");
    EXPECT_EQ(Row("SELECT VtId FROM Vertragsdaten ORDER BY VtId"),
              std::to_string(otherContracts[0]) + "|" + std::to_string(otherContracts[1]) + "|" +
                  std::to_string(orphan));
    for (const char* table : ContractLineTableNames())
        EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM ") + table + " WHERE iVtId IN (" +
                         std::to_string(contracts[0]) + ", " + std::to_string(contracts[1]) + ")") +
                      "/" + Count(table),
                  "0/3")
            << table;
    EXPECT_EQ(Row("SELECT KdId FROM Wiedervorlagen ORDER BY WdId"), "101|101|<NULL>");
    // The person stays for the address list.
    EXPECT_EQ(Scalar("SELECT Nachname FROM Persadr WHERE pid = " + std::to_string(pid)), "Meier");
    EXPECT_EQ(Lines(), std::vector<std::string>{"Muster|Erika|" + std::to_string(other)});
}

TEST_P(KundenlistePanelTest, ADeleteThatFailsMidwayLeavesEverythingInPlace)
{
    int pid = 0;
    std::vector<int> contracts;
    const int kdId = CustomerWithRows("Hans", "Meier", "100", &pid, &contracts);
    Install();
    // One of the last line tables cannot be written: every step before it has succeeded by then.
    const std::map<std::string, std::string> renamed = {{"Hausrat", "Hausrat_weg"}};
    ASSERT_TRUE(raw.Exec("ALTER TABLE Hausrat RENAME TO Hausrat_weg")) << raw.LastError();
    const std::string before = Snapshot(renamed);
    static int errorBoxes;
    errorBoxes = 0;
    SetErrorBoxHandler([](const CErrorRecord&) { ++errorBoxes; });

    BoxRecorder boxes;
    frame->DeleteKunde(kdId);

    EXPECT_EQ(errorBoxes, 1);
    EXPECT_TRUE(boxes.seen.empty()) << boxes.seen.front();
    EXPECT_EQ(Snapshot(renamed), before);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Meier|Hans|" + std::to_string(kdId)});
}

TEST_P(KundenlistePanelTest, AnOpenCustomerIsNotDeleted)
{
    int pid = 0;
    std::vector<int> contracts;
    const int kdId = CustomerWithRows("Hans", "Meier", "100", &pid, &contracts);
    Install();
    DoubleClick(RowOf(kdId));
    ASSERT_NE(FindOpenCustomer(kdId), nullptr);
    const std::string before = Snapshot();

    // The address dialog and the address list delete through the frame.
    BoxRecorder boxes;
    frame->DeleteKunde(kdId);
    EXPECT_EQ(boxes.seen, std::vector<std::string>{std::string("kundeGeoeffnetBox: ") + kKundeGeoeffnetText});
    EXPECT_EQ(Snapshot(), before);
    EXPECT_NE(FindOpenCustomer(kdId), nullptr);
}

// Another workstation makes one customer and deletes another while this one shows its list sorted by
// first name with a customer chosen: when the user comes back to the main window from another window, the
// list shows them as stored, still sorted as he chose and on the customer he had chosen.
TEST_P(KundenlistePanelTest, CustomersMadeOrDeletedElsewhereShowWhenTheUserComesBack)
{
    int pid = 0;
    const int anna = Customer("Anna", "Zander", "100", 0, &pid);
    const int bert = Customer("Bert", "Abel", "101", 0, &pid);
    Install();
    ClickHeader(1);
    ClickHeader(1); // by first name, descending
    ClickRow(RowOf(bert));
    ASSERT_EQ(Lines(), (std::vector<std::string>{"Abel|Bert|" + std::to_string(bert), "Zander|Anna|" + std::to_string(anna)}));

    ASSERT_TRUE(raw.Exec("DELETE FROM Kunden WHERE KdId = " + std::to_string(anna)));
    const int carl = Customer("Carl", "Meier", "102", 0, &pid);
    QWidget elsewhere;
    elsewhere.show();
    kvtest::Activate(&elsewhere);
    kvtest::Activate(frame.get());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Meier|Carl|" + std::to_string(carl), "Abel|Bert|" + std::to_string(bert)}));
    EXPECT_EQ(Grid()->Row(), RowOf(bert));
}

// However the user comes back to the main window (from another program's window, from a dialog of its own,
// or from a customer's window by a click into the list), the list shows the customers another workstation
// made, renamed and deleted meanwhile, the "Fenster" menu lists an open customer by his new name, and the
// open window of a customer deleted elsewhere says so once and closes.
TEST_P(KundenlistePanelTest, EveryWayBackBringsTheListAndTheWindowMenuUpToDate)
{
    Install();
    const std::function<void(CKalvorDoc*)> ways[] = {
        [this](CKalvorDoc*) {
            QWidget elsewhere;
            elsewhere.show();
            kvtest::Activate(&elsewhere);
            // The box of the deleted customer takes the activation for a moment: not waited for here.
            QApplication::setActiveWindow(frame.get());
        },
        [this](CKalvorDoc*) {
            QDialog dialog(frame.get());
            dialog.resize(400, 200);
            kvtest::WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); }, "QDialog");
            dialog.exec();
        },
        [this](CKalvorDoc* open) {
            BringCustomerWindowToFront(open);
            ASSERT_TRUE(QTest::qWaitFor([open] { return open->GetFrame()->isAncestorOf(QApplication::focusWidget()); }));
            QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(1));
        },
    };
    const char* const names[] = {"another program", "a dialog of its own", "a click into the list"};
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(names[way]);
        const std::string n = std::to_string(way);
        int annaPid = 0, pid = 0;
        const int anna = Customer("Anna", ("Alt" + n).c_str(), "10" + n, 0, &annaPid);
        const int emil = Customer("Emil", ("Weg" + n).c_str(), "20" + n, 0, &pid);
        const int dora = Customer("Dora", ("Dahin" + n).c_str(), "30" + n, 0, &pid);
        frame->RefreshKundenListe();
        DoubleClick(RowOf(anna));
        DoubleClick(RowOf(emil));
        // The click back into the list from Anna's window is a return of its own: it comes to rest first.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        CKalvorDoc* open = FindOpenCustomer(anna);
        ASSERT_NE(open, nullptr);
        ASSERT_NE(FindOpenCustomer(emil), nullptr);
        QPointer<QMdiSubWindow> emilsWindow = FindOpenCustomer(emil)->GetFrame();

        ASSERT_TRUE(raw.Exec("UPDATE Persadr SET Nachname = 'Neu" + n + "' WHERE pid = " + std::to_string(annaPid)));
        ASSERT_TRUE(raw.Exec("DELETE FROM Kunden WHERE KdId IN (" + std::to_string(emil) + ", " + std::to_string(dora) + ")"));
        const int carl = Customer("Carl", ("Dazu" + n).c_str(), "40" + n, 0, &pid);
        {
            kvtest::ShownBoxes boxes;
            ways[way](open);
            EXPECT_TRUE(QTest::qWaitFor([&emilsWindow] { return emilsWindow.isNull(); }));
            EXPECT_EQ(boxes.seen, "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz "
                                  "gelöscht.\n");
        }
        kvtest::Activate(frame.get());
        const std::vector<std::string> lines = Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Neu" + n + "|Anna|" + std::to_string(anna)), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Dazu" + n + "|Carl|" + std::to_string(carl)), lines.end());
        for (const std::string& line : lines)
            EXPECT_TRUE(line.find("Weg" + n) == std::string::npos && line.find("Dahin" + n) == std::string::npos) << line;

        auto* fenster = frame->findChild<QMenu*>("menuFenster");
        ASSERT_NE(fenster, nullptr);
        emit fenster->aboutToShow();
        std::vector<std::string> entries;
        for (QAction* action : fenster->actions())
            if (action->isCheckable())
                entries.push_back(action->text().toStdString());
        EXPECT_EQ(entries, std::vector<std::string>{"&1 Neu" + n + ", Anna"});
        ASSERT_TRUE(Close(open));
    }
}

// After the user comes back, the list shows what reading all customers shows: customers made, renamed (the
// row moves; equal names stand in the order of their keys), deleted, or gone with their person at another
// workstation; the open customer green, the mark of a closed one gone; sorted as he chose, on the customer
// he had chosen. So again after he sorted by another column, and when nothing changed.
TEST_P(KundenlistePanelTest, AReturnShowsWhatReadingAllCustomersShows)
{
    int pid = 0, zanderPid = 0, kurzPid = 0, haasPid = 0;
    const int anna = Customer("Anna", "Bauer", "100", 0, &pid);
    const int bernd = Customer("Bernd", "Meier", "101", 0, &pid);
    const int carl = Customer("Carl", "Zander", "102", 0, &zanderPid);
    const int dora = Customer("Dora", "Abel", "103", 0, &pid);
    const int emil = Customer("Emil", "Kurz", "104", 0, &kurzPid);
    Customer("Gerd", "Haas", "105", 0, &haasPid);
    Install();
    DoubleClick(RowOf(carl));
    ASSERT_NE(FindOpenCustomer(carl), nullptr);
    Panel()->UnmarkKunde("", "", IntToStr(anna)); // as his closed window does
    ASSERT_EQ(Colour(RowOf(anna)), CKundenlistePanel::kUnmarkedColour);
    ClickRow(RowOf(bernd));

    // The rows with their colours, of this list or of one that reads every customer, sorted by col.
    const auto shown = [](CFlexGrid* grid) {
        const long keepRow = grid->Row(), keepCol = grid->Col();
        std::vector<std::string> lines;
        for (long row = 1; row < grid->Rows(); ++row) {
            grid->SetRow(row);
            grid->SetCol(0);
            const long surname = grid->CellBackColor();
            grid->SetCol(1);
            lines.push_back(grid->TextMatrix(row, 0).Str() + "|" + grid->TextMatrix(row, 1).Str() + "|" +
                            grid->TextMatrix(row, 2).Str() + "|" + std::to_string(surname) + "|" +
                            std::to_string(grid->CellBackColor()));
        }
        grid->SetRow(keepRow);
        grid->SetCol(keepCol);
        return lines;
    };
    const auto readingAll = [&](long col, short order) {
        CKundenlistePanel all;
        all.RefreshKundenliste();
        all.Grid()->SetCol(col);
        all.Grid()->SetSort(order);
        return shown(all.Grid());
    };
    const auto comeBack = [&] {
        QWidget elsewhere;
        elsewhere.show();
        kvtest::Activate(&elsewhere);
        kvtest::Activate(frame.get());
        return shown(Grid());
    };

    const int fritz = Customer("Fritz", "Bauer", "106", 0, &pid);
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET Nachname = 'Kurz' WHERE pid = " + std::to_string(zanderPid)));
    ASSERT_TRUE(raw.Exec("DELETE FROM Kunden WHERE KdId = " + std::to_string(dora)));
    ASSERT_TRUE(raw.Exec("DELETE FROM Persadr WHERE pid = " + std::to_string(haasPid)));
    const std::vector<std::string> afterReturn = comeBack();
    EXPECT_EQ(Grid()->TextMatrix(Grid()->Row(), 2).Str(), std::to_string(bernd));
    EXPECT_EQ(afterReturn, readingAll(0, CFlexGrid::SortAscending));
    const auto line = [](const char* names, int kdId) { return std::string(names) + "|" + std::to_string(kdId); };
    EXPECT_EQ(Lines(), (std::vector<std::string>{line("Bauer|Anna", anna), line("Bauer|Fritz", fritz),
                                                 line("Kurz|Carl", carl), line("Kurz|Emil", emil),
                                                 line("Meier|Bernd", bernd)}));
    EXPECT_EQ(Colour(RowOf(carl)), CKundenlistePanel::kOpenColour);

    // Two equal first names, the lower key below in the order of surnames; the user sorts by first name,
    // descending, which keeps that order. Back, they stand in the order of their keys, as reading all
    // puts them; then a change that moves a row in that order.
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET Vorname = 'Bernd' WHERE pid = " + std::to_string(kurzPid)));
    comeBack();
    ClickHeader(1);
    ClickHeader(1);
    ClickRow(RowOf(anna));
    EXPECT_EQ(comeBack(), readingAll(1, CFlexGrid::SortDescending));
    EXPECT_EQ(Grid()->TextMatrix(Grid()->Row(), 2).Str(), std::to_string(anna));
    ASSERT_TRUE(raw.Exec("UPDATE Persadr SET Vorname = 'Dieter' WHERE pid = " + std::to_string(zanderPid)));
    EXPECT_EQ(comeBack(), readingAll(1, CFlexGrid::SortDescending));
    EXPECT_EQ(Grid()->TextMatrix(Grid()->Row(), 2).Str(), std::to_string(anna));
}

// An administrator at another workstation gives the clerk the right to read one customer and takes it
// from another, on the customers and on a person: changes that leave no mark of a customer's own. When the
// clerk comes back, his list shows what reading all customers shows him.
TEST_P(KundenlistePanelTest, AReturnFollowsTheReadRightsAnAdministratorChanged)
{
    int pid = 0, bertPid = 0, doraPid = 0;
    const int anna = Customer("Anna", "Bauer", "100", 0, &pid);
    const int bert = Customer("Bert", "Meier", "101", 0, &bertPid);
    const int carl = Customer("Carl", "Zander", "102", 0, &pid);
    const int dora = Customer("Dora", "Abel", "103", 0, &doraPid);
    ASSERT_EQ(WatchTable(admin, "Kunden", "KdId"), 0) << customerstest::Describe(admin);
    ASSERT_EQ(WatchTable(admin, "Persadr", "pid"), 0) << customerstest::Describe(admin);
    const auto right = [&](const char* table, int key, const char* letters) {
        Insert(std::string("Sec_") + table, std::string("Index_Sec") + table, "RefIndex, UID, Rechte",
               std::to_string(key) + ", " + std::to_string(userUid) + ", '" + letters + "'");
    };
    for (const int kdId : {anna, bert, dora})
        right("Kunden", kdId, "r");
    for (const auto& row : raw.Query("SELECT pid FROM Persadr"))
        right("Persadr", std::stoi(row[0]), "r");
    LogIn();
    Install();
    const auto line = [](const char* names, int kdId) { return std::string(names) + "|" + std::to_string(kdId); };
    ASSERT_EQ(Lines(), (std::vector<std::string>{line("Abel|Dora", dora), line("Bauer|Anna", anna),
                                                 line("Meier|Bert", bert)}));

    ASSERT_TRUE(raw.Exec("UPDATE Sec_Kunden SET Rechte = 'w' WHERE RefIndex = " + std::to_string(bert)))
        << raw.LastError();
    right("Kunden", carl, "rw");
    ASSERT_TRUE(raw.Exec("DELETE FROM Sec_Persadr WHERE RefIndex = " + std::to_string(doraPid))) << raw.LastError();
    QWidget elsewhere;
    elsewhere.show();
    kvtest::Activate(&elsewhere);
    kvtest::Activate(frame.get());
    CKundenlistePanel all;
    all.RefreshKundenliste();
    std::vector<std::string> readingAll;
    for (long row = 1; row < all.Grid()->Rows(); ++row)
        readingAll.push_back(all.Grid()->TextMatrix(row, 0).Str() + "|" + all.Grid()->TextMatrix(row, 1).Str() +
                             "|" + all.Grid()->TextMatrix(row, 2).Str());
    EXPECT_EQ(Lines(), readingAll);
    EXPECT_EQ(Lines(), (std::vector<std::string>{line("Bauer|Anna", anna), line("Zander|Carl", carl)}));
}

TEST_P(KundenlistePanelTest, RowsWithoutCustomerAndTheFunctionsStillToCome)
{
    int pid = 0;
    const int kdId = Customer("Hans", "Meier", "100", 0, &pid);
    const int gone = Customer("Erika", "Muster", "101", 0, &pid);
    Install();
    const std::filesystem::path workingDir = std::filesystem::current_path();

    // The reports open as requests of the kind ".rpt"; this one records them and opens nothing.
    std::vector<std::filesystem::path> requests;
    frame->RegisterDocumentTemplate({.name = "Bericht", .filter = "Report Datei (*.rpt)", .extension = ".rpt",
                                     .open = [&requests](const CString& path, QMdiArea*) -> CDocument* {
                                         requests.emplace_back(path.Str());
                                         return nullptr;
                                     }});
    // The documents window gets the customer's folder; this one records it and shows nothing.
    std::vector<std::filesystem::path> documentFolders;
    RegisterDialog<VertragsverwaltungRequest>([&documentFolders](const VertragsverwaltungRequest& request) {
        documentFolders.emplace_back(request.folder);
        return 1;
    });
    BoxRecorder boxes;
    ClickRow(RowOf(kdId));
    Panel()->OnDokumentenverwaltung();
    Panel()->OnKundenblatt();
    Panel()->OnVertragsspiegel();
    EXPECT_TRUE(boxes.seen.empty()) << boxes.seen.front();
    EXPECT_EQ(documentFolders, std::vector<std::filesystem::path>{documents / "Meier_Hans_100"});
    // The printed sheets are written into the customer's folder, which is there now.
    EXPECT_TRUE(std::filesystem::is_directory(documents / "Meier_Hans_100"));
    EXPECT_EQ(requests, (std::vector<std::filesystem::path>{documents / "Meier_Hans_100" / "Kundenblatt_100.rpt",
                                                            documents / "Meier_Hans_100" / "Vertragsspiegel_100.rpt"}));
    EXPECT_EQ(std::filesystem::current_path(), workingDir);

    // Deleted by another workstation since the list was read: no window for a customer who is not there,
    // the user is told so in plain words, and his row goes.
    ASSERT_TRUE(raw.Exec("DELETE FROM Kunden WHERE KdId = " + std::to_string(gone)));
    boxes.seen.clear();
    DoubleClick(RowOf(gone));
    EXPECT_EQ(boxes.seen, std::vector<std::string>{
                              "kundeGeloeschtBox: Dieser Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht."});
    EXPECT_TRUE(frame->OpenDocuments().empty());
    EXPECT_EQ(Lines(), std::vector<std::string>{"Meier|Hans|" + std::to_string(kdId)});

    // Nothing can be read (nobody logged in): the list says so, and its row opens nothing.
    theDatabase.Logout();
    frame->RefreshKundenListe();
    EXPECT_EQ(Lines(), std::vector<std::string>{"Keine Daten gefunden||"});
    boxes.seen.clear();
    DoubleClick(1);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_TRUE(frame->OpenDocuments().empty());
}

KALVOR_INSTANTIATE_ENGINES(KundenlistePanelTest);

} // namespace
