// The password edit shows stars and hands out exactly what was typed, wherever in the text it was edited.
#include "gui/PasswordEdit.h"

#include "fixtures/GuiTest.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of the table: the test puts start into a fresh widget, runs edit on it as a user would,
// and compares GetPassword with expected.
struct EditCase {
    const char* name;
    const char* start; // set with SetPassword before the edit
    std::function<void(CPasswordEdit&)> edit;
    QString expected;
};

void Backspace(CPasswordEdit& e) { QTest::keyClick(&e, Qt::Key_Backspace); }

TEST(PasswordEditTest, EveryEditReachesThePasswordAndShowsOneStarPerCharacter)
{
    // Edits away from the end show that the position counts: setSelection(1, 2) on "abcd" marks
    // "bc", so typing x must give "axd", not "abcdx" or "ax".
    const EditCase cases[] = {
        {"typed", "", [](CPasswordEdit& e) { kvtest::TypeText(&e, "abc"); }, "abc"},
        {"typed umlauts", "", [](CPasswordEdit& e) { kvtest::TypeText(&e, "Müßig€"); }, "Müßig€"},
        {"backspace at the end", "", [](CPasswordEdit& e) { kvtest::TypeText(&e, "abc"); Backspace(e); }, "ab"},
        {"all overtyped", "abc", [](CPasswordEdit& e) { e.selectAll(); kvtest::TypeText(&e, "x"); }, "x"},
        {"middle overtyped", "abcd", [](CPasswordEdit& e) { e.setSelection(1, 2); kvtest::TypeText(&e, "x"); }, "axd"},
        {"inserted in the middle", "abcd", [](CPasswordEdit& e) { e.setCursorPosition(2); kvtest::TypeText(&e, "Ü"); }, "abÜcd"},
        {"backspace in the middle", "abcd", [](CPasswordEdit& e) { e.setCursorPosition(2); Backspace(e); }, "acd"},
        {"delete in the middle", "abcd", [](CPasswordEdit& e) { e.setCursorPosition(1); QTest::keyClick(&e, Qt::Key_Delete); }, "acd"},
        {"pasted in the middle", "ab",
         [](CPasswordEdit& e) {
             // Two characters at once, one of them not ASCII; pasted at position 1 they split "ab"
             // into "aßxb".
             QApplication::clipboard()->setText("ßx");
             e.setCursorPosition(1);
             e.paste();
         },
         "aßxb"},
    };
    for (const EditCase& c : cases) {
        CPasswordEdit edit;
        edit.SetPassword(c.start);
        edit.show();
        c.edit(edit);
        EXPECT_EQ(edit.GetPassword(), c.expected) << c.name;
        // The stars are counted in QChars, which equals characters here because each one used fits
        // a single QChar: "Müßig€" gives six.
        EXPECT_EQ(edit.displayText(), QString(c.expected.size(), QLatin1Char('*'))) << c.name;
    }
}

TEST(PasswordEditTest, PasswordDoesNotLeaveThroughTheClipboard)
{
    CPasswordEdit edit;
    edit.SetPassword("geheim");
    // A known marker: a copy or cut that wrote anything, even stars, would replace it.
    QApplication::clipboard()->setText("vorher");
    // Without a selection QLineEdit has nothing to copy or cut, and the check below would pass for
    // any widget.
    edit.selectAll();
    edit.copy();
    edit.cut();
    EXPECT_EQ(QApplication::clipboard()->text(), "vorher");
}

}  // namespace
