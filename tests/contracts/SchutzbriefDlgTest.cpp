// The breakdown-cover line on both engines: the standard and the partner cover exclude each other (a
// plates field chooses its cover when it is left, also without typing); a new row is granted from today
// at midnight, a stored row without day or time keeps them NULL, a typed time keeps its time of day and
// reads back the same; a save that cannot be written changes nothing and keeps the dialog open.
#include "kalvor/contracts/ContractCommands.h"
#include "kalvor/contracts/SchutzbriefDlg.h"
#include "platform/OleDateTime.h"

#include "fixtures/LineDialogsFixture.h"

#include <QDialog>

namespace {

using contractstest::LineDialogTest;

class SchutzbriefDlgTest : public LineDialogTest {
protected:
    int Schutzbrief(int vtId, const std::string& columns, const std::string& values)
    {
        return Insert("Schutzbrief", "iShId", "iVtId, " + columns, std::to_string(vtId) + ", " + values);
    }
};

TEST_P(SchutzbriefDlgTest, StandardAndPartnerCoverExcludeEachOther)
{
    CSchutzbriefDlg dialog;
    Open(dialog, Request(6, 3, "K-3", "SB-3"));
    kvtest::Ui(&dialog).Type("kennzPa", "B-XY 12").Leave("kennzPa");
    EXPECT_TRUE(Checked(&dialog, "partner"));

    // Only passing through the standard plates chooses the standard cover and drops the partner's text.
    kvtest::Ui(&dialog).Leave("kennzSt");
    EXPECT_TRUE(Checked(&dialog, "standard"));
    EXPECT_FALSE(Checked(&dialog, "partner"));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("kennzPa"), "");

    kvtest::Ui(&dialog).Type("kennzSt", "M-AB 1").Leave("kennzSt");
    kvtest::Ui(&dialog).Click("partner");
    EXPECT_FALSE(Checked(&dialog, "standard"));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("kennzSt"), "");
    kvtest::Ui(&dialog).Type("kennzPa", "M-CD 2").Leave("kennzPa");
    // Clearing a cover leaves everything else: both may be clear.
    kvtest::Ui(&dialog).Click("partner");
    EXPECT_FALSE(Checked(&dialog, "partner"));
    EXPECT_FALSE(Checked(&dialog, "standard"));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("kennzPa"), "M-CD 2");
    kvtest::Ui(&dialog).Click("standard");
    EXPECT_FALSE(Checked(&dialog, "partner"));
    EXPECT_EQ(kvtest::Ui(&dialog).Text("kennzPa"), "");
}

TEST_P(SchutzbriefDlgTest, RunThroughTheRegistryKeepsDayAndTimeOfTheCover)
{
    RegisterContractParts();
    SLineDetailsRequest request = Request(6, 14, "K-14", "SB-14");
    kvtest::WhenModal(
        [this](QWidget* modal) {
            EXPECT_EQ(kvtest::Ui(modal).Text("deckungZeit"), "00:00:00");
            kvtest::Ui(modal).Click("fzeug");
            kvtest::Ui(modal).Type("kennzSt", "HH-K 14").Leave("kennzSt");
            kvtest::Ui(modal).Click("ok");
        },
        "CSchutzbriefDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_DOUBLE_EQ(request.premium, 99.5);
    const COleDateTime now = COleDateTime::GetCurrentTime();
    EXPECT_EQ(Stored("Schutzbrief", "Kundennr, Vernummer, Standard, Partner, KennzSt, KennzPa, Fzeug, Unfall", 14),
              "K-14|SB-14|1|0|HH-K 14|<NULL>|1|0");
    EXPECT_EQ(Stored("Schutzbrief", "DeckungDat, DeckungZeit", 14),
              now.Format("%Y-%m-%d").Str() + " 00:00:00|1899-12-30 00:00:00");

    // A time typed behind a date keeps its time of day, and reads back the same.
    kvtest::WhenModal(
        [this](QWidget* modal) {
            kvtest::Ui(modal).Type("deckungZeit", "24.12.2026 18:30:15").Leave("deckungZeit");
            kvtest::Ui(modal).Click("ok");
        },
        "CSchutzbriefDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_EQ(Stored("Schutzbrief", "DeckungZeit", 14), "1899-12-30 18:30:15");
    kvtest::WhenModal(
        [this](QWidget* modal) {
            EXPECT_EQ(kvtest::Ui(modal).Text("deckungZeit"), "18:30:15");
            kvtest::Ui(modal).Click("cancel");
        },
        "CSchutzbriefDlg");
    ASSERT_TRUE(linedialogs::Run(request));
    EXPECT_EQ(Count("Schutzbrief"), "1");
}

TEST_P(SchutzbriefDlgTest, StoredRowWithoutDayOrTimeKeepsThemNull)
{
    Schutzbrief(15, "Kundennr, Standard, KennzSt", "'K-15', 1, 'B-1'");
    CSchutzbriefDlg dialog;
    Open(dialog, Request(6, 15, "K-15", "SB-15"));
    EXPECT_EQ(kvtest::Child<QWidget>(&dialog, "deckungDat")->property("text").toString(), "");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("deckungZeit"), "");
    kvtest::Ui(&dialog).Click("schutzbr");
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("Schutzbrief", "Vernummer, Schutzbr, DeckungDat, DeckungZeit", 15), "SB-15|1|<NULL>|<NULL>");
}

TEST_P(SchutzbriefDlgTest, FailedSaveChangesNothingAndKeepsTheDialogOpen)
{
    Schutzbrief(16, "Kundennr, Vernummer, Partner, KennzPa, DeckungZeit", "'K-16', 'SB-16', 1, 'P-1', '1899-12-30 08:00:00'");
    CSchutzbriefDlg dialog;
    Open(dialog, Request(6, 16, "K-16", "SB-16"));
    ASSERT_TRUE(raw.Exec("ALTER TABLE Schutzbrief RENAME COLUMN KennzSt TO KennzSt_alt")) << raw.LastError();
    kvtest::Ui(&dialog).Type("kennzSt", "S-1").Leave("kennzSt");
    kvtest::Ui(&dialog).Type("deckungZeit", "9:15").Leave("deckungZeit");
    kvtest::Ui(&dialog).Click("ok");

    EXPECT_EQ(kvtest::RecordedBoxes().size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Stored("Schutzbrief", "Standard, Partner, KennzSt_alt, KennzPa, DeckungZeit", 16),
              "0|1|<NULL>|P-1|1899-12-30 08:00:00");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("kennzSt"), "S-1");
    EXPECT_EQ(kvtest::Ui(&dialog).Text("deckungZeit"), "9:15");

    ASSERT_TRUE(raw.Exec("ALTER TABLE Schutzbrief RENAME COLUMN KennzSt_alt TO KennzSt")) << raw.LastError();
    kvtest::Ui(&dialog).Click("ok");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("Schutzbrief", "Standard, Partner, KennzSt, KennzPa, DeckungZeit", 16),
              "1|0|S-1|<NULL>|1899-12-30 09:15:00");
}

KALVOR_INSTANTIATE_ENGINES(SchutzbriefDlgTest);

} // namespace
