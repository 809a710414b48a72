// Reading zip archives that lie about their entries: a declared size past the limits or past what the
// entry's data can hold, a zip64 size of gigabytes or more, an entry that unpacks past the limits. Each
// is refused with a reason naming the file, and memory follows what was really unpacked.
#include "platform/zip/ZipArchive.h"

#include "fixtures/ZipPatch.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using kvtest::DeclareSize;
using kvtest::ReadFile;
using kvtest::Zip64Stored;

const std::string kBrief = KALVOR_SCHEMA_DIR "/../kalvor/res/Vorlagen/Brief.odt";

// An archive of the given entries as the program writes it (deflated unless stored).
std::string Written(const std::vector<ZipEntry>& entries)
{
    const std::string path = testing::TempDir() + "zip-" + std::to_string(::getpid()) + "-" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + ".zip";
    std::remove(path.c_str());
    std::string error;
    EXPECT_TRUE(WriteZipArchive(path, entries, &error)) << error;
    std::string bytes = ReadFile(path);
    std::remove(path.c_str());
    return bytes;
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(ZipArchiveTest, ArchivesThatLieAboutTheirEntriesAreRefusedWithBoundedMemory)
{
    const std::string brief = ReadFile(kBrief);
    ASSERT_FALSE(brief.empty());
    const std::string blanks(40u << 20, ' ');

    std::string hugeContent = brief;
    DeclareSize(hugeContent, "content.xml", 0xfffffff0);
    std::string overLimit = Written({{"content.xml", blanks}});
    DeclareSize(overLimit, "content.xml", 33u << 20);
    std::string storedTooLarge = Written({{"mimetype", "application/vnd.oasis.opendocument.text", true}});
    DeclareSize(storedTooLarge, "mimetype", 4096);
    std::string unpacksPastDeclared = Written({{"content.xml", blanks}});
    DeclareSize(unpacksPastDeclared, "content.xml", 20u << 20);

    const struct {
        const char* name;
        std::string archive;
        std::string reason;
    } cases[] = {
        {"a template's content declaring 4 GB", hugeContent, "Der Teil content.xml der Datei Brief.odt ist beschädigt"},
        {"a declared size past the limit", overLimit, "Der Teil content.xml der Datei Brief.odt wird nicht gelesen: "
                                                      "er ist größer als 32 MB."},
        {"a stored entry declaring more than its data", storedTooLarge, "Der Teil mimetype der Datei Brief.odt ist beschädigt"},
        {"unpacking past the declared size", unpacksPastDeclared,
         "Der Teil content.xml der Datei Brief.odt kann nicht gelesen werden"},
        {"an entry that unpacks past the limit", Written({{"content.xml", blanks}}),
         "Der Teil content.xml der Datei Brief.odt wird nicht gelesen: er ist größer als 32 MB."},
        {"zip64 declaring 6 GiB", Zip64Stored("content.xml", "<x/>", std::uint64_t{6} << 30), "Brief.odt"},
        {"zip64 declaring 1 TiB", Zip64Stored("content.xml", "<x/>", std::uint64_t{1} << 40), "Brief.odt"},
        {"zip64 declaring 2^62", Zip64Stored("content.xml", "<x/>", std::uint64_t{1} << 62), "Brief.odt"},
    };
    const long before = PeakKilobytes();
    for (const auto& c : cases) {
        std::vector<ZipEntry> entries;
        std::string error;
        EXPECT_FALSE(ReadZipArchiveData(c.archive, "Brief.odt", &entries, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(entries.empty()) << c.name;
    }
    // The largest honest read is one entry up to the limit, plus the blanks the cases were made from.
    EXPECT_LT(PeakKilobytes() - before, 128 * 1024) << "memory must follow what was unpacked";
}

TEST(ZipArchiveTest, HonestArchivesReadWholeAndTheTotalIsBounded)
{
    std::vector<ZipEntry> entries;
    std::string error;
    ASSERT_TRUE(ReadZipArchive(kBrief, &entries, &error)) << error;
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().name, "mimetype");
    EXPECT_EQ(entries.front().data, "application/vnd.oasis.opendocument.text");

    // A zip64 entry with its true size reads like any other.
    entries.clear();
    ASSERT_TRUE(ReadZipArchiveData(Zip64Stored("a.xml", "<x/>", 4), "a.zip", &entries, &error)) << error;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].data, "<x/>");

    // Each entry within its limit, together past the total.
    const std::string part(600 << 10, 'x');
    entries.clear();
    EXPECT_FALSE(ReadZipArchiveData(Written({{"a", part}, {"b", part}}), "zwei.zip", &entries, &error,
                                    ZipReadLimits{1 << 20, 1 << 20}));
    EXPECT_EQ(error, "Die Datei zwei.zip wird nicht gelesen: ihre Teile sind zusammen größer als 1 MB.");
}

// Archives that fuzzing found: each is read whole or refused with a reason naming it, and a refused
// archive leaves no entries behind, not even those read before the damaged one.
TEST(ZipArchiveTest, FoundDamagedArchivesLeaveNothingHalfRead)
{
    const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path() / "reproducers";
    int files = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        ++files;
        const std::string name = file.path().filename().string();
        std::vector<ZipEntry> entries{{"schon da", "x"}};
        std::string error;
        if (ReadZipArchiveData(ReadFile(file.path().string()), name, &entries, &error))
            continue;
        EXPECT_EQ(entries.size(), 1u) << name << ": " << error;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    EXPECT_GT(files, 0);
}

} // namespace

namespace {

// A template that cannot be reached, or is no archive, is named with a German reason.
TEST(ZipArchiveTest, FilesThatCannotBeReadOrWrittenAreNamedWithAGermanReason)
{
    const std::string folder = testing::TempDir() + "zip-texts-" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string plain = folder + "/Notiz.txt";
    std::ofstream(plain) << "kein Archiv";

    const struct {
        std::string path;
        const char* reason;
    } unreadable[] = {
        {folder + "/Fehlt.odt", "Die Datei oder der Ordner wurde nicht gefunden."},
        {plain + "/Brief.odt", "Ein Teil des Pfades ist kein Ordner."},
        {folder, "Der Pfad ist ein Ordner."},
        {plain, "Die Datei ist kein Zip-Archiv."},
    };
    for (const auto& c : unreadable) {
        std::vector<ZipEntry> entries;
        std::string error;
        EXPECT_FALSE(ReadZipArchive(c.path, &entries, &error));
        EXPECT_EQ(error, "Die Datei " + c.path + " kann nicht gelesen werden: " + c.reason);
    }

    std::string error;
    EXPECT_FALSE(WriteZipArchive(plain + "/Brief.odt", {{"mimetype", "x", true}}, &error));
    EXPECT_EQ(error, "Die Datei " + plain + "/Brief.odt kann nicht angelegt werden: Ein Teil des Pfades ist kein Ordner.");
    std::filesystem::remove_all(folder);
}

} // namespace
