// The password dialog as the login shows it for the database password: with the database's reason of
// several lines, over a parent that is not on screen yet (the login asks before it shows itself) or is.
#include "gui/PasswordEntryDlg.h"

#include "fixtures/GuiTest.h"

#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(PasswordEntryDlg, TheReasonIsShownWholeAndTheDialogStandsInTheMiddle)
{
    const CString reason(
        "Die Verbindung zur Datenbank kam nicht zustande:\n"
        "Der Datenbankserver lässt diesen Computer nicht zu: In seiner Datei pg_hba.conf steht keine Zeile für diesen "
        "Computer. Der Administrator des Servers trägt dort eine Zeile für die Adresse dieses Computers (mit Datenbank "
        "und Benutzer) ein und lässt den Server seine Einstellungen neu laden.\n"
        "connection to server at \"10.1.1.9\", port 5432 failed: FATAL:  no pg_hba.conf entry for host \"10.1.1.5\", "
        "user \"kalvor\", database \"kalvor\", no encryption");
    for (const bool parentShown : {false, true}) {
        SCOPED_TRACE(parentShown ? "parent shown" : "parent not shown yet");
        QDialog parent;
        parent.resize(500, 300);
        if (parentShown) {
            parent.move(60, 40);
            kvtest::ShowActive(&parent);
        }
        CPasswordEntryDlg dlg(&parent);
        dlg.m_bShowMustChange = false;
        dlg.m_bShowConfirm = false;
        dlg.m_strCaption = "Datenbankkennwort eingeben";
        dlg.m_strNewLabel = "Passwort:";
        dlg.m_strReason = reason;
        // Twice: a second run (the password was refused again) is laid out and placed as the first.
        for (int run = 0; run < 2; ++run) {
            dlg.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
            kvtest::ExpectFitsScreen(&dlg);
            auto* shown = kvtest::Child<QLabel>(&dlg, "reason");
            EXPECT_EQ(shown->text(), QString::fromStdString(reason.Str()));
            EXPECT_GE(shown->height(), shown->heightForWidth(shown->width())) << "the reason is cut";
            const QPoint middle = parentShown ? parent.frameGeometry().center()
                                              : parent.screen()->availableGeometry().center();
            EXPECT_LE((dlg.frameGeometry().center() - middle).manhattanLength(), 4)
                << dlg.frameGeometry().x() << "," << dlg.frameGeometry().y();
            dlg.reject();
        }
    }
}

} // namespace
