// The window registry: a request or page that no part has registered gets its stand-in, a registered one
// is what the caller gets.
#include "kalvor/shell/KundenPage.h"
#include "kalvor/shell/Placeholders.h"
#include "kalvor/shell/WindowRegistry.h"

#include "fixtures/GuiTest.h"

#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Asks the registry for dialogs and pages with and without a registration, and checks what the
// caller gets. A dialog is found by the type of its request, a page by its name. The pages are
// driven in a fixed order: MakePage, SetKunde where a customer matters, Create with a parent, then
// GetWindow to look at the result.
struct TestRequest {
    int value = 0;
};

// A page that shows the customer it was given.
class TestPage : public CKundenPage {
public:
    // Only stores the text; OnCreate puts it into the label, so a call after Create would not
    // change what is shown.
    void SetKunde(int kdId, int mode) override { m_text = QStringLiteral("%1/%2").arg(kdId).arg(mode); }

protected:
    QWidget* OnCreate(QWidget* parent) override { return new QLabel(m_text, parent); }

private:
    QString m_text;
};

TEST(WindowRegistryTest, ARequestNobodyRegisteredShowsTheNoticeUntilItsWindowRegisters)
{
    QString notice;
    kvtest::WhenModal([&](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>("notice"))
            notice = label->text();
        static_cast<QDialog*>(modal)->accept();
    });
    EXPECT_EQ(RunDialog(TestRequest{1}), windowregistry::kNotRegistered);
    EXPECT_EQ(notice, QString::fromUtf8(kNotAvailableText));

    // 21 comes back as 42, so the request reaches the registered function and that function's
    // result is what RunDialog returns.
    RegisterDialog<TestRequest>([](const TestRequest& request) { return request.value * 2; });
    EXPECT_EQ(RunDialog(TestRequest{21}), 42);
}

TEST(WindowRegistryTest, APageNobodyRegisteredIsItsStandIn)
{
    QWidget host;
    // The resubmission list of one customer.
    std::unique_ptr<CKundenPage> resubmissions = MakePage(kWiedervorlagePage);
    resubmissions->SetKunde(7, 1);
    ASSERT_TRUE(resubmissions->Create(&host));
    auto* list = qobject_cast<CResubmissionListPlaceholder*>(resubmissions->GetWindow());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->m_nKdId, 7);
    EXPECT_EQ(list->m_nMode, 1);

    // Any other: its name over the notice.
    std::unique_ptr<CKundenPage> other = MakePage("Testseite ohne Teil");
    ASSERT_TRUE(other->Create(&host));
    EXPECT_TRUE(other->GetWindow()->findChild<QLabel*>("notice"));
    bool titled = false;
    // The title is looked for by its text among all labels, as the notice is a label in the same
    // window.
    for (QLabel* label : other->GetWindow()->findChildren<QLabel*>())
        titled = titled || label->text() == "Testseite ohne Teil";
    EXPECT_TRUE(titled);
}

TEST(WindowRegistryTest, ARegisteredPageReplacesTheStandIn)
{
    RegisterPage("Testseite", [] { return std::make_unique<TestPage>(); });
    std::unique_ptr<CKundenPage> page = MakePage("Testseite");
    page->SetKunde(12, 1);
    QWidget host;
    ASSERT_TRUE(page->Create(&host));
    auto* label = qobject_cast<QLabel*>(page->GetWindow());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "12/1");
}

} // namespace
