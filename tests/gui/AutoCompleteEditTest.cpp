// Inline completion as the user types: what the edit shows and which tail it selects.
#include "gui/AutoCompleteEdit.h"

#include "fixtures/GuiTest.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class AutoCompleteEditTest : public ::testing::Test {
protected:
    // On the screen, as the user meets it: the test helpers type only into a field he can see.
    void SetUp() override { edit.show(); }

    CAutoCompleteEdit edit;

    // The text before the selected completion: what the user has so far.
    QString Kept() const { return edit.text().left(edit.hasSelectedText() ? edit.selectionStart() : edit.text().size()); }
};

TEST_F(AutoCompleteEditTest, EachKeyShowsTheFirstSuggestionWithTheTailSelected)
{
    edit.AddSuggestions({"Berlin", "Bern"});
    const struct {
        const char* key;
        const char* shown;
        const char* selected;
    } steps[] = {
        {"B", "Berlin", "erlin"},
        {"e", "Berlin", "rlin"},
        {"r", "Berlin", "lin"},
        {"n", "Bern", ""}, // "Bern" no longer begins "Berlin": the second suggestion fits
        {"d", "Bernd", ""},
    };
    for (const auto& step : steps) {
        kvtest::TypeText(&edit, step.key);
        EXPECT_EQ(edit.text(), step.shown) << "after " << step.key;
        EXPECT_EQ(edit.selectedText(), step.selected) << "after " << step.key;
    }
}

TEST_F(AutoCompleteEditTest, ListsAddedLaterAreSearchedFirstAndMatchingHeedsCase)
{
    edit.AddSuggestions({"Berlin", "Bonn"});
    edit.AddSuggestions({"Bernau", "Öhringen"});
    EXPECT_EQ(edit.FindCompletion("Ber"), "Bernau");
    EXPECT_EQ(edit.FindCompletion("Bo"), "Bonn");
    EXPECT_EQ(edit.FindCompletion(""), "Bernau");
    EXPECT_EQ(edit.FindCompletion("ber"), "");
    EXPECT_EQ(edit.FindCompletion("Berlinchen"), "");

    kvtest::TypeText(&edit, "b");
    EXPECT_EQ(edit.text(), "b");
    edit.clear();
    kvtest::TypeText(&edit, "Ö");
    EXPECT_EQ(edit.text(), "Öhringen");
    EXPECT_EQ(edit.selectedText(), "hringen");
}

TEST_F(AutoCompleteEditTest, WithoutSuggestionsItIsAPlainEdit)
{
    kvtest::TypeText(&edit, "Bärnau");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "Bärna");
    EXPECT_FALSE(edit.hasSelectedText());
}

TEST_F(AutoCompleteEditTest, BackspaceOverTheTailTakesBackTheLastTypedCharacter)
{
    edit.AddSuggestions({"Berlin", "Bern"});
    kvtest::TypeText(&edit, "Ber");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "Berlin");
    EXPECT_EQ(Kept(), "Be");

    edit.clear();
    kvtest::TypeText(&edit, "B");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "");
}

TEST_F(AutoCompleteEditTest, TailRemovedWithDeleteStaysRemoved)
{
    edit.AddSuggestions({"Berlin"});
    kvtest::TypeText(&edit, "Be");
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "Be");
    EXPECT_EQ(edit.cursorPosition(), 2);
}

TEST_F(AutoCompleteEditTest, BackspaceAfterAcceptingACompletionKeepsTheAcceptedText)
{
    // Taking back the typed text here would empty the field the user has just filled.
    edit.AddSuggestions({"Berlin"});
    kvtest::TypeText(&edit, "B");
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(Kept(), "Berli");
}

}  // namespace
