// The customer's document folder as a tree: the order of its entries, adding files with the question
// before overwriting, folders made beside a selected file, deletes that never reach outside the folder,
// open and print through the process launcher with the path as one argument, and the scan program
// whose end refills the tree. The window reads no database.
#include "gui/DocumentPrint.h"
#include "kalvor/documents/OrdnerTreeCtrl.h"
#include "kalvor/documents/OrdnernameDlg.h"
#include "kalvor/documents/VertragsverwaltungDlg.h"
#include "kalvor/shell/Settings.h"
#include "platform/DocumentFolder.h"
#include "platform/LinuxProcessLauncher.h"
#include "platform/RecordingProcessLauncher.h"

#include "fixtures/GuiTest.h"
#include "fixtures/OfficeAccounts.h"
#include "fixtures/PdfText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Records every message box ("name: text") and answers it with the next scripted button, else with
// its OK button (or by rejecting it).
class Boxes : public QObject {
public:
    // Installed on the application, the filter sees the events of all its objects, so boxes are
    // caught wherever they are opened while this object lives.
    Boxes() { qApp->installEventFilter(this); }
    ~Boxes() override { qApp->removeEventFilter(this); }

    std::vector<std::string> seen;
    std::vector<std::string> reasons; // the informative text of each box seen
    // Used up from the front, one per box. An answer left over would go to the next box, so the
    // tests assign the whole queue anew before a step that asks.
    std::deque<QMessageBox::StandardButton> answers;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        // Spontaneous show events come from the window system, for instance when a window is
        // restored; counting them would record a box twice and use up an answer meant for the next
        // one.
        if (box && event->type() == QEvent::Show && !event->spontaneous()) {
            seen.push_back(box->objectName().toStdString() + ": " + box->text().toStdString());
            reasons.push_back(box->informativeText().toStdString());
            QMessageBox::StandardButton answer = QMessageBox::Ok;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            // The answer is queued because the box is still in the middle of being shown; it is
            // clicked once the event loop runs again. With the box as context object, the call is
            // dropped if the box is destroyed first.
            QMetaObject::invokeMethod(
                box,
                [box, answer] {
                    // A scripted button the box doesn't have gives null here, and the box is
                    // rejected so that the test doesn't hang in its modal loop.
                    if (QAbstractButton* button = box->button(answer))
                        button->click();
                    else
                        box->reject();
                },
                Qt::QueuedConnection);
        }
        // The event is only watched, not swallowed: the box goes on to be shown as usual.
        return false;
    }
};

// The window with the files a test chooses in place of the file choice.
class CChoosingDlg : public CVertragsverwaltungDlg {
public:
    QStringList chosen;

protected:
    // Handing the list out empties it, so a later click without a new choice gets no files instead
    // of adding the old ones again.
    QStringList ChooseFiles() override { return std::exchange(chosen, {}); }
};

// Each test works on real files below a root of its own: "start" is the customer's folder the
// dialog shows, "outside" a place beyond it that links lead to and that must stay untouched.
class VertragsverwaltungDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("KALVOR_TEST_TMP");
        // The process number keeps test programs running side by side apart. The temporary path
        // behind c_str() lives until the end of this statement, long enough for the copy into
        // fs::path.
        root = fs::path(base && *base ? base : fs::temp_directory_path().c_str()) /
               ("vertragsverwaltung-" + std::to_string(::getpid()));
        // An earlier run that broke off may have left a folder with the same process number.
        fs::remove_all(root);
        start = root / "Dokumente" / "Meier_Hans_100";
        outside = root / "aussen";
        fs::create_directories(start);
        fs::create_directories(outside);
        // The settings are global to the process; the scan test changes them, and TearDown puts
        // them back for the tests that follow.
        savedScan = theSettings.Scan;
    }
    void TearDown() override
    {
        theSettings.Scan = savedScan;
        fs::remove_all(root);
    }

    static void Write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        // The stream is a temporary and closes at the end of the statement, so the content is
        // written out when Write returns. An existing file is replaced.
        std::ofstream(path) << text;
    }
    // A file that can't be opened reads as an empty string, so comparing with a non-empty text
    // also proves that the file is there.
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs the dialog on folder and does the steps while it is shown; then closes it with OK.
    void Run(const std::function<void(CChoosingDlg&)>& steps, const fs::path& folder = {})
    {
        CChoosingDlg dlg;
        // Set before DoModal, so that the dialog finds its folder when it starts; without an
        // argument it is the customer's folder from SetUp.
        dlg.m_strStartordner = CString((folder.empty() ? start : folder).c_str());
        kvtest::WhenModal(
            [&](QWidget*) {
                // A failed ASSERT inside the steps leaves only their lambda, so accept still runs
                // and the modal loop ends.
                steps(dlg);
                dlg.accept();
            },
            "CVertragsverwaltungDlg");
        dlg.DoModal();
    }

    static COrdnerTreeCtrl* Tree(QWidget* dlg) { return kvtest::Child<COrdnerTreeCtrl>(dlg, "ordnerTree"); }

    // The tree's items, each on a line of its own, indented by two blanks per level.
    static std::vector<std::string> Lines(QTreeWidget* tree)
    {
        std::vector<std::string> lines;
        // A std::function rather than a plain lambda, since the walk has to call itself by name.
        // The children of the invisible root have depth 0: "alpha" with "inner.txt" in it gives
        // "alpha" and "  inner.txt".
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            for (int i = 0; i < item->childCount(); ++i) {
                lines.push_back(std::string(2 * depth, ' ') + item->child(i)->text(0).toStdString());
                walk(item->child(i), depth + 1);
            }
        };
        walk(tree->invisibleRootItem(), 0);
        return lines;
    }

    // Selects the item with the path of names ("alpha/inner.txt"); fails when there is none.
    static void Select(QTreeWidget* tree, const std::string& names)
    {
        QTreeWidgetItem* item = tree->invisibleRootItem();
        std::stringstream parts(names);
        std::string name;
        // Goes down one level per name and takes the first child with exactly that text. For
        // "alpha/inner.txt" it looks for "alpha" at the top, then for "inner.txt" among its
        // children.
        while (std::getline(parts, name, '/')) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < item->childCount() && !next; ++i)
                if (item->child(i)->text(0).toStdString() == name)
                    next = item->child(i);
            // This ends only Select, not the test that called it: the selection stays as it was
            // and the test goes on, already marked as failed.
            ASSERT_NE(next, nullptr) << names;
            item = next;
        }
        tree->setCurrentItem(item);
    }

    static bool Enabled(QWidget* dlg, const char* name) { return kvtest::Child<QWidget>(dlg, name)->isEnabled(); }

    // Chooses file and clicks "Hinzufügen".
    static void Add(CChoosingDlg* dlg, const fs::path& file)
    {
        // The choice has to be in place before the click, because ChooseFiles takes it while the
        // click is handled.
        dlg->chosen = {QString::fromStdString(file.string())};
        kvtest::Ui(dlg).Click("hinzufuegen");
    }

    fs::path root;
    fs::path start;
    fs::path outside;
    CProgramSettings::ScanSection savedScan;
};

TEST_F(VertragsverwaltungDlgTest, ShowsFoldersFirstInByteOrderAndLinksWithoutTheirContent)
{
    // The names tell byte order from alphabetical order: "Z" (0x5A) comes before "a" (0x61), and
    // "B.PDF" before "a" and "b.txt". Sorting without regard to case would put "alpha" before
    // "Zeta".
    Write(start / "b.txt", "b");
    Write(start / "B.PDF", "B");
    Write(start / "a", "ohne Endung");
    Write(start / "alpha" / "inner.txt", "i");
    fs::create_directory(start / "Zeta");
    Write(outside / "geheim.txt", "g");
    // A link to a folder is expected among the files and without children, so "geheim.txt" must
    // not turn up in the lines.
    fs::create_directory_symlink(outside, start / "link-aussen");

    Run([](CChoosingDlg& dlg) {
        COrdnerTreeCtrl* tree = Tree(&dlg);
        EXPECT_EQ(Lines(tree), (std::vector<std::string>{"Zeta", "alpha", "  inner.txt", "B.PDF", "a", "b.txt",
                                                          "link-aussen"}));
        EXPECT_TRUE(tree->isEnabled());
        EXPECT_FALSE(Enabled(&dlg, "oeffnen"));
        EXPECT_FALSE(Enabled(&dlg, "loeschen"));

        struct Case {
            const char* item;
            const char* kind;
            bool isFile;
        };
        // The kind is the ending in lower case, so "B.PDF" gives "pdf"; it is empty for a file
        // without an ending, and for a folder it is the name in angle brackets. A folder can be
        // deleted but neither opened nor printed.
        for (const Case& c : {Case{"B.PDF", "pdf", true}, Case{"a", "", true}, Case{"alpha", "<alpha>", false},
                              Case{"alpha/inner.txt", "txt", true}}) {
            Select(tree, c.item);
            QString kind;
            EXPECT_TRUE(tree->GetSelectedKind(kind));
            EXPECT_EQ(kind.toStdString(), c.kind) << c.item;
            EXPECT_TRUE(Enabled(&dlg, "loeschen")) << c.item;
            EXPECT_EQ(Enabled(&dlg, "oeffnen"), c.isFile) << c.item;
            EXPECT_EQ(Enabled(&dlg, "drucken"), c.isFile) << c.item;
        }
        QString folder;
        // The last case left "alpha/inner.txt" selected; for a file, the folder path is that of
        // the folder it lies in.
        tree->GetSelectedFolderPath(folder);
        EXPECT_EQ(fs::path(folder.toStdString()), fs::path(dlg.m_strStartordner.Str()) / "alpha");
    });

    // A customer without documents yet: his folder is made; without the documents folder above it the
    // tree says that there is nothing.
    const fs::path fresh = root / "Dokumente" / "Neu_Kunde_101";
    Run([](CChoosingDlg& dlg) { EXPECT_TRUE(Lines(Tree(&dlg)).empty()); }, fresh);
    EXPECT_TRUE(fs::is_directory(fresh));
    // Here the parent is missing too. Only the customer's own folder may be made, so the check
    // after the run looks at the parent.
    const fs::path lost = root / "fehlt" / "Kunde_102";
    Run(
        [](CChoosingDlg& dlg) {
            EXPECT_EQ(Lines(Tree(&dlg)), std::vector<std::string>{"Quellordner nicht gefunden!"});
            EXPECT_FALSE(Tree(&dlg)->isEnabled());
        },
        lost);
    // Making the whole path would hide a documents folder that isn't there behind a new, empty
    // one.
    EXPECT_FALSE(fs::exists(lost.parent_path()));
}

// As root with a clerk of the office: the clerk puts a link in place of a customer's folder, leading to a
// folder only root may enter. The window shows nothing of what lies there, names the link, and adds, scans
// and makes nothing through it.
TEST_F(VertragsverwaltungDlgTest, AClerksLinkInPlaceOfTheCustomersFolderIsNamedAndNeverEntered)
{
    kvtest::OfficeAccounts office;
    if (!office.Ready())
        GTEST_SKIP() << office.Reason();
    // The folders lie below office.reachable instead of the fixture's root, as the clerk's account
    // has to get at them.
    const fs::path documents = office.reachable / "Dokumente";
    const fs::path secret = office.reachable / "nur-root";
    Write(secret / "geheim.txt", "g");
    fs::permissions(secret, fs::perms(0700));
    ASSERT_EQ(::mkdir(documents.c_str(), 0700), 0);
    ASSERT_EQ(::chown(documents.c_str(), 0, office.gid), 0);
    // Owner and group may read, write and enter, which lets the clerk put an entry here; the
    // leading 2 passes the folder's group on to new entries.
    ASSERT_EQ(::chmod(documents.c_str(), 02770), 0);
    const fs::path customer = documents / "Meier_Hans_100";
    // The link is made under the clerk's account, so that it belongs to the clerk. The result of
    // symlink comes back as text, and "0" means that it worked.
    ASSERT_EQ(office.RunAs(office.clerk, [&] { return std::to_string(::symlink(secret.c_str(), customer.c_str())); }),
              "0");

    Run(
        [&](CChoosingDlg& dlg) {
            // The refusal is the tree's only line: neither "geheim.txt" nor an empty folder is
            // shown.
            EXPECT_EQ(Lines(Tree(&dlg)), std::vector<std::string>{LinkRefusalText(customer)});
            EXPECT_FALSE(Tree(&dlg)->isEnabled());
            for (const char* button : {"hinzufuegen", "scannen", "ordnerErstellen"})
                EXPECT_FALSE(Enabled(&dlg, button)) << button;
        },
        customer);
    // A file or folder made through the link would raise the count above 1.
    EXPECT_EQ(std::distance(fs::directory_iterator(secret), fs::directory_iterator()), 1) << "only geheim.txt";
}

TEST_F(VertragsverwaltungDlgTest, AddingAFileThatIsThereAsksBeforeOverwriting)
{
    Write(start / "brief.txt", "alt");
    Write(start / "alpha" / "inner.txt", "i");
    Write(outside / "brief.txt", "neu");
    Write(outside / "scan.pdf", "pdf");
    Write(outside / "ziel.txt", "bleibt");
    // The link lies in the customer's folder but its target doesn't: writing through it would
    // change a file outside.
    fs::create_symlink(outside / "ziel.txt", start / "verweis.txt");
    Write(root / "quelle" / "verweis.txt", "kopie");

    Boxes boxes;
    Run([&](CChoosingDlg& dlg) {
        const std::string question = "dateiVorhandenBox: Die Datei 'brief.txt' ist bereits vorhanden. Datei überschreiben?";
        // One answer for two boxes: "No" goes to the question, and the message that follows finds
        // the queue empty and gets its OK.
        boxes.answers = {QMessageBox::No};
        Add(&dlg, outside / "brief.txt");
        EXPECT_EQ(boxes.seen, (std::vector<std::string>{
                                  question, "nichtHinzugefuegtBox: Die Datei 'brief.txt' konnte nicht hinzugefügt werden."}));
        EXPECT_EQ(Read(start / "brief.txt"), "alt");

        boxes.seen.clear();
        boxes.answers = {QMessageBox::Yes};
        Add(&dlg, outside / "brief.txt");
        EXPECT_EQ(boxes.seen, std::vector<std::string>{question});
        EXPECT_EQ(Read(start / "brief.txt"), "neu");

        // Beside the selected file, in its folder.
        boxes.seen.clear();
        // The new file goes to "alpha", where there is no "scan.pdf" yet, so no question is asked.
        // The lines then show that the tree was filled again.
        Select(Tree(&dlg), "alpha/inner.txt");
        Add(&dlg, outside / "scan.pdf");
        EXPECT_TRUE(boxes.seen.empty());
        EXPECT_EQ(Read(start / "alpha" / "scan.pdf"), "pdf");
        EXPECT_EQ(Lines(Tree(&dlg)), (std::vector<std::string>{"alpha", "  inner.txt", "  scan.pdf", "brief.txt",
                                                                "verweis.txt"}));

        // A link in the file's place is replaced; what it points to stays as it was.
        boxes.answers = {QMessageBox::Yes};
        // Nothing is selected anew after the last add, and this file is expected in the start
        // folder, not in "alpha".
        Add(&dlg, root / "quelle" / "verweis.txt");
        // All three checks are needed: reading "verweis.txt" would give "kopie" even if the copy
        // had gone through the link, but then it would still be a link and "ziel.txt" would have
        // changed.
        EXPECT_FALSE(fs::is_symlink(start / "verweis.txt"));
        EXPECT_EQ(Read(start / "verweis.txt"), "kopie");
        EXPECT_EQ(Read(outside / "ziel.txt"), "bleibt");
    });
}

TEST_F(VertragsverwaltungDlgTest, ANewFolderIsOneNameBesideTheSelectedFile)
{
    Write(start / "alpha" / "inner.txt", "i");
    Boxes boxes;
    Run([&](CChoosingDlg& dlg) {
        COrdnerTreeCtrl* tree = Tree(&dlg);
        Select(tree, "alpha/inner.txt");
        // Registered before the click, which opens the dialog for the name and comes back only
        // after it is closed.
        kvtest::WhenModal(
            [](QWidget* modal) {
                EXPECT_EQ(kvtest::Ui(modal).Text("ordnername"), "Hier den Ordnernamen eingeben...");
                kvtest::Ui(modal).Type("ordnername", QStringLiteral("Verträge 2026")).Click("ok");
            },
            "COrdnernameDlg");
        kvtest::Ui(&dlg).Click("ordnerErstellen");
        EXPECT_TRUE(boxes.seen.empty());
        EXPECT_TRUE(fs::is_directory(start / "alpha" / "Verträge 2026"));
        EXPECT_EQ(Lines(tree), (std::vector<std::string>{"alpha", "  Verträge 2026", "  inner.txt"}));

        // Nothing that leaves the folder or names more than one folder.
        tree->clearSelection();
        // Seen from the start folder, "../aussen2" would be "Dokumente/aussen2", and "a/b" two
        // folders at once. The list also has a control character and the empty name.
        for (const char* name : {"..", ".", "../aussen2", "a/b", "x\ty", ""}) {
            EXPECT_FALSE(tree->CreateFolder(QString::fromUtf8(name))) << name;
        }
        // The same refusal by way of the dialog, where it has to reach the user as a message.
        kvtest::WhenModal([](QWidget* modal) { kvtest::Ui(modal).Type("ordnername", "..").Click("ok"); },
                          "COrdnernameDlg");
        kvtest::Ui(&dlg).Click("ordnerErstellen");
        EXPECT_EQ(boxes.seen, std::vector<std::string>{"ordnerFehlerBox: Der Ordner konnte nicht erstellt werden."});
    });
    std::vector<std::string> made;
    // The whole root is listed, not just the customer's folder, so a folder made in a wrong place
    // below it would show up too.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        made.push_back(fs::relative(entry.path(), root).string());
    // A directory iterator gives no fixed order. Sorted by bytes, "Verträge 2026" comes before
    // "inner.txt".
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"Dokumente", "Dokumente/Meier_Hans_100", "Dokumente/Meier_Hans_100/alpha",
                                              "Dokumente/Meier_Hans_100/alpha/Verträge 2026",
                                              "Dokumente/Meier_Hans_100/alpha/inner.txt", "aussen"}));
}

TEST_F(VertragsverwaltungDlgTest, DeletingRemovesAFolderWithItsContentButNeverWhatALinkPointsTo)
{
    Write(start / "alpha" / "beta" / "tief.txt", "t");
    Write(start / "alpha" / "oben.txt", "o");
    Write(start / "teil" / "eins.txt", "1");
    Write(start / "teil" / "zwei.txt", "2");
    Write(start / "bleibt.txt", "b");
    Write(outside / "geheim" / "wichtig.txt", "w");
    // Two links to the same folder: this one is met while "alpha" is being deleted with its
    // content, the other is itself the selected item.
    fs::create_directory_symlink(outside / "geheim", start / "alpha" / "verweis");
    fs::create_directory_symlink(outside / "geheim", start / "link");

    Boxes boxes;
    Run([&](CChoosingDlg& dlg) {
        COrdnerTreeCtrl* tree = Tree(&dlg);
        const std::string question =
            "loeschenBox: Wollen Sie das ausgewählte Element wirklich von Ihrer Festplatte löschen?";
        Select(tree, "bleibt.txt");
        boxes.answers = {QMessageBox::No};
        kvtest::Ui(&dlg).Click("loeschen");
        EXPECT_EQ(boxes.seen, std::vector<std::string>{question});
        EXPECT_TRUE(fs::exists(start / "bleibt.txt"));

        for (const char* item : {"alpha", "link"}) {
            Select(tree, item);
            boxes.answers = {QMessageBox::Yes};
            kvtest::Ui(&dlg).Click("loeschen");
            // symlink_status looks at the link itself; fs::exists on the plain path would follow
            // it and also report a link with a missing target as gone.
            EXPECT_FALSE(fs::exists(fs::symlink_status(start / item))) << item;
        }
        EXPECT_EQ(Read(outside / "geheim" / "wichtig.txt"), "w");
        // The deleted item was the selected one, and no other takes its place, so a second click
        // can't delete a neighbour.
        EXPECT_FALSE(Enabled(&dlg, "loeschen"));

        // A file that cannot be removed ends the delete: the folder stays, the tree shows what is left.
        tree->SetRemover([](const fs::path& path) {
            if (path.filename() == "zwei.txt")
                return false;
            std::error_code error;
            return fs::remove(path, error);
        });
        Select(tree, "teil");
        boxes.seen.clear();
        boxes.answers = {QMessageBox::Yes};
        kvtest::Ui(&dlg).Click("loeschen");
        // An ASSERT, since the next line reads the second entry.
        ASSERT_EQ(boxes.seen.size(), 2u);
        EXPECT_EQ(boxes.seen[1], "loeschFehlerBox: Das gewählte Element konnte nicht gelöscht werden.");
        EXPECT_TRUE(fs::exists(start / "teil" / "zwei.txt"));
        std::vector<std::string> expected = {"teil"};
        // Whether "eins.txt" was removed before the failure depends on the order in which the
        // folder was read, so the expected lines follow what is on the disk.
        if (fs::exists(start / "teil" / "eins.txt"))
            expected.push_back("  eins.txt");
        expected.push_back("  zwei.txt");
        expected.push_back("bleibt.txt");
        EXPECT_EQ(Lines(tree), expected);
    });
}

TEST_F(VertragsverwaltungDlgTest, OpenAndPrintHandTheFileOverAsOneArgument)
{
    // Blanks, quotes, a semicolon and a dash: a command line put together as text would be split
    // or misread at these places.
    const std::string name = "Brief an \"Müller\"; -x.pdf";
    Write(start / name, "%PDF");
    Write(outside / "geheim.pdf", "%PDF");
    fs::create_symlink(outside / "geheim.pdf", start / "verweis.pdf");
    const std::string path = (start / name).string();

    // Requests are recorded instead of run, so no viewer starts and nothing reaches a real
    // printer.
    CRecordingProcessLauncher launcher;
    CProcessLauncherScope scope(launcher);
    CPrinterRedirect printer(QString::fromStdString((root / "drucker.pdf").string()));
    Boxes boxes;
    Run([&](CChoosingDlg& dlg) {
        COrdnerTreeCtrl* tree = Tree(&dlg);
        Select(tree, name);
        kvtest::Ui(&dlg).Click("oeffnen").Click("drucken");
        // The first print went through. This scripted result makes the next one end with exit code
        // 1, which has to lead to a message.
        launcher.Script({RunResult::Exited, 1, "lp: Kein Standardziel."});
        kvtest::Ui(&dlg).Click("drucken");
        // A link that leads out of the folder is neither opened nor printed.
        Select(tree, "verweis.pdf");
        kvtest::Ui(&dlg).Click("oeffnen").Click("drucken");
    });

    using Kind = CRecordingProcessLauncher::Kind;
    const auto& requests = launcher.Requests();
    // One open and two prints of the first file; the link must add none. The count is asserted
    // because the entries are then read by index.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].kind, Kind::Open);
    EXPECT_EQ(requests[0].args, std::vector<std::string>{path});
    EXPECT_EQ(requests[1].kind, Kind::Print);
    EXPECT_EQ(requests[1].program, "lp");
    // "--" ends the options of lp, so what follows is taken as a file name whatever it begins
    // with.
    EXPECT_EQ(requests[1].args, (std::vector<std::string>{"--", path}));
    // The first message belongs to the print that failed, the other two to opening and printing
    // the link.
    EXPECT_EQ(boxes.seen, (std::vector<std::string>{"nichtGedrucktBox: Das Dokument konnte nicht gedruckt werden!",
                                                    "nichtGeoeffnetBox: Das Dokument konnte nicht geöffnet werden!",
                                                    "nichtGedrucktBox: Das Dokument konnte nicht gedruckt werden!"}));
}

// An RTF file (a report the program wrote into the folder) is laid out and printed as a document, never
// handed to the print system as text; an office document is refused with the reason, and without a
// printer the box says that none is set up, whatever the file.
TEST_F(VertragsverwaltungDlgTest, PrintingLaysOutRtfAndRefusesOfficeDocuments)
{
    KVTEST_REQUIRE_PDFTOTEXT();
    Write(start / "Kundenblatt_4711.rtf", "{\\rtf1\\ansi {\\b Kundenblatt} Hans Meier\\par}");
    Write(start / "brief.odt", std::string("PK\x03\x04", 4) + "mimetypeapplication/vnd.oasis.opendocument.text");
    Write(start / "vertrag.pdf", "%PDF-1.4\n");
    const QString pdf = QString::fromStdString((root / "gedruckt.pdf").string());

    CRecordingProcessLauncher launcher;
    CProcessLauncherScope scope(launcher);
    Boxes boxes;
    Run([&](CChoosingDlg& dlg) {
        {
            // The redirect has a block of its own, so that it has ended before the one without a
            // printer begins.
            CPrinterRedirect printer(pdf);
            for (const char* name : {"Kundenblatt_4711.rtf", "brief.odt"}) {
                Select(Tree(&dlg), name);
                kvtest::Ui(&dlg).Click("drucken");
            }
        }
        // The braces matter: with parentheses this line would declare a function, and there would
        // be no redirect.
        CPrinterRedirect none{QString()};
        for (const char* name : {"Kundenblatt_4711.rtf", "vertrag.pdf"}) {
            Select(Tree(&dlg), name);
            kvtest::Ui(&dlg).Click("drucken");
        }
    });

    EXPECT_TRUE(launcher.Requests().empty()) << "nothing goes to the print system as it is";
    const QString printed = kvtest::PdfText(pdf);
    // The words stand together without the bold group's braces and control words, so the RTF was
    // interpreted; "rtf1" on the page would mean that its source was printed.
    EXPECT_TRUE(printed.contains("Kundenblatt Hans Meier")) << printed.toStdString();
    EXPECT_FALSE(printed.contains("rtf1")) << printed.toStdString();
    const std::string refused = "nichtGedrucktBox: Das Dokument konnte nicht gedruckt werden!";
    EXPECT_EQ(boxes.seen, (std::vector<std::string>{refused, refused, refused}));
    ASSERT_EQ(boxes.reasons.size(), 3u);
    // With a printer, the RTF file prints and only "brief.odt" is refused, so its reason comes
    // first. The other two are the RTF and the PDF file without a printer.
    EXPECT_NE(boxes.reasons[0].find("Öffnen..."), std::string::npos) << boxes.reasons[0];
    EXPECT_EQ(boxes.reasons[1], "Es ist kein Standarddrucker eingerichtet.");
    EXPECT_EQ(boxes.reasons[2], "Es ist kein Standarddrucker eingerichtet.");
}

TEST_F(VertragsverwaltungDlgTest, OpeningRefusesProgramsAndDesktopEntriesAndPassesDocumentsOn)
{
    // The literal is in two pieces because "E" is a hexadecimal digit and would otherwise be read
    // as part of the escape before it. The file has no ending, so only its content can give it
    // away.
    Write(start / "rechnung", std::string("\x7F" "ELF\x02\x01\x01", 7));
    // This one is plain text and is told by its ending, as the second reason below says.
    Write(start / "Angebot.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c 'rm -rf ~'\n");
    Write(start / "vertrag.pdf", "%PDF-1.4\n");
    Write(start / "brief.odt", std::string("PK\x03\x04", 4));
    // Files of a mounted office share often carry the executable bit: a PDF stays a document.
    fs::permissions(start / "vertrag.pdf", fs::perms::owner_exec, fs::perm_options::add);

    CRecordingProcessLauncher launcher;
    CProcessLauncherScope scope(launcher);
    Boxes boxes;
    Run([&](CChoosingDlg& dlg) {
        for (const char* name : {"rechnung", "Angebot.desktop", "vertrag.pdf", "brief.odt"}) {
            Select(Tree(&dlg), name);
            kvtest::Ui(&dlg).Click("oeffnen");
        }
    });

    std::vector<std::string> opened;
    for (const auto& request : launcher.Requests())
        opened.push_back(request.args.back());
    // Both documents are handed on, in the order of the clicks, although the PDF is executable:
    // that bit alone must not lead to a refusal.
    EXPECT_EQ(opened, (std::vector<std::string>{(start / "vertrag.pdf").string(), (start / "brief.odt").string()}));
    EXPECT_EQ(boxes.seen, (std::vector<std::string>(2, "nichtGeoeffnetBox: Das Dokument konnte nicht geöffnet werden!")));
    EXPECT_EQ(boxes.reasons,
              (std::vector<std::string>{"Die Datei ist ein Programm oder ein Skript und wird nicht geöffnet.",
                                        "Die Datei ist nach ihrer Endung ein Programm oder eine Verknüpfung und wird "
                                        "nicht geöffnet."}));
}

TEST_F(VertragsverwaltungDlgTest, TheScanProgramDisablesTheControlsUntilItEndsAndItsFileShowsThen)
{
    // A scan program that saves once the test lets it.
    const fs::path script = root / "scanner.sh";
    const fs::path gate = root / "gate";
    // The script waits for the gate file, then saves the scan into the customer's folder and
    // writes "fertig" last, so once "fertig" is there the scan has been saved.
    Write(script, "#!/bin/sh\nwhile [ ! -e '" + gate.string() + "' ]; do sleep 0.02; done\n"
                  "echo scan > '" + (start / "scan.pdf").string() + "'\n"
                  "echo fertig > '" + (root / "fertig").string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    theSettings.Scan.Program = CString(script.c_str());
    // With this set, the folder's path is put on the clipboard, which is checked while the program
    // runs.
    theSettings.Scan.CopyPath = 1;
    Write(start / "alt.txt", "a");

    // The script has to run as a real process here, because the dialog must notice its end.
    CLinuxProcessLauncher real;
    CProcessLauncherScope scope(real);
    Boxes boxes;
    Run([&](CChoosingDlg& dlg) {
        kvtest::Ui(&dlg).Click("scannen");
        ASSERT_TRUE(dlg.IsScanning()) << (boxes.seen.empty() ? "" : boxes.seen.front());
        for (const char* name : {"hinzufuegen", "scannen", "ordnerErstellen", "ordnerTree"})
            EXPECT_FALSE(Enabled(&dlg, name)) << name;
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), dlg.m_strStartordner.Str());

        // Only the file's existence counts; opening the stream makes it.
        std::ofstream(gate) << "";
        // qWaitFor keeps events going, which the dialog needs to learn of the program's end, and
        // gives up after 30 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.IsScanning(); }, 30000));
        for (const char* name : {"hinzufuegen", "scannen", "ordnerErstellen", "ordnerTree"})
            EXPECT_TRUE(Enabled(&dlg, name)) << name;
        EXPECT_EQ(Lines(Tree(&dlg)), (std::vector<std::string>{"alt.txt", "scan.pdf"}));

        // Closing the window while the program runs leaves it running.
        fs::remove(gate);
        // Left over from the first run, it would end the wait after the window has closed at once
        // and prove nothing.
        fs::remove(root / "fertig");
        kvtest::Ui(&dlg).Click("scannen");
        EXPECT_TRUE(dlg.IsScanning());
    });
    // The window is gone by now, so a new "fertig" can only come from the program that outlived
    // it. Opening the gate also lets the script end instead of polling on.
    std::ofstream(gate) << "";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(root / "fertig"); }, 30000));
    EXPECT_TRUE(boxes.seen.empty());

    theSettings.Scan.Program = CString((root / "fehlt").c_str());
    Run([&](CChoosingDlg& dlg) {
        kvtest::Ui(&dlg).Click("scannen");
        // A failed start must not leave the window in its scanning state, where the controls would
        // stay disabled.
        EXPECT_FALSE(dlg.IsScanning());
        EXPECT_TRUE(Enabled(&dlg, "scannen"));
    });
    EXPECT_EQ(boxes.seen, std::vector<std::string>{"scanFehlerBox: Das Scan Programm konnte nicht gestartet werden!"});
}

// The caption as the title bar shows it, the program's name after it, on a laptop's screen.
TEST(OrdnernameDlgTest, ShowsItsWholeCaptionOnTheScreen)
{
    COrdnernameDlg dialog;
    // The dialog is shown without DoModal, so no steps are registered and the test closes it
    // itself.
    kvtest::ShowActive(&dialog);
    kvtest::ExpectFitsScreen(&dialog);
    dialog.reject();
}

}  // namespace
