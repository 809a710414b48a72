// Return in a form's field presses no button; Escape and a focused button work as usual.
#include "gui/KalvorDialog.h"

#include "fixtures/GuiTest.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A line edit "edit" and OK (the default button, "ok") / Cancel, inside host, wired to dialog.
void AddForm(QDialog* dialog, QWidget* host)
{
    auto* layout = new QVBoxLayout(host);
    auto* edit = new QLineEdit(host);
    edit->setObjectName("edit");
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, host);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

// Shows the dialog, types into its edit and presses the key there; true when the dialog closed.
bool KeyInEditCloses(QDialog& dialog, Qt::Key key)
{
    dialog.show();
    QLineEdit* edit = kvtest::Child<QLineEdit>(&dialog, "edit");
    edit->setFocus();
    kvtest::TypeText(edit, "Müller");
    QTest::keyClick(edit, key);
    return !dialog.isVisible();
}

TEST(KalvorDialogTest, ReturnAndEnterInAFieldLeaveTheDialogOpen)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The same form on a plain dialog closes: the key would press OK.
        QDialog plain;
        AddForm(&plain, &plain);
        EXPECT_TRUE(KeyInEditCloses(plain, key));
        EXPECT_EQ(plain.result(), QDialog::Accepted);

        CKalvorDialog dialog;
        AddForm(&dialog, &dialog);
        EXPECT_FALSE(KeyInEditCloses(dialog, key));
        EXPECT_EQ(kvtest::Child<QLineEdit>(&dialog, "edit")->text(), "Müller");
    }
}

TEST(KalvorDialogTest, EscapeRejectsAndAFocusedButtonAnswersReturn)
{
    CKalvorDialog escaped;
    AddForm(&escaped, &escaped);
    EXPECT_TRUE(KeyInEditCloses(escaped, Qt::Key_Escape));
    EXPECT_EQ(escaped.result(), QDialog::Rejected);

    CKalvorDialog pressed;
    AddForm(&pressed, &pressed);
    pressed.show();
    QPushButton* ok = kvtest::Child<QPushButton>(&pressed, "ok");
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_FALSE(pressed.isVisible());
    EXPECT_EQ(pressed.result(), QDialog::Accepted);
}

TEST(KalvorDialogTest, GuardedPageKeepsReturnFromTheDialogAroundIt)
{
    QDialog dialog;
    auto* page = new QWidget(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(page);
    AddForm(&dialog, page);
    IgnoreEnterKey(page);
    EXPECT_FALSE(KeyInEditCloses(dialog, Qt::Key_Return));
}

}  // namespace
