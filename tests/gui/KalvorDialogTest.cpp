// Return in a form's field presses no button; Escape and a focused button work as usual. The dialog reads
// its data once, at its first show, before it is placed and on screen. A dialog that closes, or is
// destroyed, with the focus in a field runs no handler of leaving it and exchanges no data.
#include "gui/KalvorDialog.h"

#include "gui/DataExchange.h"
#include "gui/DialogParts.h"

#include "fixtures/GuiTest.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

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

// A form whose store button "Übernehmen" Return presses while it is shown.
class CStoringDialog : public CKalvorDialog {
public:
    CStoringDialog()
    {
        AddForm(this, this);
        store = new QPushButton(QStringLiteral("Übernehmen"), this);
        layout()->addWidget(store);
        connect(store, &QPushButton::clicked, this, [this] { ++stored; });
        SetReturnButton(store);
    }

    QPushButton* store;
    int stored = 0;
};

TEST(KalvorDialogTest, ReturnPressesTheDialogsReturnButtonOnlyWhileItIsShownAndEnabled)
{
    const struct {
        const char* what;
        bool shown;
        bool enabled;
        int stored;
    } cases[] = {{"shown", true, true, 1}, {"hidden", false, true, 0}, {"disabled", true, false, 0}};
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            CStoringDialog dialog;
            dialog.store->setVisible(c.shown);
            dialog.store->setEnabled(c.enabled);
            // Never OK, whatever the store button does.
            EXPECT_FALSE(KeyInEditCloses(dialog, key));
            EXPECT_EQ(dialog.stored, c.stored);
        }
}

// A dialog that records its initialisations. Like a dialog that shows a group only in one mode, its
// initialisation changes its size.
class CRecordingDialog : public CKalvorDialog {
public:
    CRecordingDialog(QWidget* parent, bool everyShow)
        : CKalvorDialog(parent)
        , m_bEveryShow(everyShow)
    {
        resize(100, 100);
    }

    int inits = 0;
    // Whether the window was already on screen when the initialisation ran (a message box it opens
    // would then come up over a half-filled dialog), and where the dialog stood: a message box of the
    // initialisation is centred there.
    bool onScreenAtInit = false;
    QPoint centreAtInit;

protected:
    void OnInitDialog() override
    {
        ++inits;
        onScreenAtInit = windowHandle() && windowHandle()->isVisible();
        centreAtInit = frameGeometry().center();
        resize(400, 300);
    }
    bool InitOnEveryShow() const override { return m_bEveryShow; }

private:
    bool m_bEveryShow;
};

TEST(KalvorDialogTest, InitRunsAtTheFirstShowOrAtEveryShowWhenTheDialogSaysSo)
{
    for (const bool everyShow : {false, true}) {
        CRecordingDialog dialog(nullptr, everyShow);
        EXPECT_EQ(dialog.inits, 0) << "the caller sets the dialog's members after constructing it";
        dialog.show();
        EXPECT_EQ(dialog.inits, 1);
        dialog.hide();
        dialog.show();
        EXPECT_EQ(dialog.inits, everyShow ? 2 : 1) << "every show: " << everyShow;
    }
}

TEST(KalvorDialogTest, InitRunsOverTheParentBeforeTheDialogIsOnScreenAndIsCentredAfterIt)
{
    QWidget parent;
    parent.setGeometry(100, 100, 600, 400);
    parent.show();
    CRecordingDialog dialog(&parent, false);
    dialog.show();
    EXPECT_FALSE(dialog.onScreenAtInit);
    const auto offCentre = [&parent](QPoint point) { return (point - parent.frameGeometry().center()).manhattanLength(); };
    // A box of the initialisation comes up over the parent, not in the screen's corner.
    EXPECT_LE(offCentre(dialog.centreAtInit), 40);
    // Centred over the parent with the size the initialisation gave it; placed only before it, the
    // dialog would grow from the top left corner of a 100x100 frame and hang off to the lower right.
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    EXPECT_LE(offCentre(dialog.frameGeometry().center()), 40);
}

// A form as AddForm makes it; the initialisation adds a part of the given size above the edit (as a line
// dialog adds the panel of its contract's kind) and puts the focus on the edit.
class CGrowingDialog : public CKalvorDialog {
public:
    explicit CGrowingDialog(QSize part) : m_part(part) { AddForm(this, this); }

protected:
    void OnInitDialog() override
    {
        auto* part = new QWidget(this);
        part->setObjectName("part");
        part->setMinimumSize(m_part);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, part);
        kvtest::Child<QLineEdit>(this, "edit")->setFocus();
    }

private:
    QSize m_part;
};

// Larger than the work area (higher, wider or both, by what the initialisation added), the dialog scrolls
// its form and keeps its buttons on screen below it, the focus where the initialisation put it.
TEST(KalvorDialogTest, ADialogLargerThanTheWorkAreaScrollsItsFormAndKeepsItsButtonsOnScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QSize part : {QSize(100, area.height() + 200), QSize(area.width() + 200, 100),
                             area.size() + QSize(200, 200)}) {
        SCOPED_TRACE(std::to_string(part.width()) + "x" + std::to_string(part.height()));
        CGrowingDialog dialog(part);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(area.contains(dialog.frameGeometry()));
        auto* scroll = dialog.findChild<QScrollArea*>("dialogScroll");
        ASSERT_NE(scroll, nullptr);
        EXPECT_TRUE(scroll->widget()->isAncestorOf(kvtest::Child<QWidget>(&dialog, "part")));
        EXPECT_TRUE(scroll->widget()->isAncestorOf(kvtest::Child<QLineEdit>(&dialog, "edit")));
        auto* ok = kvtest::Child<QPushButton>(&dialog, "ok");
        EXPECT_FALSE(scroll->isAncestorOf(ok));
        EXPECT_TRUE(ok->isVisible());
        EXPECT_TRUE(area.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        EXPECT_EQ(dialog.focusWidget(), kvtest::Child<QLineEdit>(&dialog, "edit"));
    }
}

// A form narrower than its caption: the dialog is widened about where it was centred, up to the work area
// (a caption longer than the screen is wide gives no scroll bar).
TEST(KalvorDialogTest, ADialogIsAtLeastAsWideAsItsCaptionAllows)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const int words : {2, 60}) {
        SCOPED_TRACE(words);
        CKalvorDialog dialog;
        AddForm(&dialog, &dialog);
        dialog.setWindowTitle(QStringLiteral("Versicherungsgesellschaften ").repeated(words).trimmed());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const int border = dialog.frameGeometry().width() - dialog.width();
        EXPECT_EQ(dialog.width(), std::min(CaptionWidth(&dialog), area.width() - border));
        EXPECT_TRUE(area.contains(dialog.frameGeometry()));
        EXPECT_EQ(dialog.findChild<QScrollArea*>(), nullptr);
        EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - area.center().x()), 1);
    }
}

// The message boxes of the dialog parts show a caption longer than their text whole too (WhenModal checks
// each box it answers), and stay on the screen.
TEST(KalvorDialogTest, AMessageBoxIsAtLeastAsWideAsItsCaptionAllows)
{
    const QString caption = QStringLiteral("Fehlende oder ungültige EMail-Adresse");
    QRect shown;
    kvtest::WhenModal([&shown](QWidget* box) {
        shown = box->frameGeometry();
        static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(AskJaNein(nullptr, "frage", caption, QStringLiteral("Weiter?")));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(shown));
    kvtest::WhenModal([](QWidget* box) { static_cast<QMessageBox*>(box)->accept(); });
    ShowNotice(nullptr, "hinweis", QMessageBox::Information, caption, QStringLiteral("Nein."));
}

// A window that says something as it closes (a save that found its row gone): the box over it, shown while
// the window is going, is as large as its text and button, whichever step of the closing shows it.
class ClosingDialog : public QDialog {
public:
    enum class Step { BeforeDone, AfterDone, Hide, Close };
    explicit ClosingDialog(Step step) : m_step(step) { resize(300, 200); }
    void done(int result) override
    {
        if (m_step == Step::BeforeDone)
            Tell();
        QDialog::done(result);
        if (m_step == Step::AfterDone)
            Tell();
    }

protected:
    void hideEvent(QHideEvent* event) override
    {
        QDialog::hideEvent(event);
        if (m_step == Step::Hide)
            Tell();
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (m_step == Step::Close)
            Tell();
        QDialog::closeEvent(event);
    }

private:
    void Tell()
    {
        ShowNotice(this, "hinweisBox", QMessageBox::Information, QStringLiteral("HINWEIS"),
                   QStringLiteral("Der Vertrag wurde inzwischen gelöscht."));
    }
    Step m_step;
};

TEST(KalvorDialogTest, AMessageBoxShownWhileItsWindowClosesShowsItsTextAndButton)
{
    for (const auto step : {ClosingDialog::Step::BeforeDone, ClosingDialog::Step::AfterDone,
                            ClosingDialog::Step::Hide, ClosingDialog::Step::Close}) {
        SCOPED_TRACE(static_cast<int>(step));
        ClosingDialog dialog(step);
        kvtest::ShowActive(&dialog);
        bool seen = false;
        kvtest::WhenModal(
            [&seen](QWidget* modal) {
                seen = true;
                auto* box = static_cast<QMessageBox*>(modal);
                const auto* text = box->findChild<QLabel*>("qt_msgbox_label");
                ASSERT_NE(text, nullptr);
                EXPECT_EQ(text->text(), QStringLiteral("Der Vertrag wurde inzwischen gelöscht."));
                QAbstractButton* ok = box->button(QMessageBox::Ok);
                ASSERT_NE(ok, nullptr);
                for (const QWidget* part : {static_cast<const QWidget*>(text), static_cast<const QWidget*>(ok)}) {
                    EXPECT_TRUE(part->isVisible());
                    EXPECT_FALSE(part->size().isEmpty()) << part->metaObject()->className();
                    EXPECT_TRUE(box->rect().contains(QRect(part->mapTo(box, QPoint(0, 0)), part->size())))
                        << part->metaObject()->className();
                }
                ok->click();
            },
            "QMessageBox");
        if (step == ClosingDialog::Step::Close)
            dialog.close();
        else
            dialog.reject();
        EXPECT_TRUE(seen);
    }
}

// A dialog that fits is not touched: the size and place of a plain dialog with the same form.
TEST(KalvorDialogTest, ADialogThatFitsKeepsItsSizeAndPlace)
{
    CKalvorDialog dialog;
    QDialog plain;
    for (QDialog* form : {static_cast<QDialog*>(&dialog), &plain}) {
        AddForm(form, form);
        auto* part = new QWidget(form);
        part->setMinimumSize(300, 200);
        static_cast<QVBoxLayout*>(form->layout())->insertWidget(0, part);
        form->show();
    }
    EXPECT_EQ(dialog.findChild<QScrollArea*>(), nullptr);
    EXPECT_EQ(dialog.geometry(), plain.geometry());
}

TEST(KalvorDialogTest, FitIntoAreaMovesAndShrinksByAsLittleAsItTakes)
{
    const QRect area(0, 30, 1024, 738);
    const struct {
        QRect wanted;
        QRect fitted;
    } cases[] = {
        {QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},  // inside: stays
        {QRect(100, 211, 600, 768), QRect(100, 30, 600, 738)},   // too high: as high as the area, at its top
        {QRect(900, 500, 400, 300), QRect(624, 468, 400, 300)},  // hangs over right and bottom: moved back
        {QRect(-50, 0, 400, 300), QRect(0, 30, 400, 300)},       // hangs over left and top
        {QRect(10, 40, 2000, 100), QRect(0, 40, 1024, 100)},     // too wide
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitIntoArea(c.wanted, area), c.fitted) << c.wanted.x() << "," << c.wanted.y();
}

// A dialog whose handler of leaving its total writes another field, as the sums' totals do, with a member
// of its own. The field it writes is made before the total and so destroyed before it: a handler run while
// the dialog is destroyed with the focus in the total would write into a freed field.
class CLeavingDialog : public CKalvorDialog {
public:
    explicit CLeavingDialog(int* leaves)
        : m_result(new QLineEdit(this)), m_total(new QLineEdit(this)), m_other(new QLineEdit(this))
    {
        m_total->setObjectName("total");
        auto* layout = new QVBoxLayout(this);
        for (QLineEdit* edit : {m_result, m_total, m_other})
            layout->addWidget(edit);
        OnLeave(m_total, [this, leaves] {
            ++*leaves;
            m_result->setText(m_total->text() + m_unit);
        });
    }

    QLineEdit* m_result;
    QLineEdit* m_total;
    QLineEdit* m_other;
    QString m_unit = QStringLiteral(" EUR");
};

TEST(KalvorDialogTest, NoLeaveHandlerRunsOnceTheDialogCloses)
{
    int leaves = 0;
    auto* dialog = new CLeavingDialog(&leaves);
    kvtest::ShowActive(dialog);
    kvtest::ReplaceText(dialog->m_total, "12");
    dialog->m_other->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(leaves, 1) << "leaving the field of an open dialog runs its handler";
    EXPECT_EQ(dialog->m_result->text(), "12 EUR");

    // Accepted: the focus comes back to the total of the closed dialog and leaves it again.
    kvtest::CloseWithLateFocus(dialog->m_total, [dialog] { dialog->done(QDialog::Accepted); });
    dialog->m_other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(dialog->m_total->hasFocus());
    EXPECT_EQ(leaves, 1);

    delete dialog;

    // Destroyed with the focus in the total, after the destructor of its own class has run.
    dialog = new CLeavingDialog(&leaves);
    kvtest::ShowActive(dialog);
    kvtest::CloseWithLateFocus(dialog->m_total, [dialog] { dialog->reject(); });
    delete dialog;
    EXPECT_EQ(leaves, 1);

    // Destroyed while open, the focus in the total.
    dialog = new CLeavingDialog(&leaves);
    kvtest::ShowActive(dialog);
    dialog->m_total->setFocus();
    ASSERT_TRUE(dialog->m_total->hasFocus());
    delete dialog;
    EXPECT_EQ(leaves, 1);
}

TEST(KalvorDialogTest, AClosedDialogExchangesNothingUntilItIsShownAgain)
{
    int leaves = 0;
    CLeavingDialog dialog(&leaves);
    dialog.show();
    dialog.m_total->setText("7");
    const auto taken = [&dialog] {
        QString value = "unchanged";
        CDataExchange dx(&dialog, true);
        DDX_Text(dx, dialog.m_total, value);
        return std::make_pair(value, dx.Failed());
    };
    EXPECT_EQ(taken(), std::make_pair(QString("7"), false));
    dialog.accept();
    // A pass now (from a late handler, a timer) neither reads nor checks, nor reports: it counts as failed.
    EXPECT_EQ(taken(), std::make_pair(QString("unchanged"), true));
    QString shown = "9";
    CDataExchange show(&dialog, false);
    DDX_Text(show, dialog.m_total, shown);
    EXPECT_EQ(dialog.m_total->text(), "7");
    dialog.show();
    EXPECT_EQ(taken(), std::make_pair(QString("7"), false));
}

// A form whose amount is checked each time it is left, as the line dialogs check theirs: "betrag", then
// "other", "ok", "cancel" ("Abbrechen"), and a button box whose reject button cancels too.
class CCheckingDialog : public CKalvorDialog {
public:
    CCheckingDialog()
        : betrag(new QLineEdit(this)), other(new QLineEdit(this)), ok(new QPushButton("OK", this)),
          cancel(new QPushButton("Abbrechen", this)), box(new QDialogButtonBox(QDialogButtonBox::Cancel, this))
    {
        betrag->setObjectName("betrag");
        ok->setObjectName("ok");
        cancel->setObjectName("cancel");
        auto* layout = new QVBoxLayout(this);
        for (QWidget* widget : std::initializer_list<QWidget*>{betrag, other, ok, cancel, box})
            layout->addWidget(widget);
        OnLeave(betrag, [this] {
            ++checks;
            CDataExchange dx(this, true);
            DDX_Amount(dx, betrag, value);
        });
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    QLineEdit* betrag;
    QLineEdit* other;
    QPushButton* ok;
    QPushButton* cancel;
    QDialogButtonBox* box;
    double value = 5.0;
    int checks = 0;
};

// Shows the dialog with a typo in its amount, the focus still in it.
void OpenWithTypo(CCheckingDialog& dialog)
{
    kvtest::ShowActive(&dialog);
    kvtest::ReplaceText(dialog.betrag, "12x");
    ASSERT_TRUE(dialog.betrag->hasFocus());
}

TEST(KalvorDialogTest, CancellingWithATypoInAFieldRunsNoCheckOfIt)
{
    const struct {
        const char* way;
        std::function<void(CCheckingDialog&)> cancel;
    } ways[] = {
        // The press takes the focus from the field before the click reaches the button.
        {"click on Abbrechen", [](CCheckingDialog& d) { QTest::mouseClick(d.cancel, Qt::LeftButton); }},
        {"click on the box's reject button",
         [](CCheckingDialog& d) { QTest::mouseClick(d.box->button(QDialogButtonBox::Cancel), Qt::LeftButton); }},
        {"Tab onto Abbrechen, Space",
         [](CCheckingDialog& d) {
             d.cancel->setFocus(Qt::TabFocusReason);
             QTest::keyClick(d.cancel, Qt::Key_Space);
         }},
        {"Escape", [](CCheckingDialog& d) { QTest::keyClick(d.betrag, Qt::Key_Escape); }},
        {"the window's close button", [](CCheckingDialog& d) { d.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        CCheckingDialog dialog;
        OpenWithTypo(dialog);
        kvtest::ShownBoxes boxes;
        way.cancel(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(boxes.seen, "");
        EXPECT_EQ(dialog.checks, 0);
        EXPECT_EQ(dialog.value, 5.0);
    }
}

TEST(KalvorDialogTest, LeavingAFieldForAnotherStillChecksItAlsoByWayOfAbbrechen)
{
    const struct {
        const char* way;
        std::function<void(CCheckingDialog&)> leave;
    } ways[] = {
        {"Tab to the next field", [](CCheckingDialog& d) { QTest::keyClick(d.betrag, Qt::Key_Tab); }},
        {"click into the next field", [](CCheckingDialog& d) { QTest::mouseClick(d.other, Qt::LeftButton); }},
        {"Tab onto Abbrechen, then on to another field",
         [](CCheckingDialog& d) {
             d.cancel->setFocus(Qt::TabFocusReason);
             EXPECT_EQ(d.checks, 0) << "not left yet";
             d.other->setFocus(Qt::TabFocusReason);
         }},
        {"press on Abbrechen, release off it, click into the next field",
         [](CCheckingDialog& d) {
             QTest::mousePress(d.cancel, Qt::LeftButton);
             QTest::mouseRelease(d.cancel, Qt::LeftButton, {}, QPoint(-20, -20));
             ASSERT_TRUE(d.isVisible());
             EXPECT_EQ(d.checks, 0) << "not left yet";
             QTest::mouseClick(d.other, Qt::LeftButton);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        CCheckingDialog dialog;
        OpenWithTypo(dialog);
        kvtest::ShownBoxes boxes;
        way.leave(dialog);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(boxes.seen, "dataExchangeBox: Bitte geben Sie eine Zahl ein.\n");
        EXPECT_EQ(dialog.checks, 1);
        // The field is the dialog's focus again (it has it once the dialog is active after the box).
        EXPECT_EQ(dialog.focusWidget(), dialog.betrag);
    }
}

}  // namespace
