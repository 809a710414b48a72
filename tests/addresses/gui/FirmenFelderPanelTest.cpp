// The company fields as the employer page and the company dialog share them: the texts go in and come
// back unchanged, each field stands behind its caption in tab order, and a host's extra row lines up.
#include "kalvor/addresses/FirmenFelderPanel.h"

#include "fixtures/GuiTest.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FirmenFelderPanelTest, ShowsAndReadsTheFiveTextsAndLeavesTheHostsValues)
{
    CFirmenFelderPanel panel;
    panel.ShowFirma(SFirmendaten{"Bäckerei Groß", "GmbH", "030-1", "030-2", "info@example.de", 5, 0});
    kvtest::Child<QLineEdit>(&panel, "fax")->setText("030-9");
    const SFirmendaten firma = panel.Firma(7, 1);
    EXPECT_EQ(firma.firma1, "Bäckerei Groß");
    EXPECT_EQ(firma.firma2, "GmbH");
    EXPECT_EQ(firma.telefon, "030-1");
    EXPECT_EQ(firma.fax, "030-9");
    EXPECT_EQ(firma.email, "info@example.de");
    EXPECT_EQ(firma.id, 7);
    EXPECT_EQ(firma.vgkz, 1);

    // An empty company empties the fields that showed the last one.
    panel.ShowFirma(SFirmendaten{});
    EXPECT_FALSE(panel.Firma(0, 0).HasText());
}

TEST(FirmenFelderPanelTest, FieldsStandBehindTheirCaptionsInTabOrderAndAHostRowLinesUp)
{
    QWidget host;
    auto* panel = new CFirmenFelderPanel(&host);
    auto* vgkz = new QLineEdit(&host);
    auto* vgkzCaption = new QLabel(QStringLiteral("VGKZ"), &host);
    panel->AddRow(vgkzCaption, vgkz);
    host.resize(400, 250);
    panel->resize(400, 250);
    host.show();

    const std::vector<std::pair<const char*, QString>> fields = {{"firma1", "Firma1"}, {"firma2", "Firma2"},
        {"telefon", "Telefon"}, {"fax", "Fax"}, {"email", "email:"}};
    QWidget* previous = nullptr;
    for (const auto& [name, caption] : fields) {
        auto* edit = kvtest::Child<QLineEdit>(panel, name);
        ASSERT_TRUE(edit);
        QLabel* label = nullptr;
        for (QLabel* candidate : panel->findChildren<QLabel*>())
            if (candidate->buddy() == edit)
                label = candidate;
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->text(), caption);
        EXPECT_LT(label->x(), edit->x());
        EXPECT_EQ(edit->x(), vgkz->x()) << name;
        if (previous)
            EXPECT_EQ(previous->nextInFocusChain(), edit) << name;
        previous = edit;
    }
    EXPECT_EQ(panel->NameEdits()[0], panel->Firma1());
    EXPECT_EQ(panel->DetailEdits()[2], kvtest::Child<QLineEdit>(panel, "email"));
    EXPECT_GT(vgkz->y(), kvtest::Child<QLineEdit>(panel, "email")->y());
}

}  // namespace
