// The customer's document folder: one safe name below "Dokumente" whatever the user typed, created one
// level deep only, renamed without ever replacing another folder.
#include "kalvor/customers/CustomerFolder.h"
#include "kalvor/shell/Settings.h"

#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Checks how three name parts become one folder name and what creating and renaming that folder
// may touch on disk. CustomerFolderName does the cleaning; CustomerFolderPath,
// CreateCustomerFolder and RenameCustomerFolder work with such names below "Dokumente" in the
// installation folder from theSettings. The name test compares text alone, while the file tests
// point that global setting at a scratch folder and look at the directories afterwards.
TEST(CustomerFolderTest, NamesAreOneSafeComponent)
{
    const QString longName = QString(200, QChar(0x00E4)); // 400 bytes of "ä"
    // Outer blanks are cut off, and separators, wildcards and line breaks turn into '-': "a/b\c"
    // gives "a-b-c". A dot is replaced at the start or end of the whole name but may stay inside
    // it, so "12." ends as "12-" while "Hans." keeps its dot.
    const struct {
        QString nachname, vorname, nummer;
        QString expected; // empty: only the general rules are checked
    } cases[] = {
        {"Meier", "Hans", "1235", "Meier_Hans_1235"},
        {"Meier", "Hans", "#2500#3", "Meier_Hans_#2500#3"},
        {"  Meier ", " Hans", " 12 ", "Meier_Hans_12"},
        {"Meier", "", "", "Meier__"},
        {"a/b\\c", "d:e*f?g", "1", "a-b-c_d-e-f-g_1"},
        {"<x>", "\"y\"|z", "2", "-x-_-y--z_2"},
        {"..", "..", "..", "-_._-"},
        {"../../etc", "passwd", "3", "--.-etc_passwd_3"},
        {".versteckt", "Hans", "4", "-versteckt_Hans_4"},
        {"Mei\ner", "Ha\tns", "5\r", "Mei-er_Ha-ns_5"},
        {QString::fromUtf8("Evil\u202Egnp.exe"), "x", "6", "Evil-gnp.exe_x_6"},
        {"Meier", "Hans", "12.", "Meier_Hans_12-"},
        {"Meier", "Hans.", "7", "Meier_Hans._7"},
        // One name typed composed or decomposed names one folder.
        {QString::fromUtf8("Mu\u0308ller"), QString::fromUtf8("J\u00fcrgen"), "8", QString::fromUtf8("M\u00fcller_J\u00fcrgen_8")},
        {longName, "Hans", "1235", ""},
        {longName, longName, "#2500#3", ""},
        {QString::fromUtf8("\U0001F600") + longName, "", "9", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.nachname + " | " + c.vorname + " | " + c.nummer).toStdString());
        const QString name = CustomerFolderName(c.nachname, c.vorname, c.nummer);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(name, c.expected);
        }
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(name.contains('/') || name.contains('\\'));
        EXPECT_FALSE(name.contains(".."));
        EXPECT_FALSE(name.startsWith('.'));
        // 255 is the usual limit for one file name on Linux and counts bytes, not characters.
        EXPECT_LE(name.toUtf8().size(), 255);
        // Empty names leave "__" and the cleaned number; mid(2) drops the underscores, so the
        // number alone is compared with the end.
        EXPECT_TRUE(name.endsWith(CustomerFolderName("", "", c.nummer).mid(2))) << "the number is never shortened";
        for (const QChar ch : name)
            EXPECT_FALSE(ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format);
        // Half a surrogate pair, left by a cut through the emoji, would not survive the way to
        // UTF-8 and back.
        EXPECT_TRUE(QString::fromUtf8(name.toUtf8()) == name) << "cut inside a character";
    }
}

class CustomerFolderFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder carries the test's name and is emptied first, so leftovers of an earlier run
        // cannot decide the result. "Dokumente" is left to the tests, because one of them needs it
        // absent.
        root = fs::path(kvtest::TestFolder()) / "folders" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root / "install");
        theSettings.Common.InstallDir = CString((root / "install").string());
    }
    // The setting is global: left in place, it would lead later tests into this folder.
    void TearDown() override { theSettings.Common.InstallDir = CString(); }

    static void WriteFile(const fs::path& path, const char* text) { std::ofstream(path) << text; }

    fs::path root;
};

TEST_F(CustomerFolderFiles, FolderIsCreatedOnlyInsideAnExistingDocumentsFolder)
{
    // Without "Dokumente" (the office's share is not mounted) nothing is made in its place.
    EXPECT_FALSE(CreateCustomerFolder("Meier", "Hans", "1235"));
    EXPECT_FALSE(fs::exists(root / "install" / "Dokumente"));

    fs::create_directories(root / "install" / "Dokumente");
    EXPECT_EQ(CustomerFolderPath("Meier", "Hans", "1235"),
              QString::fromStdString((root / "install" / "Dokumente" / "Meier_Hans_1235").string()));
    EXPECT_TRUE(CreateCustomerFolder("Meier", "Hans", "1235"));
    EXPECT_TRUE(CreateCustomerFolder("Meier", "Hans", "1235")) << "an existing folder is fine";
    EXPECT_TRUE(fs::is_directory(root / "install" / "Dokumente" / "Meier_Hans_1235"));

    // The climbing name still yields a folder, cleaned and below "Dokumente"; the loop would find
    // anything made beside it.
    EXPECT_TRUE(CreateCustomerFolder("../../..", "tmp", "1"));
    for (const auto& entry : fs::directory_iterator(root / "install"))
        EXPECT_EQ(entry.path().filename(), "Dokumente") << "nothing outside Dokumente";

    // No installation folder: no path, and nothing at the file system's root.
    theSettings.Common.InstallDir = CString();
    EXPECT_TRUE(DocumentsFolderPath().isEmpty());
    EXPECT_TRUE(CustomerFolderPath("Meier", "Hans", "1235").isEmpty());
    EXPECT_FALSE(CreateCustomerFolder("Meier", "Hans", "1235"));
    EXPECT_EQ(RenameCustomerFolder("Meier", "Hans", "1235", "1236"), FolderRename::NoFolder);
}

// Every clerk of an office writes into every customer's folder, whoever made it.
TEST_F(CustomerFolderFiles, InAnOfficesDocumentsFolderACustomersFolderIsTheGroups)
{
    const fs::path documents = root / "install" / "Dokumente";
    fs::create_directories(documents);
    // 02770 is full access for owner and group plus the setgid bit, through which new entries take
    // over the folder's group. A common umask of 022 would strip the group's write access, so the
    // new folder is checked for the full mode; 07777 masks out the file type.
    fs::permissions(documents, fs::perms(02770));
    ASSERT_TRUE(CreateCustomerFolder("Meier", "Hans", "1235"));
    struct stat st {};
    ASSERT_EQ(::stat((documents / "Meier_Hans_1235").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 02770u);
}

TEST_F(CustomerFolderFiles, RenameNeverReplacesAnotherFolder)
{
    const fs::path docs = root / "install" / "Dokumente";
    fs::create_directories(docs / "Meier_Hans_#2500#1");
    WriteFile(docs / "Meier_Hans_#2500#1" / "Brief.rtf", "alt");
    fs::create_directories(docs / "Roth_Eva_77");
    WriteFile(docs / "Roth_Eva_77" / "Vertrag.rtf", "eva");
    fs::create_directories(docs / "Roth_Eva_#2500#2");

    EXPECT_EQ(RenameCustomerFolder("Meier", "Hans", "#2500#1", "1235"), FolderRename::Renamed);
    EXPECT_FALSE(fs::exists(docs / "Meier_Hans_#2500#1"));
    EXPECT_TRUE(fs::exists(docs / "Meier_Hans_1235" / "Brief.rtf"));

    // Both folders exist, so the rename is refused and the two stay as they are.
    EXPECT_EQ(RenameCustomerFolder("Roth", "Eva", "#2500#2", "77"), FolderRename::TargetExists);
    EXPECT_TRUE(fs::exists(docs / "Roth_Eva_#2500#2"));
    EXPECT_TRUE(fs::exists(docs / "Roth_Eva_77" / "Vertrag.rtf"));

    EXPECT_EQ(RenameCustomerFolder("Nemo", "Kapitän", "#2500#9", "90"), FolderRename::NoFolder);
    // The blank before 1235 is trimmed, so old and new name are equal and nothing is to be moved.
    EXPECT_EQ(RenameCustomerFolder("Meier", "Hans", "1235", " 1235"), FolderRename::Unchanged);
}

} // namespace
