// The funds and progression-scale lists of the Extras menu on both engines: entries added, renamed and
// deleted by key, when "Übernehmen" is offered, and what a failed write leaves on the screen.
#include "kalvor/personal/FondsDlg.h"
#include "kalvor/personal/PersonalCommands.h"
#include "kalvor/personal/ProgressionsstaffelnDlg.h"
#include "kalvor/shell/CommandIds.h"
#include "kalvor/shell/CommandRegistry.h"

#include "dblib/SQLDatabaseSec.h"

#include "fixtures/GuiTest.h"
#include "fixtures/LoggedInTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

namespace {

// What a test needs to drive either list in the same way. Table, key and column are pasted into
// SQL without quoting, so they must be plain identifiers.
struct SListe {
    const char* title;
    unsigned command;
    const char* table;
    const char* key;
    const char* column;
    // A plain function pointer: the lambdas below can stand for it because they capture nothing.
    // Each call makes a new dialog that the caller owns.
    std::unique_ptr<CListEditorDlg> (*make)();
};

const SListe kFonds{"Fonds", ID_EXTRAS_FONDS, "Fonds", "iFoId", "Fonds",
                    [] { return std::unique_ptr<CListEditorDlg>(new CFondsDlg); }};
const SListe kStaffeln{"Progressionsstaffeln", ID_EXTRAS_PROGRESSIONSSTAFFELN, "Progression", "iPgId", "Staffel",
                       [] { return std::unique_ptr<CListEditorDlg>(new CProgressionsstaffelnDlg); }};
// Pointers rather than copies, so that a test can ask by address which list it has, as in liste ==
// &kFonds.
const SListe* const kListen[] = {&kFonds, &kStaffeln};

class ListEditorsTest : public kvtest::LoggedInTest {
protected:
    static QLineEdit* Name(QWidget* dialog) { return kvtest::Child<QLineEdit>(dialog, "name"); }
    static QListWidget* Liste(QWidget* dialog) { return kvtest::Child<QListWidget>(dialog, "liste"); }
    static QPushButton* Button(QWidget* dialog, const char* name) { return kvtest::Child<QPushButton>(dialog, name); }
    // Asks for visibility, not for the enabled state. Qt reports a child as visible only while its
    // window is shown, so the dialog must be open.
    static bool ApplyOffered(QWidget* dialog) { return Button(dialog, "uebernehmen")->isVisible(); }

    // Goes through the rows from top to bottom, so order, duplicates and empty names can all be
    // compared.
    static std::vector<QString> Entries(QWidget* dialog)
    {
        std::vector<QString> entries;
        for (int row = 0; row < Liste(dialog)->count(); ++row)
            entries.push_back(Liste(dialog)->item(row)->text());
        return entries;
    }

    // Writes past the dialog, directly into the table, and returns the new key. The name is put
    // between quotes as it is, so it must not contain an apostrophe.
    int Add(const SListe& liste, const std::string& name)
    {
        // "Gleich" becomes 'Gleich', while "" becomes NULL and not an empty string.
        return Insert(liste.table, liste.key, liste.column, name.empty() ? "NULL" : "'" + name + "'");
    }

    // The table's names by key, NULL as <NULL>.
    std::string Names(const SListe& liste)
    {
        std::string names;
        // Sorted by key, which is the order of adding and may differ from the name order the
        // dialog shows.
        for (const auto& row : raw.Query(std::string("SELECT ") + liste.column + " FROM " + liste.table + " ORDER BY " +
                                         liste.key))
            names += (names.empty() ? "" : ",") + row.at(0);
        return names;
    }

    // Returns while the dialog is still open, so the test itself works it and closes it. Entries
    // it should show at once are added before this call.
    static std::unique_ptr<CListEditorDlg> Open(const SListe& liste)
    {
        std::unique_ptr<CListEditorDlg> dialog = liste.make();
        kvtest::ShowActive(dialog.get());
        return dialog;
    }
};

TEST_P(ListEditorsTest, TheMenuCommandsAddRenameAndDeleteEntries)
{
    // Puts the commands in the registry, where RunRegisteredCommand looks them up below.
    RegisterPersonalParts();
    for (const SListe* liste : kListen) {
        SCOPED_TRACE(liste->title);
        // The umlaut tests the encoding on the way to the database and back, the apostrophe the
        // quoting: pasted unescaped into SQL it would end the literal.
        const QString name = QStringLiteral("Öko-Fonds d'Europe");
        QString caption;
        bool labelled = false;
        std::vector<QString> added;
        std::string stored;
        // Set up before the command runs, because the command does not return until its dialog is
        // closed. The results go into the variables above, which outlive the dialog.
        kvtest::WhenModal([&](QWidget* dialog) {
            caption = dialog->windowTitle();
            labelled = dialog->findChild<QLabel*>("nameLabel") != nullptr;
            // With no entry chosen and "Neu" not pressed there is nothing a name could belong to,
            // so the field is locked.
            EXPECT_FALSE(Name(dialog)->isEnabled());
            kvtest::Ui(dialog).Click("neu");
            kvtest::Ui(dialog).Type("name", name);
            kvtest::Ui(dialog).Click("uebernehmen");
            // Taken now, because the rename below replaces both the entry and the stored name.
            added = Entries(dialog);
            stored = Names(*liste);

            kvtest::Ui(dialog).Choose("liste", name);
            kvtest::Ui(dialog).Type("name", "Zins");
            kvtest::Ui(dialog).Click("uebernehmen");
            // One name and not two: the chosen row was changed, no second one added.
            EXPECT_EQ(Names(*liste), "Zins");
            EXPECT_EQ(Entries(dialog), std::vector<QString>{"Zins"});
            // Storing ends the choice: the field is empty and locked again, so the entry has to be
            // chosen anew before it can be deleted.
            EXPECT_EQ(Name(dialog)->text(), "");
            EXPECT_FALSE(Name(dialog)->isEnabled());

            kvtest::Ui(dialog).Choose("liste", "Zins");
            kvtest::Ui(dialog).Click("loeschen");
            EXPECT_EQ(Count(liste->table), "0");
            EXPECT_TRUE(Entries(dialog).empty());
            EXPECT_FALSE(Button(dialog, "loeschen")->isEnabled());
            // Closes the modal dialog; without it the command below would not return.
            kvtest::Ui(dialog).Click("ok");
        });
        EXPECT_TRUE(RunRegisteredCommand(liste->command));
        EXPECT_EQ(caption, liste->title);
        // The funds dialog has a child called nameLabel, the progression scales have none.
        EXPECT_EQ(labelled, liste == &kFonds);
        EXPECT_EQ(added, std::vector<QString>{name});
        EXPECT_EQ(stored, name.toStdString());
    }
}

TEST_P(ListEditorsTest, DeleteRemovesTheChosenEntryOnlyWhateverItsName)
{
    for (const SListe* liste : kListen) {
        SCOPED_TRACE(liste->title);
        Add(*liste, "Gleich");
        Add(*liste, "");
        Add(*liste, "Gleich");
        Add(*liste, "Anders");
        std::unique_ptr<CListEditorDlg> dialog = Open(*liste);
        // Name order, the entry without a name first on both engines.
        ASSERT_EQ(Entries(dialog.get()), (std::vector<QString>{"", "Anders", "Gleich", "Gleich"}));

        // The chosen entry goes, even with another entry's name typed over it; its twin, the nameless
        // entry and the one whose name was typed stay.
        kvtest::Ui(dialog.get()).ChooseRow("liste", 3);
        // Read before the deletion: the twins look alike, so the key is the one thing that tells
        // which of them went.
        const int chosen = dialog->m_nKey;
        kvtest::Ui(dialog.get()).Type("name", "Anders");
        kvtest::Ui(dialog.get()).Click("loeschen");
        EXPECT_EQ(Count(std::string(liste->table) + " WHERE " + liste->key + " = " + std::to_string(chosen)), "0");
        EXPECT_EQ(Count(liste->table), "3");
        EXPECT_EQ(Entries(dialog.get()), (std::vector<QString>{"", "Anders", "Gleich"}));

        // The nameless entry is deleted as chosen, not with every other NULL.
        kvtest::Ui(dialog.get()).ChooseRow("liste", 0);
        kvtest::Ui(dialog.get()).Click("loeschen");
        // In key order. Whichever twin was deleted, the other one was added before "Anders", so
        // the result is the same.
        EXPECT_EQ(Names(*liste), "Gleich,Anders");
        dialog->accept();
        ASSERT_TRUE(raw.Exec(std::string("DELETE FROM ") + liste->table));
    }
}

TEST_P(ListEditorsTest, ApplyIsOfferedWhileThereIsSomethingToStore)
{
    // The user's actions as data, so that a case is a list of steps played in order on a newly
    // opened dialog.
    enum Step { ChooseFirst, TypeNew, TypeFirstInCapitals, TypeFirstBack, Erase, New, Apply };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool fonds;    // "Übernehmen" visible in the funds list
        bool staffeln; // and in the progression scales
    };
    // The two lists differ in two cases, both ending with "Neu": the funds offer to store at once,
    // the scales wait for a name. A chosen entry counts as changed when its text differs from the
    // stored one, case included, so typing "erster" back withdraws the offer.
    const Case cases[] = {
        {"at the start", {}, false, false},
        {"an entry chosen", {ChooseFirst}, false, false},
        {"its name changed", {ChooseFirst, TypeNew}, true, true},
        {"changed in case only", {ChooseFirst, TypeFirstInCapitals}, true, true},
        {"changed back", {ChooseFirst, TypeNew, TypeFirstBack}, false, false},
        {"emptied", {ChooseFirst, Erase}, true, true},
        {"Neu", {New}, true, false},
        {"Neu and typed", {New, TypeNew}, true, true},
        {"Neu, typed and erased", {New, TypeNew, Erase}, false, false},
        {"Neu with a change pending", {ChooseFirst, TypeNew, New}, true, false},
        {"after Übernehmen", {ChooseFirst, TypeNew, Apply}, false, false},
    };
    for (const SListe* liste : kListen) {
        Add(*liste, "erster");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(liste->title) + ": " + c.what);
            std::unique_ptr<CListEditorDlg> dialog = Open(*liste);
            for (Step step : c.steps) {
                switch (step) {
                case ChooseFirst: kvtest::Ui(dialog.get()).Choose("liste", "erster"); break;
                case TypeNew: kvtest::Ui(dialog.get()).Type("name", "zweiter"); break;
                case TypeFirstInCapitals: kvtest::Ui(dialog.get()).Type("name", "Erster"); break;
                case TypeFirstBack: kvtest::Ui(dialog.get()).Type("name", "erster"); break;
                case Erase: kvtest::Ui(dialog.get()).Type("name", ""); break;
                case New: kvtest::Ui(dialog.get()).Click("neu"); break;
                case Apply: kvtest::Ui(dialog.get()).Click("uebernehmen"); break;
                }
            }
            EXPECT_EQ(ApplyOffered(dialog.get()), liste == &kFonds ? c.fonds : c.staffeln);
            dialog->accept();
            // The last case stores "zweiter", and ChooseFirst looks for "erster", so the name is
            // put back after every case. No WHERE is needed for the single row.
            ASSERT_TRUE(raw.Exec(std::string("UPDATE ") + liste->table + " SET " + liste->column + " = 'erster'"));
        }
        // No case stored a nameless entry.
        EXPECT_EQ(Names(*liste), "erster");
    }
}

TEST_P(ListEditorsTest, AFailedWriteKeepsWhatWasTypedAndTheList)
{
    for (const SListe* liste : kListen) {
        SCOPED_TRACE(liste->title);
        const int key = Add(*liste, "Bestand");
        // The user may read the list but not change it.
        ASSERT_EQ(WatchTable(admin, liste->table, liste->key), 0);
        // The table's name gives both names: for Fonds, the rights table Sec_Fonds and its key
        // column Index_SecFonds.
        const std::string sec = std::string("Sec_") + liste->table;
        for (int record : {-1, key})
            Insert(sec, "Index_" + std::string("Sec") + liste->table, "RefIndex, UID, Rechte",
                   std::to_string(record) + ", " + std::to_string(user.uid) + ", 'r'");
        // Logs in after the rights are written, so the session that opens the dialog begins with
        // them.
        LogIn();
        // The loop runs once per list; without this the count at the end would include boxes from
        // before.
        kvtest::RecordedBoxes().clear();

        std::unique_ptr<CListEditorDlg> dialog = Open(*liste);
        ASSERT_EQ(Entries(dialog.get()), std::vector<QString>{"Bestand"});
        // After a refusal the typed text stays editable and can be stored again, while the list
        // and the table still hold the old name.
        const auto expectKept = [&](const char* text) {
            EXPECT_EQ(Name(dialog.get())->text(), text);
            EXPECT_TRUE(Name(dialog.get())->isEnabled());
            EXPECT_FALSE(Name(dialog.get())->isReadOnly());
            EXPECT_TRUE(ApplyOffered(dialog.get()));
            EXPECT_EQ(Entries(dialog.get()), std::vector<QString>{"Bestand"});
            EXPECT_EQ(Names(*liste), "Bestand");
        };

        kvtest::Ui(dialog.get()).Choose("liste", "Bestand");
        kvtest::Ui(dialog.get()).Type("name", "Umbenannt");
        kvtest::Ui(dialog.get()).Click("uebernehmen");
        expectKept("Umbenannt");
        // The row stays chosen as well, and the deletion below relies on that.
        EXPECT_EQ(Liste(dialog.get())->currentRow(), 0);

        kvtest::Ui(dialog.get()).Click("loeschen");
        expectKept("Umbenannt");

        kvtest::Ui(dialog.get()).Click("neu");
        kvtest::Ui(dialog.get()).Type("name", "Neuer");
        kvtest::Ui(dialog.get()).Click("uebernehmen");
        expectKept("Neuer");

        // Each refusal was reported once.
        EXPECT_EQ(kvtest::RecordedBoxes().size(), 3u);
        dialog->accept();
    }
}

TEST_P(ListEditorsTest, AnUnreadableListIsReportedAndLeftEmpty)
{
    // Dropped before the dialog opens, so that its first read already fails.
    ASSERT_TRUE(raw.Exec("DROP TABLE Progression")) << raw.LastError();
    std::string seen;
    // Must be ready before Open, since the box appears while the dialog is opening. The text
    // arrives as the box's name, a colon and the message.
    kvtest::AnswerBox(QMessageBox::Ok, &seen);
    std::unique_ptr<CListEditorDlg> dialog = Open(kStaffeln);
    EXPECT_EQ(seen, "tableErrorBox: Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Progression");
    EXPECT_TRUE(Entries(dialog.get()).empty());
    EXPECT_TRUE(Button(dialog.get(), "neu")->isEnabled());
}

// TEST_P only defines the tests; this line makes them run, once for each engine.
KALVOR_INSTANTIATE_ENGINES(ListEditorsTest);

} // namespace
