// The password dialog: what each of its forms shows, when OK may be pressed, the refusal of two
// different entries, a second run over the first run's entries, and the certificate import.
#include "gui/PasswordEdit.h"
#include "kalvor/shell/NewPasswordDlg.h"
#include "kalvor/shell/Settings.h"

#include "dblib/Lodriner.h"
#include "dblib/StoredPassword.h"
#include "platform/RegistryStore.h"

#include "../ShellTestSupport.h"
#include "fixtures/GuiTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

struct PasswordBox {
    QString caption;
    QString text;
    // The default differs from the icons the tests expect, so a box that never appeared fails the
    // comparison.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the next message box with its first button and keeps what it said.
void AnswerPasswordBox(PasswordBox* box)
{
    // The handler runs later, when a box opens, so the structure behind the pointer must live
    // until then.
    kvtest::WhenModal(
        [box](QWidget* modal) {
            auto* messageBox = static_cast<QMessageBox*>(modal);
            box->caption = messageBox->windowTitle();
            box->text = messageBox->text();
            box->icon = messageBox->icon();
            // Clicked last, after the texts have been copied, because the click closes the box.
            messageBox->buttons().first()->click();
        },
        "QMessageBox");
}

void RetypePassword(CPasswordEdit* edit, const QString& text)
{
    // Typing into a filled field would add to the old text instead of replacing it.
    edit->clear();
    kvtest::TypeText(edit, text);
}

class NewPasswordDlgTest : public shelltest::ShellTest {
protected:
    QPushButton* Button(const char* name) { return kvtest::Child<QPushButton>(&dlg, name); }

    // Runs the dialog modally with script acting on it; whatever the script leaves open is cancelled.
    int Run(const std::function<void()>& script)
    {
        // Armed before exec, which blocks until the dialog closes; the script therefore runs
        // inside the modal loop.
        kvtest::WhenModal(
            [&](QWidget*) {
                script();
                // Without this a script that presses nothing would leave exec waiting forever.
                // After a successful OK the dialog is already hidden, so its Accepted result is
                // not overwritten.
                if (dlg.isVisible())
                    dlg.reject();
            },
            "CNewPasswordDlg");
        return dlg.exec();
    }

    // One dialog for the whole test, so a second Run meets the members and entries left by the
    // first.
    CNewPasswordDlg dlg;
};

TEST_F(NewPasswordDlgTest, EachFormShowsItsFieldsAndTexts)
{
    struct Case {
        const char* form;
        // Changes the public members before the dialog is shown; the checks expect the fields to
        // follow them from that moment.
        std::function<void(CNewPasswordDlg&)> setUp;
        const char* caption;
        const char* newLabel;
        bool old, confirm, mustChange, import;
    };
    const Case cases[] = {
        {"as constructed", [](CNewPasswordDlg&) {}, "Neues Passwort festlegen", "Neues Passwort:", false, true, true, false},
        {"forced change",
         [](CNewPasswordDlg& d) {
             d.m_strCaption = "Sie müssen Ihr Passwort ändern";
             d.m_bShowOld = true;
             d.m_bShowMustChange = false;
         },
         "Sie müssen Ihr Passwort ändern", "Neues Passwort:", true, true, false, false},
        {"database password",
         [](CNewPasswordDlg& d) {
             d.m_strCaption = "Datenbankkennwort eingeben";
             d.m_strNewLabel = "Passwort:";
             d.m_strCheckText = "Kennwort verschlüsselt im Profil speichern";
             d.m_bShowMustChange = false;
             d.m_bShowConfirm = false;
             d.m_bShowImport = true;
         },
         "Datenbankkennwort eingeben", "Passwort:", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        CNewPasswordDlg form;
        c.setUp(form);
        // Set to 0 so that the 1 expected below can only have come from showing the dialog.
        form.m_bMustChange = 0;
        // show is enough to fill the fields and does not block, so no modal handler is needed.
        form.show();
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(kvtest::Child<QLabel>(&form, "newLabel")->text(), QString::fromUtf8(c.newLabel));
        EXPECT_EQ(kvtest::Child<CPasswordEdit>(&form, "old")->isVisible(), c.old);
        EXPECT_EQ(kvtest::Child<QLabel>(&form, "oldLabel")->isVisible(), c.old);
        EXPECT_EQ(kvtest::Child<CPasswordEdit>(&form, "confirm")->isVisible(), c.confirm);
        EXPECT_EQ(kvtest::Child<QLabel>(&form, "confirmLabel")->isVisible(), c.confirm);
        EXPECT_EQ(kvtest::Child<QCheckBox>(&form, "mustChange")->isVisible(), c.mustChange);
        EXPECT_EQ(kvtest::Child<QPushButton>(&form, "import")->isVisible(), c.import);
        // In each form the new password is still empty, and that alone keeps OK disabled.
        EXPECT_FALSE(kvtest::Child<QPushButton>(&form, "ok")->isEnabled());
        // The box starts ticked at every run, whatever the member held before.
        EXPECT_TRUE(kvtest::Child<QCheckBox>(&form, "mustChange")->isChecked());
        EXPECT_EQ(form.m_bMustChange, 1);
        form.close();
    }
}

TEST_F(NewPasswordDlgTest, OkNeedsTheNewPasswordAndTheConfirmationWhereThereIsOne)
{
    dlg.show();
    QPushButton* ok = Button("ok");
    kvtest::TypeText(kvtest::Ui(&dlg).Get<CPasswordEdit>("new"), "neu");
    EXPECT_FALSE(ok->isEnabled()) << "the confirmation is still empty";
    // "n" does not match "neu", yet OK becomes available: while typing, only emptiness counts.
    // Equality is checked when OK is pressed.
    kvtest::TypeText(kvtest::Ui(&dlg).Get<CPasswordEdit>("confirm"), "n");
    EXPECT_TRUE(ok->isEnabled());
    kvtest::Ui(&dlg).Get<CPasswordEdit>("new")->clear();
    EXPECT_FALSE(ok->isEnabled()) << "an empty new password cannot be confirmed";
    dlg.close();

    CNewPasswordDlg prompt;
    // The form is chosen before show. Without a confirmation field, its emptiness must not hold OK
    // back.
    prompt.m_bShowConfirm = false;
    prompt.show();
    kvtest::TypeText(kvtest::Child<CPasswordEdit>(&prompt, "new"), "D");
    EXPECT_TRUE(kvtest::Child<QPushButton>(&prompt, "ok")->isEnabled()) << "the first character is enough";
    prompt.close();
}

TEST_F(NewPasswordDlgTest, DifferentEntriesAreRefusedAndTheDialogStays)
{
    dlg.m_bShowOld = true;
    PasswordBox box;
    bool stayedOpen = false;
    const int result = Run([&] {
        kvtest::TypeText(kvtest::Ui(&dlg).Get<CPasswordEdit>("old"), QStringLiteral("Alt-1"));
        kvtest::TypeText(kvtest::Ui(&dlg).Get<CPasswordEdit>("new"), QStringLiteral("Grüße-2"));
        // Differs from the new password only in the case of the first letter, which must be enough
        // for a refusal.
        kvtest::TypeText(kvtest::Ui(&dlg).Get<CPasswordEdit>("confirm"), QStringLiteral("grüße-2"));
        // Must be armed before the click, since the click does not return until the warning has
        // been answered.
        AnswerPasswordBox(&box);
        kvtest::Click(Button("ok"));
        // Noted inside the script; after Run the dialog is closed in any case.
        stayedOpen = dlg.isVisible();
        // Only the confirmation is retyped: the refusal must have left the other two entries in
        // place for the second OK to succeed.
        RetypePassword(kvtest::Ui(&dlg).Get<CPasswordEdit>("confirm"), QStringLiteral("Grüße-2"));
        kvtest::Click(Button("ok"));
    });
    EXPECT_EQ(box.caption, "Achtung");
    EXPECT_EQ(box.text, QStringLiteral("Die beiden Passwörter stimmen nicht überein! Bitte geben Sie sie erneut ein."));
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(result, QDialog::Accepted);
    // The texts are the passwords as typed, compared with case.
    EXPECT_EQ(dlg.m_strOld, "Alt-1");
    EXPECT_EQ(dlg.m_strNew, "Grüße-2");
    EXPECT_EQ(dlg.m_strConfirm, "Grüße-2");
}

TEST_F(NewPasswordDlgTest, ASecondRunShowsTheLastEntriesReadyToConfirm)
{
    dlg.m_bShowOld = true;
    ASSERT_EQ(Run([&] {
                  kvtest::TypeText(kvtest::Ui(&dlg).Get<CPasswordEdit>("old"), "Alt-1");
                  kvtest::TypeText(kvtest::Ui(&dlg).Get<CPasswordEdit>("new"), "Neu-2");
                  kvtest::TypeText(kvtest::Ui(&dlg).Get<CPasswordEdit>("confirm"), "Neu-2");
                  // Unticked to show both that OK passes the choice on as 0 and that the next run
                  // ticks the box again.
                  kvtest::Child<QCheckBox>(&dlg, "mustChange")->setChecked(false);
                  kvtest::Click(Button("ok"));
              }),
              QDialog::Accepted);
    EXPECT_EQ(dlg.m_bMustChange, 0);

    bool okEnabled = false, ticked = false;
    QString old, fresh, confirm, shown;
    // The values are copied while the dialog is open. Nothing is typed, so OK can only work with
    // the entries of the first run.
    ASSERT_EQ(Run([&] {
                  okEnabled = Button("ok")->isEnabled();
                  ticked = kvtest::Child<QCheckBox>(&dlg, "mustChange")->isChecked();
                  old = kvtest::Ui(&dlg).Get<CPasswordEdit>("old")->GetPassword();
                  fresh = kvtest::Ui(&dlg).Get<CPasswordEdit>("new")->GetPassword();
                  confirm = kvtest::Ui(&dlg).Get<CPasswordEdit>("confirm")->GetPassword();
                  // displayText is what the user sees, whereas GetPassword gives the real text;
                  // the two must differ.
                  shown = kvtest::Ui(&dlg).Get<CPasswordEdit>("new")->displayText();
                  kvtest::Click(Button("ok"));
              }),
              QDialog::Accepted);
    EXPECT_TRUE(okEnabled);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(old, "Alt-1");
    EXPECT_EQ(fresh, "Neu-2");
    EXPECT_EQ(confirm, "Neu-2");
    EXPECT_NE(shown, "Neu-2") << "the fields never show a password";
}

TEST_F(NewPasswordDlgTest, ImportedCertificateGivesThePasswordAndReloadsTheSettings)
{
    const std::string kalvor = kSettingsKey;
    const RegistryStore store(machineStore, RegistryScope::Machine);
    // The installed version is stored as the text "1.00". It matches a certificate entry with 1.0
    // and not one with 2.0.
    ASSERT_TRUE(store.Write(kalvor + "\\Common", "Version", RegistryValue::String("1.00")).Ok());
    LoadSettings();
    // A known user name makes it visible whether an import has changed the settings.
    SetDatabaseUser("alter_benutzer");

    struct Case {
        const char* name;
        double version;
        bool imported;
    };
    // The refused case has to come first: a successful import replaces the database user, after
    // which "alter_benutzer" could no longer be expected.
    const Case cases[] = {{"other version", 2.0, false}, {"matching version", 1.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = folder / (std::string(c.name) + ".dbc");
        // The certificate carries the password in its stored form, and the import must give back
        // the plain text. Only the version in the entry list varies between the cases.
        shelltest::WriteText(file, WriteCertificate("Büro", 1.0, "zert_benutzer", EncodeStoredPassword("Zert-Geheim"),
                                                    {{"Kalvor", c.version, kalvor + "\\Database"}}));
        CNewPasswordDlg prompt;
        prompt.m_bShowConfirm = false;
        prompt.m_bShowImport = true;
        // A prior entry that a refused import must leave untouched and a successful one must
        // replace.
        prompt.m_strNew = "vorher";
        PasswordBox box;
        QString shown;
        bool okEnabled = false;
        kvtest::WhenModal(
            [&](QWidget*) {
                // Nested because the file chooser opens while the password dialog is still modal;
                // it has to be armed before the import button is clicked.
                kvtest::WhenModal(
                    [&](QWidget* chooser) {
                        auto* fileDialog = static_cast<QFileDialog*>(chooser);
                        EXPECT_EQ(fileDialog->nameFilters(), QStringList{"Sicherheitszertifikate (*.dbc)"});
                        kvtest::ChooseFile(fileDialog, QString::fromStdString(file.string()));
                    },
                    "QFileDialog");
                // Only the refused certificate brings up a message, so only then is an answer
                // prepared.
                if (!c.imported)
                    AnswerPasswordBox(&box);
                kvtest::Click(kvtest::Child<QPushButton>(&prompt, "import"));
                // The click returns after the chooser and any message have closed, so the field
                // already shows the outcome.
                shown = kvtest::Child<CPasswordEdit>(&prompt, "new")->GetPassword();
                okEnabled = kvtest::Child<QPushButton>(&prompt, "ok")->isEnabled();
                // The dialog is cancelled even after a successful import. The settings checked
                // below must hold the certificate's values all the same, so they do not depend on
                // OK.
                prompt.reject();
            },
            "CNewPasswordDlg");
        prompt.exec();

        EXPECT_EQ(prompt.m_bImported, c.imported);
        if (c.imported) {
            EXPECT_EQ(shown, "Zert-Geheim");
            EXPECT_TRUE(okEnabled);
            // The settings hold the certificate's values, so that the next save keeps them.
            EXPECT_EQ(GetDatabaseUser(), "zert_benutzer");
            EXPECT_EQ(GetDatabasePassword(), "Zert-Geheim");
        } else {
            EXPECT_EQ(box.caption, "Achtung");
            EXPECT_TRUE(box.text.startsWith("Das Sicherheitszertifikat konnte nicht geladen werden!")) << box.text.toStdString();
            EXPECT_EQ(box.icon, QMessageBox::Critical);
            EXPECT_EQ(shown, "vorher");
            // A refused certificate must change neither the field nor the settings.
            EXPECT_EQ(GetDatabaseUser(), "alter_benutzer");
        }
    }
}

}  // namespace
