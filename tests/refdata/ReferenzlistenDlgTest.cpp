// The four reference lists of the Extras menu on both engines, each with the ways its editor differs:
// the key of a new entry, "Übernehmen" on "Neu", the default button, what the field does after a store
// and a delete; Return stores while "Übernehmen" is shown and never closes; entries are deleted and
// changed by key; a refused write keeps what was typed.
#include "kalvor/refdata/ArbeitsverhaeltnisseDlg.h"
#include "kalvor/refdata/KundenartenDlg.h"
#include "kalvor/refdata/NationalitaetenDlg.h"
#include "kalvor/refdata/RefdataCommands.h"
#include "kalvor/refdata/VersicherungsstatiDlg.h"
#include "kalvor/shell/CommandRegistry.h"

#include "dblib/SQLDatabaseSec.h"

#include "fixtures/GuiTest.h"
#include "fixtures/LoggedInTest.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// Puts four editors with the common base CListEditorDlg through the same steps, while what differs
// between them is held as data. A member names its table and columns, makes its dialog and states
// how the editor behaves after "Neu", a store and a delete. The tests empty the table, add their
// own rows, work the dialog through its controls and then compare the list with the table. An
// editor added to kListMembers thereby goes through the three tests.
struct SListMember {
    const char* title;
    unsigned command;
    const char* table;
    const char* key;
    const char* column;
    // Makes the dialog directly, for the tests that do not go through the menu command.
    std::unique_ptr<CListEditorDlg> (*make)();
    // The value of m_nKey while no stored entry is chosen: after opening, after "Neu" and after a
    // delete.
    int newKey;
    bool applyOnNew;          // "Neu" shows "Übernehmen" at once
    const char* defaultOnNew; // the default button after "Neu"; nullptr: the one before
    bool openAfterStore;      // the field stays writable after a store
    // Checked when true; false makes no statement about where the focus is.
    bool focusFieldAfterStore;
    bool openAfterDelete;
};

// Returns the base type, so that the instances for the four dialogs have one signature and fit the
// function pointer in the table.
template <class Dlg>
std::unique_ptr<CListEditorDlg> MakeListEditor()
{
    return std::make_unique<Dlg>();
}

// "Arbeitsverhältnisse" is the one editor whose field stays open after a store. "Nationalitaeten"
// is the one with -1 as the key of a new entry, and it closes the field after a store but opens it
// after a delete.
const SListMember kListMembers[] = {
    {"Arbeitsverhältnisse", 32783, "Arbeitsverhaeltnis", "AbId", "Arbeitsverhaeltnis", &MakeListEditor<CArbeitsverhaeltnisseDlg>,
     0, true, "uebernehmen", true, true, true},
    {"Kundenarten", 32773, "Kundenart", "StId", "Status", &MakeListEditor<CKundenartenDlg>, 0, true, "ok", false, false, false},
    {"Nationalitaeten", 32774, "Nationalitaeten", "NaID", "Nationalitaet", &MakeListEditor<CNationalitaetenDlg>, -1, false,
     nullptr, false, false, true},
    {"Versicherrungsstati", 32784, "VStati", "VStId", "Vertragsstatus", &MakeListEditor<CVersicherungsstatiDlg>, 0, false, "ok",
     false, false, false},
};

class ReferenzlistenDlgTest : public kvtest::LoggedInTest {
protected:
    // The lookups go by object name, which the four dialogs share; renaming a control in one of
    // them breaks its tests.
    static QLineEdit* Name(QWidget* dialog) { return kvtest::Child<QLineEdit>(dialog, "name"); }
    static QListWidget* Liste(QWidget* dialog) { return kvtest::Child<QListWidget>(dialog, "liste"); }
    static QPushButton* Button(QWidget* dialog, const char* name) { return kvtest::Child<QPushButton>(dialog, name); }
    // isVisible is also false while the dialog itself is not shown, so this tells something only
    // about an open dialog.
    static bool ApplyOffered(QWidget* dialog) { return Button(dialog, "uebernehmen")->isVisible(); }
    static void PressReturn(QWidget* dialog) { QTest::keyClick(Name(dialog), Qt::Key_Return); }

    static std::vector<QString> Entries(QWidget* dialog)
    {
        std::vector<QString> entries;
        for (int row = 0; row < Liste(dialog)->count(); ++row)
            entries.push_back(Liste(dialog)->item(row)->text());
        return entries;
    }

    // Returns the key of the new row. The name is set between quotes as it is, so it must not
    // contain an apostrophe.
    int Add(const SListMember& member, const std::string& name)
    {
        return Insert(member.table, member.key, member.column, "'" + name + "'");
    }

    // The names in the table by key.
    std::string Names(const SListMember& member)
    {
        // Sorted by key, this is the order in which the entries were added, while the list in the
        // dialog is sorted by name. An empty table gives an empty text.
        std::string names;
        for (const auto& row : raw.Query(std::string("SELECT ") + member.column + " FROM " + member.table +
                                         " ORDER BY " + member.key))
            names += (names.empty() ? "" : ",") + row.at(0);
        return names;
    }

    // Every list position shows the name stored under the key it maps to.
    void ExpectPositionsMapToTheirKeys(const SListMember& member, CListEditorDlg* dialog)
    {
        // The sizes are compared first, because at() below throws for a row without a position.
        // The check cannot tell two equal names apart; the delete test looks at the key for that.
        ASSERT_EQ(dialog->m_positions.size(), static_cast<size_t>(Liste(dialog)->count()));
        for (int row = 0; row < Liste(dialog)->count(); ++row)
            EXPECT_EQ(Scalar(std::string("SELECT ") + member.column + " FROM " + member.table + " WHERE " + member.key +
                             " = " + std::to_string(dialog->m_positions.at(row))),
                      Liste(dialog)->item(row)->text().toStdString())
                << row;
    }

    // Clears the table so that the tests can compare the whole list and not just their own
    // entries.
    void Empty(const SListMember& member) { ASSERT_TRUE(raw.Exec(std::string("DELETE FROM ") + member.table)); }

    // Shown without a modal loop, so the test goes on at once and closes the dialog itself.
    static std::unique_ptr<CListEditorDlg> Open(const SListMember& member)
    {
        std::unique_ptr<CListEditorDlg> dialog = member.make();
        kvtest::ShowActive(dialog.get());
        return dialog;
    }
};

TEST_P(ReferenzlistenDlgTest, EachMenuCommandRunsItsEditorTheWayItsListDiffers)
{
    RegisterRefdataParts();
    for (const SListMember& member : kListMembers) {
        SCOPED_TRACE(member.title);
        Empty(member);
        Add(member, "Bestand");
        QString caption;
        kvtest::WhenModal([&](QWidget* modal) {
            auto* dialog = static_cast<CListEditorDlg*>(modal);
            caption = dialog->windowTitle();
            // Right after opening nothing is chosen: the field is locked and there is nothing to
            // apply.
            EXPECT_EQ(dialog->m_nKey, member.newKey);
            EXPECT_FALSE(Name(dialog)->isEnabled());
            EXPECT_FALSE(ApplyOffered(dialog));

            // "Übernehmen" hidden: Return neither stores nor closes.
            kvtest::Ui(dialog).Choose("liste", "Bestand");
            PressReturn(dialog);
            EXPECT_TRUE(dialog->isVisible());

            kvtest::Ui(dialog).Click("neu");
            // "Bestand" was chosen before, so "Neu" must drop its key again; otherwise the store
            // below would rename that entry instead of adding one.
            EXPECT_EQ(dialog->m_nKey, member.newKey);
            EXPECT_EQ(ApplyOffered(dialog), member.applyOnNew);
            // With nullptr the default button is not checked.
            if (member.defaultOnNew)
                EXPECT_TRUE(Button(dialog, member.defaultOnNew)->isDefault());
            kvtest::Ui(dialog).Type("name", "Neuer Eintrag");
            // From the first typed text on "Übernehmen" is shown in each of the four editors, also
            // where "Neu" alone did not show it. That is what lets Return store.
            EXPECT_TRUE(ApplyOffered(dialog));
            PressReturn(dialog);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(Names(member), "Bestand,Neuer Eintrag");
            EXPECT_EQ(Entries(dialog), (std::vector<QString>{"Bestand", "Neuer Eintrag"}));
            EXPECT_EQ(Name(dialog)->text(), "");
            // After the store the field is empty and no entry is chosen, so there is nothing to
            // delete; whether the field stays open is up to the member.
            EXPECT_EQ(Name(dialog)->isEnabled(), member.openAfterStore);
            EXPECT_FALSE(ApplyOffered(dialog));
            EXPECT_FALSE(Button(dialog, "loeschen")->isEnabled());
            // Focus can arrive with a later event, so the test waits for it instead of asking
            // once.
            if (member.focusFieldAfterStore)
                EXPECT_TRUE(QTest::qWaitFor([&] { return Name(dialog)->hasFocus(); }));
            if (member.openAfterStore) {
                // A name typed into the open field is another new entry, not a change of the one just stored.
                kvtest::Ui(dialog).Type("name", "Dritter");
                PressReturn(dialog);
                EXPECT_EQ(Names(member), "Bestand,Neuer Eintrag,Dritter");
                // Removed behind the dialog's back, so that the steps below start from the same
                // two entries for each member. The dialog may go on listing the name until it
                // reads its list again.
                ASSERT_TRUE(raw.Exec(std::string("DELETE FROM ") + member.table + " WHERE " + member.column +
                                     " = 'Dritter'"));
            }

            // A change by Return, then the delete of the changed entry.
            kvtest::Ui(dialog).Choose("liste", "Neuer Eintrag");
            kvtest::Ui(dialog).Type("name", "Aenderung");
            PressReturn(dialog);
            // Still two names, so Return changed the chosen entry and did not add a third.
            EXPECT_EQ(Names(member), "Bestand,Aenderung");
            kvtest::Ui(dialog).Choose("liste", "Aenderung");
            kvtest::Ui(dialog).Click("loeschen");
            EXPECT_EQ(Names(member), "Bestand");
            EXPECT_EQ(Entries(dialog), std::vector<QString>{"Bestand"});
            EXPECT_EQ(Name(dialog)->text(), "");
            EXPECT_EQ(Name(dialog)->isEnabled(), member.openAfterDelete);
            EXPECT_FALSE(Button(dialog, "loeschen")->isEnabled());
            // The key of the deleted entry must not stay behind, or a later store would aim at a
            // row that is gone.
            EXPECT_EQ(dialog->m_nKey, member.newKey);
            // Ends the modal loop, so that the command started below returns.
            kvtest::Ui(dialog).Click("ok");
        });
        EXPECT_TRUE(RunRegisteredCommand(member.command));
        EXPECT_EQ(caption, QString::fromUtf8(member.title));
    }
}

TEST_P(ReferenzlistenDlgTest, OneOfTwoEqualNamesIsDeletedAndPositionsKeepTheirKeysAfterAChange)
{
    for (const SListMember& member : kListMembers) {
        SCOPED_TRACE(member.title);
        Empty(member);
        // Two entries that differ in nothing but their key.
        Add(member, "Gleich");
        Add(member, "Gleich");
        Add(member, "Mitte");
        std::unique_ptr<CListEditorDlg> dialog = Open(member);
        ASSERT_EQ(Entries(dialog.get()), (std::vector<QString>{"Gleich", "Gleich", "Mitte"}));

        // "Mitte" renamed moves to the top: every position still maps to the key of its name.
        kvtest::Ui(dialog.get()).Choose("liste", "Mitte");
        kvtest::Ui(dialog.get()).Type("name", "Anfang");
        // "Anfang" sorts before "Gleich", so the twins move from rows 0 and 1 to rows 1 and 2.
        // Positions left as they were would map row 0 to the key of a twin.
        kvtest::Ui(dialog.get()).Click("uebernehmen");
        ASSERT_EQ(Entries(dialog.get()), (std::vector<QString>{"Anfang", "Gleich", "Gleich"}));
        ExpectPositionsMapToTheirKeys(member, dialog.get());

        // The chosen twin goes, the other stays.
        Liste(dialog.get())->setCurrentRow(1);
        // Kept before the delete, which resets m_nKey. The twin was selected by row, as its text
        // fits both.
        const int chosen = dialog->m_nKey;
        kvtest::Ui(dialog.get()).Click("loeschen");
        EXPECT_EQ(Count(std::string(member.table) + " WHERE " + member.column + " = 'Gleich'"), "1");
        // The count of one would hold whichever twin had gone; this tells that it was the chosen
        // one.
        EXPECT_EQ(Count(std::string(member.table) + " WHERE " + member.key + " = " + std::to_string(chosen)), "0");
        EXPECT_EQ(Entries(dialog.get()), (std::vector<QString>{"Anfang", "Gleich"}));
        ExpectPositionsMapToTheirKeys(member, dialog.get());
        dialog->accept();
    }
}

TEST_P(ReferenzlistenDlgTest, ARefusedWriteKeepsWhatWasTyped)
{
    std::vector<int> keys;
    // Prepares the rights for the four lists in a loop of its own, since the login that follows
    // happens once for them together.
    for (const SListMember& member : kListMembers) {
        Empty(member);
        keys.push_back(Add(member, "Bestand"));
        // The user may read the list but not change it.
        ASSERT_EQ(WatchTable(admin, member.table, member.key), 0) << member.table;
        const std::string sec = std::string("Sec_") + member.table;
        // Gives the user the right 'r' twice, under -1 and under the key of the entry itself.
        for (int record : {-1, keys.back()})
            Insert(sec, "Index_Sec" + std::string(member.table), "RefIndex, UID, Rechte",
                   std::to_string(record) + ", " + std::to_string(user.uid) + ", 'r'");
    }
    LogIn();
    for (const SListMember& member : kListMembers) {
        SCOPED_TRACE(member.title);
        // Emptied for each list, so that the two messages counted at the end belong to this one.
        kvtest::RecordedBoxes().clear();
        std::unique_ptr<CListEditorDlg> dialog = Open(member);
        ASSERT_EQ(Entries(dialog.get()), std::vector<QString>{"Bestand"});
        // After a refusal the typed text is still there, the field is open and "Übernehmen" is
        // offered, so the user can try again or copy the text; the table is unchanged.
        const auto expectKept = [&](const char* text) {
            EXPECT_EQ(Name(dialog.get())->text(), text);
            EXPECT_TRUE(Name(dialog.get())->isEnabled());
            EXPECT_TRUE(ApplyOffered(dialog.get()));
            EXPECT_EQ(Names(member), "Bestand");
        };
        kvtest::Ui(dialog.get()).Choose("liste", "Bestand");
        kvtest::Ui(dialog.get()).Type("name", "Umbenannt");
        kvtest::Ui(dialog.get()).Click("uebernehmen");
        expectKept("Umbenannt");

        // "Neu" gives up the refused change, and the next store tries to add an entry. This covers
        // the second way of writing.
        kvtest::Ui(dialog.get()).Click("neu");
        kvtest::Ui(dialog.get()).Type("name", "Neuer");
        kvtest::Ui(dialog.get()).Click("uebernehmen");
        expectKept("Neuer");
        // One message for the refused change and one for the refused new entry.
        EXPECT_EQ(kvtest::RecordedBoxes().size(), 2u);
        dialog->accept();
    }
}

// Runs the three tests once for each engine.
KALVOR_INSTANTIATE_ENGINES(ReferenzlistenDlgTest);

} // namespace
