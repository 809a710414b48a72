// The failed-operation box: caption "FEHLER", the operation's message with the table, OK only.
#include "kalvor/shell/TableErrorBox.h"

#include "fixtures/GuiTest.h"

#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs a list of error-box calls and compares the caption, text, buttons and icon of the box that
// opens with the expected values. A call goes through ShowAndRead, whose handler copies the box's
// properties into this struct and then presses OK. The comparison therefore works on copies, after
// the box has been answered.
struct Shown {
    QString caption, text;
    QMessageBox::StandardButtons buttons;
    // Counted apart from the standard buttons, because a button added with its own text would not
    // show up in those flags.
    int buttonCount = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The handler has to be registered before show() runs, since it is what answers the box; it fills
// the result through the captured reference.
Shown ShowAndRead(const std::function<void()>& show)
{
    Shown shown;
    kvtest::WhenModal(
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            shown.caption = box->windowTitle();
            shown.text = box->text();
            shown.buttons = box->standardButtons();
            shown.buttonCount = static_cast<int>(box->buttons().size());
            shown.icon = box->icon();
            // Last, because the click closes the box; everything to be compared has been copied by
            // then.
            box->button(QMessageBox::Ok)->click();
        },
        "QMessageBox");
    show();
    return shown;
}

TEST(TableErrorBoxTest, ShowsTheOperationsMessageWithTheTable)
{
    // With an empty table name the text stops after the colon and blank, without a "Tabelle: "
    // part.
    const struct {
        std::function<void()> show;
        const char* text;
    } cases[] = {
        {[] { ShowReadError(nullptr, "Kunden"); },
         "Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Kunden"},
        {[] { ShowReadError(nullptr, "Haftpflicht Teil 2"); },
         "Es konnten keine Daten aus der Tabelle gelesen werden: Tabelle: Haftpflicht Teil 2"},
        {[] { ShowReadError(nullptr, ""); }, "Es konnten keine Daten aus der Tabelle gelesen werden: "},
        {[] { ShowTableError(nullptr, kTextUpdateFailed, "Vertragsdaten"); },
         "Tabelle konnte nicht aktualisiert werden:\nTabelle: Vertragsdaten"},
        {[] { ShowTableError(nullptr, kTextDeleteFailed, "Hausrat"); },
         "Tabelle konnte nicht gelöscht werden\nTabelle: Hausrat"},
        {[] { ShowTableError(nullptr, kTextNewIdFailed, "Firmen"); },
         "Ermittlung der neuen ID nach einem Insert schlug fehl:\nTabelle: Firmen"},
        {[] { ShowTableError(nullptr, kTextInsertFailed, "Vertragsdaten"); },
         "Es konnten keine neuen Daten eingetragen werden\nTabelle: Vertragsdaten"},
    };
    for (const auto& c : cases) {
        const Shown shown = ShowAndRead(c.show);
        EXPECT_EQ(shown.caption, "FEHLER");
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.buttons, QMessageBox::Ok) << c.text;
        EXPECT_EQ(shown.buttonCount, 1) << c.text;
        EXPECT_EQ(shown.icon, QMessageBox::NoIcon) << c.text;
    }
}

}  // namespace
