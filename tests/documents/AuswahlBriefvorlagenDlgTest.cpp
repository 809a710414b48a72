// The template choice on both engines: the register follows the installation's folder "Vorlagen" and
// keeps what was typed about its templates; marked templates become one document each with a letter per
// addressee, opened for the user; "Ja" books the letter into the outgoing-mail book once it is written;
// and what the user sees when nothing is marked, a letter cannot be written or opened, or the
// letter-template database cannot be used.
#include "gui/FlexGrid.h"
#include "gui/QtText.h"
#include "kalvor/data/KundeninfoService.h"
#include "kalvor/documents/AuswahlBriefvorlagenDlg.h"
#include "kalvor/documents/DocumentCommands.h"
#include "kalvor/documents/SelBrief.h"
#include "kalvor/shell/Settings.h"
#include "kalvor/shell/WindowRegistry.h"
#include "platform/LinuxProcessLauncher.h"
#include "platform/RecordingProcessLauncher.h"
#include "platform/zip/ZipArchive.h"

#include "fixtures/CustomersFixture.h"
#include "fixtures/GuiTest.h"
#include "fixtures/LetterDatabase.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// The templates shipped with the program, found relative to a directory the build passes in. Tests
// copy from here and alter only the copies.
const fs::path kShipped = fs::path(KALVOR_SCHEMA_DIR) / ".." / "kalvor" / "res" / "Vorlagen";

// Gives each test an installation folder with two templates, a letter database and three
// addressees: two people who are customers and a company that is not. Programs that would be
// started are recorded instead.
class AuswahlBriefvorlagenDlgTest : public customerstest::CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be asked for here. Otherwise the inserts below would run without a prepared database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The static initialiser runs once per process, although SetUp runs before each test. The
        // comma expression merely supplies a value to store.
        static const bool registered = (RegisterDocumentParts(), true);
        (void)registered;
        letterstest::MakeLetterDatabase();
        install = fs::path(kvtest::TestFolder()) / "vorlagen-install";
        // Letters and altered templates of the previous test lie in this folder. Left there, they
        // would spoil the counts of written files.
        fs::remove_all(install);
        vorlagen = install / "Vorlagen";
        fs::create_directories(vorlagen);
        for (const char* file : {"Brief.odt", "Fax.odt"})
            fs::copy_file(kShipped / file, vorlagen / file);
        // A lock file of a document being edited, and a file of another kind.
        for (const char* file : {"~$Brief.odt", "Alt.doc"})
            std::ofstream(vorlagen / file) << "x";
        // The settings are global to the process, so TearDown has to reset this path.
        theSettings.Common.InstallDir = CString(install.string());

        // The helpers take SQL value lists, hence the quotes inside the strings. The ids they
        // return are used by the tests to name the expected rows.
        amsel = Adresse("'Amselweg 1', 'D', '52062', 'Aachen'");
        birke = Adresse("'Birkenweg 2', 'D', '53111', 'Bonn'");
        zoll = Adresse("'Zollstr. 3', 'D', '08056', 'Zwickau'");
        anna = Person("Anna", "Abel", amsel);
        // This name contains "&", "<" and ">", which XML must escape, and an umlaut. It shows
        // whether a name survives the way into the document.
        kunz = Person("Kai", "Kunz & <Söhne>", birke);
        zander = Insert("Firmen", "FId", "Firma1, id", "'Zander AG', " + std::to_string(zoll));
        Kunde({.person = anna, .kundennr = "K-1"});
        Kunde({.person = kunz, .kundennr = "K-2"});
    }
    void TearDown() override
    {
        theSettings.Common.InstallDir = CString();
        CustomersTest::TearDown();
    }

    // The letter command for the three addressees; steps run while the choice is shown.
    int Letter(const std::function<void(CAuswahlBriefvorlagenDlg*)>& steps)
    {
        // The steps are registered first, because RunDialog returns only when the dialog has
        // closed. They must therefore end by closing it, through "ok" or "abbrechen". The cast
        // relies on the class name given as the second argument.
        kvtest::WhenModal([&](QWidget* modal) { steps(static_cast<CAuswahlBriefvorlagenDlg*>(modal)); },
                          "CAuswahlBriefvorlagenDlg");
        // Each addressee is person, company and address, with 0 for the part that does not apply:
        // two people and then the company.
        return RunDialog(BriefauswahlRequest{nullptr, {{anna, 0, amsel}, {kunz, 0, birke}, {0, zander, zoll}}});
    }

    // Row 0 is the header, so the search starts at 1. A missing name is reported as a failure, but
    // 1 is returned so that the steps can go on and close the dialog.
    static long RowOf(CFlexGrid* grid, const QString& name)
    {
        for (long row = 1; row < grid->Rows(); ++row)
            if (ToQ(grid->TextMatrix(row, CAuswahlBriefvorlagenDlg::kDatName)) == name)
                return row;
        ADD_FAILURE() << "no row " << name.toStdString();
        return 1;
    }

    // Clicks with a real mouse event, so the grid's own handling runs. The grid counts its header
    // as row 0 and the model does not, hence row - 1. Scrolling comes first because the click
    // needs the cell's rectangle inside the viewport.
    static void ClickCell(CFlexGrid* grid, long row, long col)
    {
        const QModelIndex index = grid->model()->index(static_cast<int>(row - 1), static_cast<int>(col));
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }

    // Lists the rows as "name=description" in grid order; a template without a description gives
    // "Fax=".
    static QStringList Names(CAuswahlBriefvorlagenDlg* dlg)
    {
        QStringList names;
        for (long row = 1; row < dlg->Grid()->Rows(); ++row)
            names << ToQ(dlg->Grid()->TextMatrix(row, CAuswahlBriefvorlagenDlg::kDatName)) + "=" +
                         ToQ(dlg->Grid()->TextMatrix(row, CAuswahlBriefvorlagenDlg::kBeschreibung));
        return names;
    }

    // The file names of the letters written so far. The list is also empty when the folder does
    // not exist yet.
    QStringList Letters() const
    {
        return QDir(QString::fromStdString((install / "Dokumente" / "Briefe").string())).entryList(QDir::Files);
    }

    // One line per booked entry in the order of KdIn, with "|" after each value, so that whole
    // bookings compare as one text. A null value appears as "<NULL>".
    std::string Entries()
    {
        std::string text;
        for (const auto& row : raw.Query("SELECT KundenNr, pid, id, fid, wid, Stichwort FROM Kundeninfo ORDER BY KdIn")) {
            for (const std::string& value : row)
                text += value + "|";
            text += "\n";
        }
        return text;
    }

    static std::string N(int value) { return std::to_string(value); }

    fs::path install, vorlagen;
    int amsel = 0, birke = 0, zoll = 0, anna = 0, kunz = 0, zander = 0;
    // Declared before the scope that refers to it. Members are destroyed in reverse order, so the
    // scope ends while the recorder still exists.
    CRecordingProcessLauncher launcher;
    CProcessLauncherScope launcherScope{launcher};
};

TEST_P(AuswahlBriefvorlagenDlgTest, TheRegisterFollowsTheFolderAndKeepsWhatWasTyped)
{
    kvtest::RawConnection letters(letterstest::LetterDatabase());
    // A row of a file that is gone, and a row of a shipped template with its description.
    ASSERT_TRUE(letters.Exec("INSERT INTO Sys_BriefVorlagen (DatName, Path) VALUES ('Alt', '/nirgends')"));
    ASSERT_TRUE(letters.Exec("INSERT INTO Sys_BriefVorlagen (DatName, Path, Beschreibung) VALUES ('Brief', '" +
                             vorlagen.string() + "', 'Standardbrief')"));

    QStringList names;
    // Starts as true so that the check below fails if the steps never ran.
    bool deleteAtOnce = true;
    Letter([&](CAuswahlBriefvorlagenDlg* dlg) {
        // Read while the dialog is open. The row for "Alt" is already gone, and "Fax" has been
        // added from the folder without a description.
        names = Names(dlg);
        deleteAtOnce = kvtest::Child<QPushButton>(dlg, "loeschen")->isEnabled();
        // The description typed in "VORLAGEN" for the row clicked.
        ClickCell(dlg->Grid(), RowOf(dlg->Grid(), "Fax"), CAuswahlBriefvorlagenDlg::kDatName);
        // Registered before the click on "bearbeiten", because that click opens the inner dialog
        // and comes back only when it is closed.
        kvtest::WhenModal(
            [](QWidget* vorlage) {
                EXPECT_EQ(vorlage->windowTitle(), "VORLAGEN");
                EXPECT_EQ(kvtest::Ui(vorlage).Text("datName"), "Fax");
                kvtest::Ui(vorlage).Type("beschreibung", "Telefax an <Firmen>").Click("ok");
            },
            "CVorlagenDlg");
        kvtest::Ui(dlg).Click("bearbeiten");
        // Appends the second reading to the first, so one comparison covers both: two rows before
        // the edit and two after it.
        names << Names(dlg);
        kvtest::Ui(dlg).Click("abbrechen");
    });
    EXPECT_EQ(names, QStringList({"Brief=Standardbrief", "Fax=", "Brief=Standardbrief", "Fax=Telefax an <Firmen>"}));
    EXPECT_FALSE(deleteAtOnce) << "nothing clicked, nothing to delete";

    // Reopened: the descriptions stay. "Löschen" takes the row clicked, not the last one listed.
    Letter([&](CAuswahlBriefvorlagenDlg* dlg) {
        names = Names(dlg);
        ClickCell(dlg->Grid(), RowOf(dlg->Grid(), "Brief"), CAuswahlBriefvorlagenDlg::kBeschreibung);
        kvtest::Ui(dlg).Click("loeschen");
        names << Names(dlg);
        kvtest::Ui(dlg).Click("abbrechen");
    });
    // The first two names are the reopened list; the third is all that remains after the deletion.
    EXPECT_EQ(names, QStringList({"Brief=Standardbrief", "Fax=Telefax an <Firmen>", "Fax=Telefax an <Firmen>"}));
    EXPECT_EQ(letters.Scalar("SELECT COUNT(*) FROM Sys_BriefVorlagen"), "1");
    EXPECT_EQ(letters.Scalar("SELECT Path FROM Sys_BriefVorlagen"), vorlagen.string());
}

TEST_P(AuswahlBriefvorlagenDlgTest, ATemplateNameWithAFolderInItWritesNothing)
{
    kvtest::RawConnection letters(letterstest::LetterDatabase());
    // A register row whose name leads out of the template folder to a template that is there.
    fs::copy_file(kShipped / "Brief.odt", install / "x.odt");
    // From the template folder, "../x" leads to install/x.odt, which was copied there just above.
    // The file exists, so the row is not removed as stale and can be clicked.
    ASSERT_TRUE(letters.Exec("INSERT INTO Sys_BriefVorlagen (DatName, Path) VALUES ('../x', '" + vorlagen.string() +
                             "')"));
    kvtest::ShownBoxes boxes;
    Letter([&](CAuswahlBriefvorlagenDlg* dlg) {
        kvtest::WhenModal(
            [](QWidget* vorlage) {
                // Each name is refused for itself: a way up, the parent folder, a subfolder and an
                // empty name. The dialog stays open each time, so the loop can type the next one,
                // and "abbrechen" closes it at the end.
                for (const char* name : {"../y", "..", "a/b", ""}) {
                    kvtest::Ui(vorlage).Type("datName", name).Click("ok");
                    EXPECT_TRUE(vorlage->isVisible()) << name << ": refused names keep the dialog open";
                }
                kvtest::Ui(vorlage).Click("abbrechen");
            },
            "CVorlagenDlg");
        kvtest::Ui(dlg).Click("neu");
        ClickCell(dlg->Grid(), RowOf(dlg->Grid(), "../x"), CAuswahlBriefvorlagenDlg::kMark);
        kvtest::Ui(dlg).Click("ok");
        // The refused letter leaves the choice open, so it has to be closed here for Letter to
        // return.
        kvtest::Ui(dlg).Click("abbrechen");
    });
    const QString shown = QString::fromStdString(boxes.seen);
    // One box per refused name makes four. The part between the quotes may be empty, so the empty
    // name counts too.
    EXPECT_EQ(shown.count(QRegularExpression("dateinameBox: Der Dateiname \"[^\"]*\" ist kein einfacher")), 4)
        << boxes.seen;
    // A dot does not match a line break in this pattern, so "(.|\n)*" bridges the lines between
    // the template's name and the reason.
    EXPECT_EQ(shown.count(QRegularExpression("briefFehlerBox: [^\n]*\"../x\"(.|\n)*ist kein einfacher Dateiname")), 1)
        << boxes.seen;
    EXPECT_EQ(letters.Scalar("SELECT COUNT(*) FROM Sys_BriefVorlagen"), "3") << "Brief, Fax and the row found";
    // Letters are named after their template plus "_", so one made from "../x" would begin with
    // "x_". The whole installation folder is searched, as such a file would not have to lie among
    // the letters.
    for (const auto& file : fs::recursive_directory_iterator(install))
        EXPECT_NE(file.path().filename().string().rfind("x_", 0), 0u) << file.path();
    EXPECT_TRUE(launcher.Requests().empty());
}

TEST_P(AuswahlBriefvorlagenDlgTest, MarkedTemplatesWriteALetterPerAddresseeAndBookOneEntry)
{
    kvtest::RawConnection letters(letterstest::LetterDatabase());
    ASSERT_TRUE(letters.Exec("INSERT INTO Sys_BriefVorlagen (DatName, Path, Beschreibung) VALUES ('Brief', '" +
                             vorlagen.string() + "', 'Angebot')"));
    kvtest::ShownBoxes boxes;
    const int answer = Letter([&](CAuswahlBriefvorlagenDlg* dlg) {
        CFlexGrid* grid = dlg->Grid();
        // The mark goes on and off with each click into the first column.
        for (int click = 0; click < 3; ++click)
            ClickCell(grid, RowOf(grid, "Brief"), CAuswahlBriefvorlagenDlg::kMark);
        // Three clicks switch the mark on, off and on again, so an odd number leaves it set. "Fax"
        // was not clicked and stays unmarked.
        EXPECT_TRUE(grid->IsMarked(RowOf(grid, "Brief")));
        EXPECT_FALSE(grid->IsMarked(RowOf(grid, "Fax")));
        kvtest::Ui(dlg).Click("ok");
    });
    EXPECT_EQ(answer, QDialog::Accepted);
    EXPECT_EQ(boxes.seen, "");

    const QStringList written = Letters();
    ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString();
    EXPECT_TRUE(written[0].startsWith("Brief_")) << written[0].toStdString();
    const std::string path = (install / "Dokumente" / "Briefe" / written[0].toStdString()).string();
    std::vector<ZipEntry> entries;
    std::string error;
    // An .odt file is a ZIP archive whose text is in content.xml, so the letter is checked by
    // reading that entry.
    ASSERT_TRUE(ReadZipArchive(path, &entries, &error)) << error;
    std::string content;
    for (const ZipEntry& entry : entries)
        if (entry.name == "content.xml")
            content = entry.data;
    const std::size_t abel = content.find(" Anna Abel ");
    // The escaped form is expected because this is raw XML: "&" is stored as "&amp;" and "<" as
    // "&lt;", which a reader turns back into the typed name.
    const std::size_t kunzName = content.find(" Kai Kunz &amp; &lt;Söhne&gt; ");
    const std::size_t zanderName = content.find(">Zander AG<");
    EXPECT_NE(abel, std::string::npos) << content;
    EXPECT_NE(kunzName, std::string::npos) << "the name arrives as typed";
    EXPECT_NE(zanderName, std::string::npos);
    // Positions in the text stand for the order of the letters: Abel, Kunz, then the company.
    EXPECT_TRUE(abel < kunzName && kunzName < zanderName) << "the letters in the order of the addressees";

    // Three addressees but a single open request, since their letters share one document. Its last
    // argument is the path of the file written.
    ASSERT_EQ(launcher.Requests().size(), 1u);
    EXPECT_EQ(launcher.Requests()[0].kind, CRecordingProcessLauncher::Kind::Open);
    EXPECT_EQ(launcher.Requests()[0].args.back(), path);
    // An entry per addressee, under his customer number, with the chosen template's description as its
    // keyword; the company is no customer.
    EXPECT_EQ(Entries(), "K-1|" + N(anna) + "|" + N(amsel) + "|0|0|Angebot|\n" + //
                             "K-2|" + N(kunz) + "|" + N(birke) + "|0|0|Angebot|\n" + //
                             "<NULL>|0|" + N(zoll) + "|" + N(zander) + "|0|Angebot|\n");
    // Each customer's list of outgoing letters shows his.
    for (const auto& [number, nachname] :
         {std::pair<std::string, std::string>{"K-1", "Abel"}, {"K-2", "Kunz & <Söhne>"}}) {
        std::vector<SKundeninfoZeile> listed;
        // Reads the bookings back through the service that lists a customer's letters, so number
        // and name must fit together there as well. A result of 0 means success.
        ASSERT_EQ(CKundeninfoService().ListEntries(&number, &listed), 0);
        ASSERT_EQ(listed.size(), 1u) << number;
        EXPECT_EQ(listed[0].nachname, nachname);
    }
}

TEST_P(AuswahlBriefvorlagenDlgTest, WithoutAMarkOrWithNeinNothingIsBooked)
{
    kvtest::ShownBoxes boxes;
    bool stayedOpen = false;
    Letter([&](CAuswahlBriefvorlagenDlg* dlg) {
        kvtest::Ui(dlg).Click("ok");
        // Has to be read between the two clicks, because "abbrechen" closes the dialog.
        stayedOpen = dlg->isVisible();
        kvtest::Ui(dlg).Click("abbrechen");
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.seen, "keineVorlageBox: Bitte erst eine Vorlage auswählen\n");
    EXPECT_TRUE(Letters().isEmpty());

    Letter([&](CAuswahlBriefvorlagenDlg* dlg) {
        ClickCell(dlg->Grid(), RowOf(dlg->Grid(), "Fax"), CAuswahlBriefvorlagenDlg::kMark);
        ClickCell(dlg->Grid(), RowOf(dlg->Grid(), "Brief"), CAuswahlBriefvorlagenDlg::kMark);
        kvtest::Ui(dlg).Click("nein").Click("ok");
    });
    // Two marked templates give two files, each opened on its own. The three addressees do not
    // multiply the files.
    EXPECT_EQ(Letters().size(), 2) << "a document per marked template";
    EXPECT_EQ(launcher.Requests().size(), 2u);
    // Covers both runs: the first was cancelled, and in the second "nein" switched the booking off
    // although letters were written.
    EXPECT_EQ(Entries(), "");
}

TEST_P(AuswahlBriefvorlagenDlgTest, AClickAnywhereOnATemplatesRowChoosesIt)
{
    kvtest::ShownBoxes boxes;
    Letter([&](CAuswahlBriefvorlagenDlg* dlg) {
        CFlexGrid* grid = dlg->Grid();
        ClickCell(grid, RowOf(grid, "Fax"), CAuswahlBriefvorlagenDlg::kDatName);
        ClickCell(grid, RowOf(grid, "Brief"), CAuswahlBriefvorlagenDlg::kBeschreibung);
        // A second click on the name, as before "Bearbeiten", does not take the choice back.
        ClickCell(grid, RowOf(grid, "Fax"), CAuswahlBriefvorlagenDlg::kDatName);
        // Clicks outside the mark column only set the mark. "Fax" was clicked twice on its name
        // and is still chosen, whereas a second click into the first column would have cleared it.
        EXPECT_TRUE(grid->IsMarked(RowOf(grid, "Fax")));
        EXPECT_TRUE(grid->IsMarked(RowOf(grid, "Brief")));
        kvtest::Ui(dlg).Click("nein").Click("ok");
    });
    EXPECT_EQ(boxes.seen, "");
    EXPECT_EQ(Letters().size(), 2) << "a document per chosen template";
}

TEST_P(AuswahlBriefvorlagenDlgTest, ALetterNotWrittenOrNotOpenedIsNamedWithItsPath)
{
    // Listed while the file is there, broken when the letter is written.
    std::ofstream(vorlagen / "Fax.odt", std::ios::trunc) << "kein Dokument";
    kvtest::ShownBoxes boxes;
    bool stayedOpen = false;
    Letter([&](CAuswahlBriefvorlagenDlg* dlg) {
        ClickCell(dlg->Grid(), RowOf(dlg->Grid(), "Fax"), CAuswahlBriefvorlagenDlg::kMark);
        kvtest::Ui(dlg).Click("ok");
        stayedOpen = dlg->isVisible();
        kvtest::Ui(dlg).Click("abbrechen");
    });
    EXPECT_TRUE(stayedOpen);
    // The expected text stops at "/Fax_" because the rest of the file name is not known to the
    // test.
    EXPECT_NE(boxes.seen.find("briefFehlerBox: Der Brief aus der Vorlage \"Fax\" konnte nicht geschrieben werden: " +
                              (install / "Dokumente" / "Briefe").string() + "/Fax_"),
              std::string::npos)
        << boxes.seen;
    // The box also names the template that could not be read, not just the letter that was to be
    // written.
    EXPECT_NE(boxes.seen.find((vorlagen / "Fax.odt").string()), std::string::npos) << boxes.seen;
    EXPECT_EQ(Entries(), "") << "no letter, no entry";

    // The desktop has no program for the letter: the real opener says so, and the box names the letter
    // once.
    boxes.seen.clear();
    const std::filesystem::path bin = install / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 3\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string, because the pointer from getenv may no longer be valid after setenv.
    // The copy is needed to restore PATH afterwards.
    const std::string searchPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + searchPath).c_str(), 1);
    {
        // The real launcher takes the recorder's place only within this block, while the changed
        // PATH is in force.
        CLinuxProcessLauncher real;
        CProcessLauncherScope scope(real);
        Letter([&](CAuswahlBriefvorlagenDlg* dlg) {
            ClickCell(dlg->Grid(), RowOf(dlg->Grid(), "Brief"), CAuswahlBriefvorlagenDlg::kMark);
            // No "abbrechen" follows: a letter that was written closes the choice, even if opening
            // it fails.
            kvtest::Ui(dlg).Click("ok");
        });
    }
    setenv("PATH", searchPath.c_str(), 1);
    // Only the second run wrote a file; the broken "Fax" left none behind.
    ASSERT_EQ(Letters().size(), 1);
    const std::string path = (install / "Dokumente" / "Briefe" / Letters()[0].toStdString()).string();
    EXPECT_EQ(boxes.seen, "briefFehlerBox: Der Brief wurde geschrieben, aber nicht geöffnet.\n" + path +
                              " kann nicht geöffnet werden: Es ist kein Programm eingerichtet, das sie öffnen kann.\n");
    // No description was typed for "Brief" in this test, so the keyword is null. The failed
    // opening does not prevent the booking.
    EXPECT_EQ(Entries(), "K-1|" + N(anna) + "|" + N(amsel) + "|0|0|<NULL>|\n" + //
                             "K-2|" + N(kunz) + "|" + N(birke) + "|0|0|<NULL>|\n" + //
                             "<NULL>|0|" + N(zoll) + "|" + N(zander) + "|0|<NULL>|\n")
        << "the letter was written";
}

TEST_P(AuswahlBriefvorlagenDlgTest, AResubmissionsLetterIsBookedFromItsRow)
{
    // The row names Kunz, the company and customer number K-17, which belongs to neither of the
    // two customers of the set-up. Each value in the booked entry can thus be traced to its
    // source.
    const int wdId = Insert("Wiedervorlagen", "WdId", "KdId, pid, Fid, StWort, Notiz",
                            "'K-17', " + N(kunz) + ", " + N(zander) + ", 'Rückruf', 'Angebot senden'");
    CSelBrief selBrief;
    selBrief.ClearSelection();
    // The selection is Anna while the resubmission names Kunz. The entry checked below carries
    // Kunz, so the resubmission's row decides, not the selection.
    selBrief.pid = anna;
    ASSERT_EQ(selBrief.FillRecord(), 0);

    CAuswahlBriefvorlagenDlg dlg;
    // Both ids are set before DoModal: one names the resubmission to book from, the other the
    // address, which the inserted row does not contain.
    dlg.m_nWdId = wdId;
    dlg.m_nId = birke;
    kvtest::WhenModal(
        [&](QWidget*) {
            ClickCell(dlg.Grid(), RowOf(dlg.Grid(), "Brief"), CAuswahlBriefvorlagenDlg::kMark);
            kvtest::Ui(&dlg).Click("ok");
        },
        "CAuswahlBriefvorlagenDlg");
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    // The resubmission's customer number, person, company, keyword and note, the dialog's address.
    EXPECT_EQ(raw.Query("SELECT KundenNr, pid, id, fid, wid, Stichwort, Bemerkung FROM Kundeninfo"),
              (std::vector<std::vector<std::string>>{
                  {"K-17", N(kunz), N(birke), N(zander), N(wdId), "Rückruf", "Angebot senden"}}));
}

TEST_P(AuswahlBriefvorlagenDlgTest, AnUnusableLetterDatabaseShowsTheReadFailure)
{
    // Replaces the letter database made in SetUp with one the register cannot be read from.
    letterstest::MakeLetterDatabase(false);
    CAuswahlBriefvorlagenDlg dlg;
    QStringList names;
    // Created after the dialog, so the message it records appeared while the dialog was being
    // shown, not while it was constructed.
    kvtest::ShownBoxes boxes;
    kvtest::WhenModal(
        [&](QWidget*) {
            names = Names(&dlg);
            // The dialog still opens with an empty list and has to be closed here, or DoModal
            // would not return.
            dlg.reject();
        },
        "CAuswahlBriefvorlagenDlg");
    dlg.DoModal();
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(boxes.seen, "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: "
                          "Sys_BriefVorlagen\n");
}

// TEST_P only defines the tests; this line makes them run, once for each engine.
KALVOR_INSTANTIATE_ENGINES(AuswahlBriefvorlagenDlgTest);

} // namespace
