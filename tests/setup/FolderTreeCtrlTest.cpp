// The program folder chooser: existing folders are found and chosen, missing ones are added in the tree
// only, added folders alone can be renamed or removed, bad names take the node away again, and network
// or removable file systems are not offered.
#include "setup/app/FolderTreeCtrl.h"

#include "fixtures/PrivateWorld.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Runs the folder tree and its path edit together in a shown host widget, over a small folder tree
// on disk made for each test. Open wires both as the page does; tests then choose nodes, open a
// label edit, type a name with Rename and end the edit with Commit. Results are read from the
// tree, from pageFolder and from the disk, which must stay unchanged. Paths from GetItemPath have
// no slash at the end, while those in the edit and in pageFolder have one.
class FolderTreeCtrlTest : public platformtest::PrivateWorldTest {
protected:
    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        fs::create_directories(folder / "opt" / "Bestehend" / "innen");
        fs::create_directories(folder / "opt" / ".versteckt");
        // The link leads to a real folder, so a check that follows links would list it.
        fs::create_symlink(folder / "opt" / "Bestehend", folder / "opt" / "Verweis");
        host = std::make_unique<QWidget>();
        tree = new CFolderTreeCtrl(host.get());
        edit = new CFolderEdit(host.get());
        auto* layout = new QVBoxLayout(host.get());
        layout->addWidget(tree);
        layout->addWidget(edit);
        // The host must be shown: isVisible is false for any child of a hidden window, and
        // LabelEditor would then never find an editor.
        host->show();
    }

    // As the page wires them: proposed folder, then the edit and the page's data.
    void Open(const QString& proposed)
    {
        tree->Init(proposed);
        // The callback is the only writer of pageFolder. Tests find it filled right after Open, so
        // it has to run during the wiring already and not just on a later change.
        tree->Bind(edit, [this] { pageFolder = edit->text(); });
        edit->SetTree(tree);
    }

    QString Opt() const { return QString::fromStdString((folder / "opt").string()); }
    QStringList Children(QTreeWidgetItem* item) const
    {
        QStringList names;
        for (int i = 0; i < item->childCount(); ++i)
            names << item->child(i)->text(0);
        return names;
    }
    // Qt puts a label's editor below the viewport and deletes it only later, once control is back
    // in the event loop. A finished, hidden editor can therefore still be found and has to be
    // passed over.
    QLineEdit* LabelEditor() const
    {
        for (QLineEdit* editor : tree->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    // Only types the name; the edit stays open until the caller ends it, by Commit or otherwise. A
    // failed ASSERT leaves just this helper, and the calling test goes on.
    void Rename(const QString& name)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return LabelEditor() && LabelEditor()->isVisible(); }));
        LabelEditor()->setText(name);
    }

    std::unique_ptr<QWidget> host;
    // The host is the parent of tree and edit and deletes them, so these pointers must not be
    // deleted here.
    CFolderTreeCtrl* tree = nullptr;
    CFolderEdit* edit = nullptr;
    QString pageFolder;
};

TEST_F(FolderTreeCtrlTest, AnExistingPathIsChosenWithItsFoldersListedAndNoHiddenOnesNorLinks)
{
    Open(Opt() + "/Bestehend/");
    EXPECT_EQ(tree->GetItemPath(tree->currentItem()), Opt() + "/Bestehend");
    EXPECT_EQ(edit->text(), Opt() + "/Bestehend/");
    EXPECT_EQ(pageFolder, Opt() + "/Bestehend/");
    EXPECT_FALSE(tree->IsEditingLabel());
    // ".versteckt" and "Verweis" lie beside "Bestehend" on disk and must both be absent.
    EXPECT_EQ(Children(tree->currentItem()->parent()), QStringList{"Bestehend"});
    EXPECT_EQ(Children(tree->currentItem()), QStringList{"innen"});
}

TEST_F(FolderTreeCtrlTest, MissingFoldersAreAddedInTheTreeOnlyEachBelowThePrevious)
{
    // Neither folder exists, so two nodes are added, "Neu" below opt and "Kalvor" below "Neu". The
    // deepest becomes current with its label open for editing.
    Open(Opt() + "/Neu/Kalvor/");
    QTreeWidgetItem* deepest = tree->currentItem();
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(tree->GetItemPath(deepest), Opt() + "/Neu/Kalvor");
    EXPECT_EQ(deepest->parent()->text(0), "Neu");
    EXPECT_TRUE(tree->IsEditingLabel());
    EXPECT_TRUE(tree->IsAddedFolder(Opt() + "/Neu"));
    EXPECT_EQ(pageFolder, Opt() + "/Neu/Kalvor/");
    EXPECT_FALSE(fs::exists(folder / "opt" / "Neu"));

    // Confirming the label unchanged keeps the folder.
    EXPECT_TRUE(tree->Commit());
    EXPECT_FALSE(tree->IsEditingLabel());
    EXPECT_EQ(tree->GetItemPath(tree->currentItem()), Opt() + "/Neu/Kalvor");
    EXPECT_FALSE(tree->Commit()) << "no label edit left to end";
}

TEST_F(FolderTreeCtrlTest, ABadNameTakesTheNewFolderAwayAndTrailingBlanksAreCut)
{
    Open(Opt() + "/");
    QTreeWidgetItem* opt = tree->currentItem();
    // Blanks at the end are cut before the name is judged: "..  " counts as ".." and "   " as
    // empty, and both are refused. "Bestehend" is refused because a folder of that name is already
    // there. The accepted name must stay last, since its node remains and the earlier cases expect
    // "Bestehend" alone below opt.
    const struct {
        const char* name;
        const char* kept; // nullptr: the node goes
    } cases[] = {{"a:b", nullptr}, {"", nullptr}, {"   ", nullptr}, {"Bestehend", nullptr},
                 {"mit/strich", nullptr}, {".", nullptr}, {"..", nullptr}, {"..  ", nullptr},
                 {"Kalvor   ", "Kalvor"}};
    for (const auto& c : cases) {
        // A new node goes below the current item, so each case has to start from opt again.
        tree->setCurrentItem(opt);
        tree->AddFolderNode("Neuer Ordner");
        Rename(c.name);
        // True says that a label edit was ended, not that the name was accepted; refused names
        // give true as well.
        EXPECT_TRUE(tree->Commit());
        if (c.kept) {
            EXPECT_EQ(tree->currentItem()->text(0), c.kept);
            EXPECT_TRUE(tree->IsAddedFolder(Opt() + "/" + c.kept));
            EXPECT_EQ(pageFolder, Opt() + "/" + c.kept + "/");
        } else {
            // With the node gone its parent is current again, and the page's folder falls back to
            // the parent's path.
            EXPECT_EQ(tree->currentItem(), opt) << c.name;
            EXPECT_EQ(Children(opt), QStringList{"Bestehend"}) << c.name;
            EXPECT_EQ(pageFolder, Opt() + "/") << c.name;
        }
    }
    EXPECT_FALSE(fs::exists(folder / "opt" / "Kalvor"));
}

TEST_F(FolderTreeCtrlTest, OnlyAddedFoldersCanBeRenamedOrRemoved)
{
    Open(Opt() + "/Bestehend/");
    // The caller owns the menu. Its actions are chosen for the item it is made for, so a new menu
    // is made once another node is current.
    std::unique_ptr<QMenu> menu(tree->CreatePopupMenu(tree->currentItem()));
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    EXPECT_EQ(texts, QStringList{"Neuer Ordner"});
    tree->RenameCurrent();
    EXPECT_FALSE(tree->IsEditingLabel()) << "an existing folder keeps its name";

    // Actions are found by object name, not by the text shown. This one adds the new node below
    // "Bestehend", the current item.
    menu->findChild<QAction*>("neuerOrdner")->trigger();
    Rename("Daten");
    tree->Commit();
    std::unique_ptr<QMenu> added(tree->CreatePopupMenu(tree->currentItem()));
    texts.clear();
    for (QAction* action : added->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Neuer Ordner", "Umbenennen", "Ordner löschen"}));

    added->findChild<QAction*>("umbenennen")->trigger();
    Rename("Archiv");
    tree->Commit();
    // The record of added folders has to follow the rename: the new path counts as added and the
    // old one no longer does.
    EXPECT_TRUE(tree->IsAddedFolder(Opt() + "/Bestehend/Archiv"));
    EXPECT_FALSE(tree->IsAddedFolder(Opt() + "/Bestehend/Daten"));

    std::unique_ptr<QMenu> again(tree->CreatePopupMenu(tree->currentItem()));
    // Deleting chooses the parent again and touches only the added node; "innen", which exists on
    // disk, stays in the tree.
    again->findChild<QAction*>("ordnerLoeschen")->trigger();
    EXPECT_EQ(tree->GetItemPath(tree->currentItem()), Opt() + "/Bestehend");
    EXPECT_EQ(Children(tree->currentItem()), QStringList{"innen"});
    EXPECT_EQ(pageFolder, Opt() + "/Bestehend/");
    EXPECT_TRUE(fs::exists(folder / "opt" / "Bestehend" / "innen"));
}

TEST_F(FolderTreeCtrlTest, TheWheelEndsALabelEditAndKeepsTheName)
{
    Open(Opt() + "/");
    tree->AddFolderNode("Neuer Ordner");
    Rename("Per Rad");
    // One wheel notch downwards, sent to the viewport, where Qt's scroll areas receive their wheel
    // events.
    QWheelEvent wheel(QPointF(5, 5), tree->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tree->viewport(), &wheel);
    EXPECT_FALSE(tree->IsEditingLabel());
    // The edit has to be ended by taking over the typed text: dropping it would leave "Neuer
    // Ordner".
    EXPECT_EQ(tree->currentItem()->text(0), "Per Rad");
    EXPECT_TRUE(tree->IsAddedFolder(Opt() + "/Per Rad"));
}

TEST(FolderTreeCtrl, NetworkAndRemovableFileSystemsAreNotOffered)
{
    // Both the type and the mount point count: ext4 is offered at "/" but not below /run/media,
    // where removable disks are mounted.
    const struct {
        const char* type;
        const char* point;
        bool offered;
    } cases[] = {{"ext4", "/", true},           {"xfs", "/srv", true},           {"tmpfs", "/tmp", true},
                 {"nfs4", "/srv/daten", false}, {"cifs", "/mnt/buero", false},   {"fuse.sshfs", "/mnt/s", false},
                 {"vfat", "/media/stick", false}, {"iso9660", "/mnt/cd", false}, {"ext4", "/run/media/u/platte", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CFolderTreeCtrl::IsOfferedMount(c.type, c.point), c.offered) << c.type << " " << c.point;
}

}  // namespace
