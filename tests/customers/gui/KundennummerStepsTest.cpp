// The customer-number steps of the customer data page with the messages the user sees: a field copy
// whose block is used up says that it hands out a provisional number, and the master says what it
// converted; neither says anything where nothing happens.
#include "kalvor/customers/CustomerNumbers.h"

#include "fixtures/CustomerNumbersFixture.h"
#include "fixtures/GuiTest.h"

#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct StepsBox {
    QString caption, text;
    QMessageBox::Icon icon;
};

void AnswerNextStepsBox(std::vector<StepsBox>& boxes)
{
    kvtest::WhenModal(
        [&boxes](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            boxes.push_back({box->windowTitle(), box->text(), box->icon()});
            box->buttons().first()->click();
        },
        "QMessageBox");
}

using KundennummerStepsTest = customerstest::NumbersTest;

TEST_P(KundennummerStepsTest, FieldCopyAnnouncesItsProvisionalNumber)
{
    SetFieldCopy();
    SetCounter("Kundennummer = 1234, KundenStart = 2499, KundenMax = 2500, LfdVorl = 0");
    bool provisional = true;
    EXPECT_EQ(ReserveKundennummer(nullptr, &provisional).Str(), "2500");
    EXPECT_FALSE(provisional);

    std::vector<StepsBox> boxes;
    AnswerNextStepsBox(boxes);
    EXPECT_EQ(ReserveKundennummer(nullptr, &provisional).Str(), "#2500#1");
    EXPECT_TRUE(provisional);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Kalvor");
    EXPECT_EQ(boxes[0].text,
              "Es ist keine reservierte Kundennummer mehr frei ! Es wird eine vorläufige Kundennummer vergeben!!!");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);

    // Abandoning the customer gives a block number back, a provisional one never.
    GiveBackKundennummer("#2500#1");
    GiveBackKundennummer("2500");
    EXPECT_EQ(Counter("KundenStart"), "2499");
    EXPECT_EQ(Counter("LfdVorl"), "1");
}

TEST_P(KundennummerStepsTest, MasterConvertsOnLoadAndSaysSo)
{
    SetCounter("Kundennummer = 1234");
    const int kdId = NewCustomer("Hans", "Meier", "#2500#1");
    std::filesystem::create_directories(documents / "Meier_Hans_#2500#1");

    SetFieldCopy();
    EXPECT_EQ(ConvertKundennummerOnLoad(nullptr, kdId, "#2500#1").Str(), "#2500#1");
    EXPECT_EQ(Counter("Kundennummer"), "1234");

    SetRemoteMaster();
    std::vector<StepsBox> boxes;
    AnswerNextStepsBox(boxes);
    EXPECT_EQ(ConvertKundennummerOnLoad(nullptr, kdId, "#2500#1").Str(), "1235");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Die vorläufige Kundennummer: #2500#1wurde in die endgültige Kundennummer: 1235umgewandelt");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(std::filesystem::is_directory(documents / "Meier_Hans_1235"));

    // Final numbers load as they are.
    EXPECT_EQ(ConvertKundennummerOnLoad(nullptr, kdId, "1235").Str(), "1235");
    EXPECT_EQ(Counter("Kundennummer"), "1235");
}

KALVOR_INSTANTIATE_ENGINES(KundennummerStepsTest);

} // namespace
