// The first run also sets up the letter-template database: its own file and data source, with the
// letter tables and nothing of the main database, and an installation made before it existed gets it
// on its next run.
#include "setup/app/FirstRunSetup.h"

#include "FirstRunWorld.h"

#include "dblib/SQLDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using FirstRunLetterDatabaseTest = firstruntest::FirstRunWorld;

TEST_F(FirstRunLetterDatabaseTest, MakesTheLetterDatabaseWithItsDataSourceOnceAndAgainWhenItIsMissing)
{
    const FirstRunPaths paths = FirstRunPaths::ForUser();
    const fs::path letters = paths.installDir / "Briefvorlage.db";
    std::ostringstream terminal;
    FirstRunResult result = RunFirstRun(paths, {sources.string(), "", ""}, terminal);
    ASSERT_EQ(result.outcome, FirstRunResult::Outcome::Created) << result.message;
    ASSERT_TRUE(fs::exists(letters));
    const std::string odbcIni = platformtest::ReadText(paths.odbcUserFile);
    EXPECT_NE(odbcIni.find("[Kalvor_Briefvorlage]"), std::string::npos) << odbcIni;
    EXPECT_NE(odbcIni.find("Database=" + letters.string()), std::string::npos) << odbcIni;

    {
        CSQLDatabase db;
        ASSERT_EQ(db.Connect("Kalvor_Briefvorlage", "admin", ""), 0);
        CResultset rows;
        EXPECT_EQ(db.Select("Sys_SelBrief",
                            "SelId, pid, id, fid, Kdnr, Versicherungsnr, Anrede, Vorname, Nachname, NaZuSatz, Firma1, "
                            "Firma2, Fax, Tel, Strasse, Land, Plz, Ort, Notiz, STwort",
                            "", "", &rows),
                  0);
        EXPECT_EQ(db.Select("Sys_BriefVorlagen", "BrId, DatName, Path, Beschreibung", "", "", &rows), 0);
        EXPECT_NE(db.Select("Kunden", "*", "", "", &rows), 0) << "the letters' database holds no business table";
        db.Close();
        CSQLDatabase main;
        ASSERT_EQ(main.Connect(kFirstRunDsn, kFirstRunDbUser, ""), 0);
        EXPECT_NE(main.Select("Sys_SelBrief", "*", "", "", &rows), 0) << "and the main database no letter table";
        main.Close();
    }

    std::ostringstream again;
    result = RunFirstRun(paths, {sources.string(), "", ""}, again);
    EXPECT_EQ(result.outcome, FirstRunResult::Outcome::AlreadyDone) << result.message;

    // An installation from before the letter database: the next run adds it, and only it.
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(letters.string() + suffix);
    const auto mainSize = fs::file_size(paths.databaseFile);
    result = RunFirstRun(paths, {sources.string(), "", ""}, again);
    EXPECT_EQ(result.outcome, FirstRunResult::Outcome::Created) << result.message;
    EXPECT_TRUE(fs::exists(letters));
    EXPECT_EQ(fs::file_size(paths.databaseFile), mainSize);
    EXPECT_EQ(again.str(), "") << "no new administrator";
}

} // namespace
