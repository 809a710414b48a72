// The table page of a user window on both engines: the records with their cell texts and the user's
// rights under each filter, the context menu granting and revoking per record (checked by logging in as
// the user), the refusal on the records he created, and the check boxes writing his table-level row.
#include "dblib/Resultset.h"
#include "dblib/RightsCatalogue.h"
#include "dblib/SQLDatabaseSec.h"
#include "dblib/SQLResultCodes.h"
#include "fixtures/GuiTest.h"
#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "zelvar/app/TableInfoDlg.h"
#include "zelvar/app/ZelvarDoc.h"
#include "zelvar/app/ZelvarGlobals.h"

#include "ZelvarDatabaseTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::Describe;

// Taken from the page's own constant, so the colour checks follow the page if its creator colour
// changes.
constexpr long kYellow = CTableInfoDlg::kCreatorRowColour;

// Fixture with two tables and one user. Notizen holds records 1 to 4 and Leer none. Erika has "rw"
// on the table level and on record 1, "brwd" on record 3, and no row for records 2 and 4. In the
// ascending display grid row r shows record r, with row 0 as header; the tests rely on this when
// they select by row and check by key.
class TableInfoDlgTest : public zvtest::ZelvarDatabaseTest {
protected:
    void SetUp() override
    {
        ZelvarDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it must be
        // asked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The key stands second: the page must find it by the catalogue's key column.
        ASSERT_EQ(admin.CreateTable("Notizen", "Text text(20), NzId counter, Betrag double, Anzahl int, Datum datetime"), 0)
            << Describe(admin);
        // Stays empty on purpose, for the page without records.
        ASSERT_EQ(admin.CreateTable("Leer", "LeerId counter, Name text(10)"), 0) << Describe(admin);
        // Without this wrapper a fatal failure inside Watch would end only Watch, and the set-up
        // would run on.
        ASSERT_NO_FATAL_FAILURE(Watch({{"Notizen", "NzId"}, {"Leer", "LeerId"}}));
        // The four records cover different cell texts: every column filled, an explicit NULL, a
        // negative number with the date left out, and a whole number in the double column, which
        // is shown as "2.000000".
        Insert("Notizen", "NzId", "Text, Betrag, Anzahl, Datum", "'Erste', 1.5, 3, '2026-03-04 05:06:07'");
        Insert("Notizen", "NzId", "Text", "NULL");
        Insert("Notizen", "NzId", "Text, Betrag, Anzahl", "'Dritte', 0.25, -7");
        Insert("Notizen", "NzId", "Text, Betrag, Anzahl", "'Vierte', 2, 1");
        g_bConnected = 1;
        erika = AddUser({.vorname = "Erika", .nachname = "Muster", .group = 2});
        Grant(-1, "rw");
        Grant(1, "rw");
        // The letter b marks the record as created by her. The grid shows this row as "rwd", and
        // the page refuses to change it.
        Grant(3, "brwd");
        Grant(99, "r"); // a record that is gone
    }

    void TearDown() override
    {
        // The page holds a raw pointer to the document, so its host goes first; the document goes
        // before the base class tears down the database. After an early return from SetUp both
        // pointers are null and the resets do nothing.
        host.reset();
        doc.reset();
        ZelvarDatabaseTest::TearDown();
    }

    // Writes the rights row straight into the table, past the page and its document. Key -1 stands
    // for the table level, any other key for a record.
    void Grant(int key, const std::string& letters)
    {
        Insert("Sec_Notizen", "Index_SecNotizen", "UID, RefIndex, Rechte",
               std::to_string(erika.uid) + ", " + std::to_string(key) + ", '" + letters + "'");
    }

    // Shows a new page in a new host. The document is opened on the first call only and shared by
    // later pages, so its state carries over. Pointers taken from an earlier page must not be used
    // after another call.
    CTableInfoDlg* Open(const char* table = "Notizen")
    {
        if (!doc) {
            // The document is opened by a path that carries the user's pid, here "<!" followed by
            // the number.
            doc = std::make_unique<CZelvarDoc>();
            EXPECT_TRUE(doc->OnOpenDocument(CString(("<!" + std::to_string(erika.pid)).c_str())));
        }
        host = std::make_unique<kvtest::PanelHost>();
        return host->Show(new CTableInfoDlg(doc.get(), CString(table), host->Window()));
    }

    // Erika's letters on a record, sorted: "-" without a row, "NULL" for a row without letters.
    std::string Letters(int key)
    {
        // Rows with a b are left out, so record 3 gives "-" as long as no second row is written
        // beside her creator row. NULL needs its own branch because NOT LIKE on NULL is not true
        // in SQL and would drop the row.
        const std::string where = "Sec_Notizen WHERE UID = " + std::to_string(erika.uid) + " AND RefIndex = " +
                                  std::to_string(key) + " AND (Rechte IS NULL OR Rechte NOT LIKE '%b%')";
        if (Count(where) == "0")
            return "-";
        if (Count(where + " AND Rechte IS NOT NULL") == "0")
            return "NULL";
        std::string letters = RightsLetters(Scalar("SELECT Rechte FROM " + where));
        // The stored order depends on the order of granting. Sorting makes "wrd" and "rwd" both
        // "drw", so the expected values need only one spelling.
        std::sort(letters.begin(), letters.end());
        return letters;
    }

    // The keys of the records that Erika may read, logged in through the rights layer.
    std::vector<long> Readable()
    {
        // The login writes the user's views while the page is open.
        CSQLDatabase inner;
        // A connection of its own keeps this login apart from the page's document. The result
        // therefore proves what was written to the database, not what the page remembers.
        CSQLDatabaseSec sec(&inner);
        std::vector<long> keys;
        EXPECT_EQ(sec.Connect(db.dsn.c_str(), db.user.c_str(), db.password.c_str()), kResultOk) << Describe(sec);
        EXPECT_EQ(sec.Login(erika.pid, "Kennwort-Eins-1", nullptr, true), kResultOk) << Describe(sec);
        CResultset rows;
        // Ordered by key, so the list can be compared directly with an ascending vector. Key 99
        // never turns up in the expected lists: it has a rights row but no record.
        EXPECT_EQ(sec.Select("Notizen", "NzId", "", "NzId ASC", &rows), kResultOk) << Describe(sec);
        while (rows.MoveNext())
            keys.push_back(rows.GetLong(1, -1));
        sec.Logout();
        sec.Close();
        return keys;
    }

    // Erika's table-level letters, sorted.
    std::string TableLevel()
    {
        std::string letters = RightsLetters(
            Scalar("SELECT Rechte FROM Sec_Notizen WHERE RefIndex = -1 AND UID = " + std::to_string(erika.uid)));
        std::sort(letters.begin(), letters.end());
        return letters;
    }

    // Selects the rows first to last, as dragging over them would. The anchor cell is set first
    // and the selection then stretched from it; both ends count, so 2, 2 selects one record.
    static void SelectRows(CTableInfoDlg* page, long first, long last)
    {
        page->Grid()->SetRow(first);
        page->Grid()->SetCol(0);
        page->Grid()->SetRowSel(last);
    }

    // The texts of a submenu of the popup, separators as "-".
    static QStringList Items(QMenu* popup, const char* submenu)
    {
        // A missing submenu gives an empty list, which then fails the caller's comparison instead
        // of crashing.
        QStringList texts;
        if (auto* menu = popup->findChild<QMenu*>(QString::fromUtf8(submenu)))
            for (QAction* action : menu->actions())
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    // Runs the popup's item as a click on it would.
    static void Run(CTableInfoDlg* page, const char* submenu, const QString& item)
    {
        // The popup is built at the moment of use, so it reflects the filter chosen last. It has
        // no parent and is deleted here, after the action has run.
        std::unique_ptr<QMenu> popup(page->CreateRightsMenu(nullptr));
        auto* menu = popup->findChild<QMenu*>(QString::fromUtf8(submenu));
        ASSERT_NE(menu, nullptr);
        // The first item with this exact text is triggered and ends the function. FAIL is reached
        // only if none matches, and it ends Run, not the calling test.
        for (QAction* action : menu->actions())
            if (action->text() == item)
                return action->trigger();
        FAIL() << "no item " << item.toStdString() << " in " << submenu;
    }

    // Her uid identifies her in the rights rows, her pid opens the document and logs her in.
    kvtest::TestUser erika;
    std::unique_ptr<CZelvarDoc> doc;
    // Declared after the document, so the page's host is also destroyed before it when the members
    // are released.
    std::unique_ptr<kvtest::PanelHost> host;
};

TEST_P(TableInfoDlgTest, GridShowsEveryRecordWithItsTextsAndTheUsersRightsUnderEachFilter)
{
    CTableInfoDlg* page = Open();
    CFlexGrid* grid = page->Grid();
    // One header row and four records; the rights row for key 99 adds none. The six columns are
    // the rights column and the table's five.
    ASSERT_EQ(grid->Rows(), 5);
    ASSERT_EQ(grid->Cols(), 6);
    const std::vector<std::vector<std::string>> expected = {
        {"Rechte", "Text", "NzId", "Betrag", "Anzahl", "Datum"},
        {"rw", "Erste", "1", "1.500000", "3", "04.03.2026 05:06:07"},
        {"", "NULL", "2", "NULL", "NULL", "NULL"},
        {"rwd", "Dritte", "3", "0.250000", "-7", "NULL"},
        {"", "Vierte", "4", "2.000000", "1", "NULL"},
    };
    // Only the names are compared without regard to case; the cell texts below must match exactly.
    for (long c = 0; c < 6; ++c) // the names as the engine returns them: PostgreSQL's in lower case
        EXPECT_EQ(ToQ(grid->TextMatrix(0, c)).toLower(), QString::fromStdString(expected[0][c]).toLower()) << c;
    for (long r = 1; r < 5; ++r)
        for (long c = 0; c < 6; ++c)
            EXPECT_EQ(grid->TextMatrix(r, c).Str(), expected[r][c]) << "row " << r << " column " << c;
    for (long c = 0; c < 6; ++c) {
        EXPECT_GE(grid->ColWidth(c), grid->fontMetrics().horizontalAdvance(QString::fromStdString(expected[0][c])))
            << "column " << c;
        // CellBackColor answers for the current cell, so the cursor is moved before each question.
        grid->SetRow(3);
        grid->SetCol(c);
        EXPECT_EQ(grid->CellBackColor(), kYellow) << "her own record is light yellow in column " << c;
        grid->SetRow(1);
        EXPECT_EQ(grid->CellBackColor(), 0) << "column " << c;
    }
    EXPECT_GE(grid->ColWidth(5), grid->fontMetrics().horizontalAdvance(QStringLiteral("04.03.2026 05:06:07")));
    EXPECT_EQ(grid->Row(), 1) << "the first record is selected over all columns";
    EXPECT_EQ(grid->RowSel(), 1);
    EXPECT_EQ(grid->ColSel(), 5);
    EXPECT_EQ(page->FindRecordRow(4), 4);
    // The rights row for 99 does not make the record findable, since the record itself is gone.
    EXPECT_EQ(page->FindRecordRow(99), -1);

    // Under a filter the letters give way to check marks, on grey for her own record.
    kvtest::Ui(page).Choose("rechteFilter", "Datensatz lesen");
    // Reads the picture of the rights column. It moves the grid's cursor to that cell as a side
    // effect.
    const auto picture = [grid](long row) {
        grid->SetRow(row);
        grid->SetCol(0);
        return grid->CellPicture();
    };
    for (long r = 1; r < 5; ++r)
        EXPECT_EQ(grid->TextMatrix(r, 0), "") << r;
    ASSERT_FALSE(picture(1).isNull());
    EXPECT_TRUE(picture(2).isNull());
    ASSERT_FALSE(picture(3).isNull());
    EXPECT_TRUE(picture(4).isNull());
    // The corner pixel lies outside the check mark and shows the background, which tells an
    // ordinary record from her own.
    EXPECT_EQ(picture(1).toImage().pixelColor(0, 0), QColor(Qt::white));
    EXPECT_NE(picture(3).toImage().pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(picture(1).size(), QSize(13, 10));
    // The filter has not changed since the last display, so the call reports that there was
    // nothing to do.
    EXPECT_FALSE(page->ShowRights()) << "the filter shown already changes nothing";
    kvtest::Ui(page).Choose("rechteFilter", "Datensatz löschen");
    EXPECT_TRUE(picture(1).isNull()) << "rw holds no d";
    EXPECT_FALSE(picture(3).isNull());

    // A table without records: the rights header and one empty row.
    CTableInfoDlg* empty = Open("Leer");
    EXPECT_EQ(empty->Grid()->Cols(), 1);
    EXPECT_EQ(empty->Grid()->Rows(), 2);
    EXPECT_EQ(empty->Grid()->TextMatrix(0, 0), "Rechte");
    EXPECT_EQ(empty->FindRecordRow(1), -1);
}

TEST_P(TableInfoDlgTest, ContextMenuOffersTheFiltersRightOnly)
{
    CTableInfoDlg* page = Open();
    struct Case {
        QString filter;
        QStringList items;
    };
    // Under "Alle" each right is offered singly, below "Alles" and a separator. A single filter
    // leaves "Alles" and its own right, with no separator.
    const Case cases[] = {
        {"Alle", {"Alles", "-", "Lesen", "Schreiben", "Löschen"}},
        {"Datensatz lesen", {"Alles", "Lesen"}},
        {"Datensatz schreiben", {"Alles", "Schreiben"}},
        {"Datensatz löschen", {"Alles", "Löschen"}},
    };
    for (const Case& c : cases) {
        kvtest::Ui(page).Choose("rechteFilter", c.filter);
        std::unique_ptr<QMenu> popup(page->CreateRightsMenu(nullptr));
        EXPECT_EQ(Items(popup.get(), "erlauben"), c.items) << c.filter.toStdString();
        EXPECT_EQ(Items(popup.get(), "verbieten"), c.items) << c.filter.toStdString();
    }

    // A right click on the grid opens it; a left click does not.
    CFlexGrid* grid = page->Grid();
    // Two pixels inside the cell's corner, to stay clear of its edge.
    const QPoint cell(grid->columnViewportPosition(1) + 2, grid->rowViewportPosition(0) + 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(page->findChild<QMenu*>(QStringLiteral("rechteMenue")), nullptr);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell);
    // The menu may become visible only after events have been processed, so the test polls for it
    // instead of looking once.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* menu = page->findChild<QMenu*>(QStringLiteral("rechteMenue"));
        return menu && menu->isVisible();
    }));
    page->findChild<QMenu*>(QStringLiteral("rechteMenue"))->close();
}

TEST_P(TableInfoDlgTest, MenuGrantsAndRevokesOnTheSelectedRecordsUnderEachFilter)
{
    CTableInfoDlg* page = Open();
    // Starting point: record 1 by its "rw" row and record 3 by her creator row.
    ASSERT_EQ(Readable(), (std::vector<long>{1, 3}));
    // One menu action with the state expected after it. Steps build on each other, so letters and
    // readable describe the sum of all steps so far; reordering them changes the expected values.
    struct Step {
        QString filter;
        long first, last;
        const char* submenu;
        QString item;
        std::vector<std::string> letters; // records 1 to 4
        std::vector<long> readable;
        std::vector<std::string> shown;   // column 0 of the rows afterwards
    };
    // On record 4, revoking "Löschen" without a row leaves a row with NULL, then "Schreiben" makes
    // it "w", which does not yet let her read it, and "Alles" adds the rest. The fifth step
    // selects records 1 to 4 and is refused because of 3; records 1, 2 and 4 keep their state too,
    // so a refused selection changes nothing.
    const Step steps[] = {
        {"Datensatz lesen", 2, 2, "erlauben", "Lesen", {"rw", "r", "-", "-"}, {1, 2, 3}, {"", "", "", ""}},
        {"Alle", 1, 2, "verbieten", "Alles", {"-", "-", "-", "-"}, {3}, {"", "", "rwd", ""}},
        {"Datensatz löschen", 4, 4, "verbieten", "Löschen", {"-", "-", "-", "NULL"}, {3}, {"", "", "", ""}},
        {"Datensatz schreiben", 4, 4, "erlauben", "Schreiben", {"-", "-", "-", "w"}, {3}, {"", "", "", ""}},
        {"Alle", 1, 4, "erlauben", "Lesen", {"-", "-", "-", "w"}, {3}, {"", "", "rwd", "w"}}, // refused at 3
        {"Alle", 4, 4, "erlauben", "Alles", {"-", "-", "-", "drw"}, {3, 4}, {"", "", "rwd", "wrd"}},
    };
    for (const Step& step : steps) {
        const std::string name = step.filter.toStdString() + " / " + step.item.toStdString();
        kvtest::Ui(page).Choose("rechteFilter", step.filter);
        SelectRows(page, step.first, step.last);
        // Made anew for each step and before the action, so it holds only the boxes of this step.
        kvtest::ShownBoxes boxes;
        Run(page, step.submenu, step.item);
        // True when the selected range contains record 3: rows 1 to 4 do, 2 to 2 and 4 to 4 do
        // not.
        const bool refused = step.first <= 3 && step.last >= 3;
        if (refused) {
            // Only the beginning of the message is compared, as the text after it is left open.
            EXPECT_EQ(boxes.seen.rfind("rechteFehlerBox: Die Rechte konnten nicht gesetzt werden. ", 0), 0u)
                << name << ": " << boxes.seen;
        } else {
            EXPECT_EQ(boxes.seen, "") << name;
        }
        for (int key = 1; key <= 4; ++key)
            EXPECT_EQ(Letters(key), step.letters[static_cast<size_t>(key - 1)]) << name << ", record " << key;
        // Two answers joined into one text: "-" says no row without b exists for record 3, "1"
        // that exactly one untouched creator row does.
        EXPECT_EQ(Letters(3) + Count("Sec_Notizen WHERE RefIndex = 3 AND Rechte = 'brwd'"), "-1")
            << name << ": her creator row stays";
        EXPECT_EQ(Readable(), step.readable) << name;
        // Under the other filters column 0 has pictures instead of letters, so the texts are
        // compared here only.
        if (step.filter == "Alle") {
            for (long r = 1; r <= 4; ++r)
                EXPECT_EQ(page->Grid()->TextMatrix(r, 0).Str(), step.shown[static_cast<size_t>(r - 1)]) << name << ", row " << r;
        }
        EXPECT_EQ(doc->IsModified(), !refused) << name;
        // Cleared so that the next step has to set the flag itself.
        doc->SetModifiedFlag(false);
    }
}

TEST_P(TableInfoDlgTest, CheckBoxesWriteTheTableLevelRow)
{
    CTableInfoDlg* page = Open();
    kvtest::Ui ui(page);
    auto* mayCreate = ui.Get<QCheckBox>("neueErstellen");
    // What this box stands for follows the filter: under "Alle" it needs r, w and d together,
    // under a single filter only that right.
    auto* assignNew = ui.Get<QCheckBox>("neuenZuweisen");
    EXPECT_FALSE(ui.Get<QCheckBox>("benutzerdefiniert")->isVisible());
    EXPECT_FALSE(mayCreate->isChecked());
    EXPECT_FALSE(assignNew->isChecked()) << "rw lacks d";

    kvtest::ShownBoxes boxes;
    ui.Click("neueErstellen");
    // The n is added to the "rw" that was there.
    EXPECT_EQ(TableLevel(), "nrw");
    kvtest::Ui(page).Choose("rechteFilter", "Datensatz lesen");
    EXPECT_TRUE(assignNew->isChecked()) << "she holds r";
    ui.Click("neuenZuweisen");
    // Under the reading filter, clearing the box takes away r alone; n and w stay.
    EXPECT_EQ(TableLevel(), "nw");
    EXPECT_TRUE(doc->IsModified());
    kvtest::Ui(page).Choose("rechteFilter", "Alle");
    EXPECT_FALSE(assignNew->isChecked());
    ui.Click("neuenZuweisen");
    // Under "Alle" the box grants r, w and d at once, so "nw" becomes "dnrw".
    EXPECT_EQ(TableLevel(), "dnrw");
    EXPECT_EQ(boxes.seen, "");

    // A page made anew shows what was written, whatever the document read at its opening.
    page = Open();
    kvtest::Ui again(page);
    EXPECT_TRUE(again.Get<QCheckBox>("neueErstellen")->isChecked());
    EXPECT_TRUE(again.Get<QCheckBox>("neuenZuweisen")->isChecked());

    // A write that fails is reported and leaves the box and the row as they were.
    doc->GetDatabase().Close();
    again.Click("neueErstellen");
    EXPECT_EQ(boxes.seen.rfind("rechtFehlerBox: Das Recht konnte nicht gesetzt werden. ", 0), 0u) << boxes.seen;
    // Qt has already toggled the box when the click is handled, so the page must set it back after
    // the failed write.
    EXPECT_TRUE(again.Get<QCheckBox>("neueErstellen")->isChecked());
    EXPECT_EQ(TableLevel(), "dnrw");
    // The page's entry in memory must keep the right as well, not just the box.
    EXPECT_TRUE(page->GetEntry().bNeu);
}

// Puts a commit from another connection between each read of the page and its next write. The
// write must still succeed, so the page may not depend on the state of the database at its earlier
// read.
TEST_P(TableInfoDlgTest, ChangesHoldWhenAnotherConnectionCommitsAfterThePageRead)
{
    CTableInfoDlg* page = Open();
    kvtest::Ui ui(page);
    // Lives through the whole test, so the check near the end covers every write.
    kvtest::ShownBoxes boxes;
    AnotherConnectionCommits();
    ui.Click("neueErstellen");
    EXPECT_EQ(TableLevel(), "nrw");

    // Each step reads (the filter, the grid after a grant) before another connection commits again.
    kvtest::Ui(page).Choose("rechteFilter", "Datensatz lesen");
    AnotherConnectionCommits();
    ui.Click("neuenZuweisen");
    EXPECT_EQ(TableLevel(), "nw");
    AnotherConnectionCommits();
    SelectRows(page, 2, 2);
    // A successful grant makes the page read the grid again, which is why another commit follows
    // before record 4 is changed.
    Run(page, "erlauben", "Lesen");
    EXPECT_EQ(Letters(2), "r");
    AnotherConnectionCommits();
    SelectRows(page, 4, 4);
    Run(page, "erlauben", "Lesen");
    EXPECT_EQ(Letters(4), "r");
    EXPECT_EQ(boxes.seen, "");
    EXPECT_TRUE(ui.Get<QCheckBox>("neueErstellen")->isChecked());
    // The reading filter is still set and r was taken away above, so the box stays clear although
    // w remains.
    EXPECT_FALSE(ui.Get<QCheckBox>("neuenZuweisen")->isChecked());
}

// Parameterised tests run only when instantiated; this line runs the whole set for the engines.
KALVOR_INSTANTIATE_ENGINES(TableInfoDlgTest);

} // namespace
