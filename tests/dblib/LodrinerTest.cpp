// The certificate import: what a good certificate writes into the machine store, and that a damaged or
// hostile one writes nothing it must not.
#include "dblib/Lodriner.h"

#include "dblib/SocketMessage.h"
#include "dblib/StoredPassword.h"
#include "fixtures/TestDatabase.h"
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <optional>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Imports certificate files that the tests write themselves, mostly through WriteCertificate, and
// compares the importer's getters and the machine store with what each file should have caused.
// The fixture points KALVOR_REGISTRY at a store file of its own before each test, with version
// "1.00" entered as installed. An entry of a certificate takes effect when its path names a login
// section and its version matches the installed one. For most refused imports the store file's
// bytes are read before and after and must be equal.
constexpr const char* kKalvor = "software\\Quorvex\\Kalvor";
constexpr const char* kDatabase = "software\\Quorvex\\Kalvor\\Database";
constexpr const char* kRemote = "software\\Quorvex\\Kalvor\\Remote";
// The tests of damaged files expect this sentence at the very start of the error, with the detail
// somewhere behind it.
constexpr const char* kDamaged = "Das Sicherheitszertifikat ist beschädigt.";

// A file that cannot be opened gives an empty string, so a store file that is missing both before
// and after an import compares as unchanged.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A private machine store per test (KALVOR_REGISTRY), with Kalvor installed in version "1.00".
class LodrinerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterised tests have a / in their names, which would turn one folder name into two
        // levels.
        for (char& c : name)
            if (c == '/')
                c = '_';
        folder = fs::path(kvtest::TestFolder()) / "lodriner" / name;
        // Removes what an earlier run left behind, so that each test starts from an empty store.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The old value is copied before setenv, which may invalidate the pointer from getenv. If
        // the variable was not set, oldStore stays empty and TearDown removes the variable instead
        // of leaving it with an empty text.
        if (const char* old = std::getenv("KALVOR_REGISTRY"))
            oldStore = old;
        storeFile = folder / "registry";
        setenv("KALVOR_REGISTRY", storeFile.c_str(), 1);
        Set(std::string(kKalvor) + "\\Common", "Version", "1.00");
        Set(std::string(kKalvor) + "\\Common", "InstallDir", "/opt/kalvor");
    }

    void TearDown() override
    {
        if (oldStore)
            setenv("KALVOR_REGISTRY", oldStore->c_str(), 1);
        else
            unsetenv("KALVOR_REGISTRY");
    }

    // Built anew for each call, so Get looks at the file through an object that did not exist
    // while the importer was writing.
    RegistryStore Store() const { return RegistryStore(storeFile, RegistryScope::Machine); }

    // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
    void Set(const std::string& key, const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(Store().Write(key, name, RegistryValue::String(text)).Ok());
    }

    // The text of a value; nullopt when it is missing.
    std::optional<std::string> Get(const std::string& key, const std::string& name) const
    {
        RegistryValue value;
        if (!Store().Read(key, name, value).Ok())
            return std::nullopt;
        return value.text;
    }

    // The temporary stream is closed at the end of its statement, so the file is complete when the
    // path is returned. A second call with the same name replaces the file, so a test that needs
    // two at once has to name one of them.
    fs::path WriteFile(const std::string& bytes, const std::string& name = "cert.dbc")
    {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    // A certificate for the Database section of Kalvor 1.0.
    std::string GoodCertificate(const CString& scrambled)
    {
        return WriteCertificate("Hauptbüro", 2.5, "kalvor_user", scrambled, {{"Kalvor", 1.0, kDatabase}});
    }

    fs::path folder;
    fs::path storeFile;
    std::optional<std::string> oldStore;
};

TEST_F(LodrinerTest, WriterProducesTheCertificateFormat)
{
    const std::string bytes = WriteCertificate("Bü", 1.0, "ä", "0123456789", {{"K", 1.5, "a\\b"}});
    // The pieces carry their lengths because they contain zero bytes, at which a plain literal
    // would end. Texts are preceded by a length byte, as in 03 before a\b. Each password digit
    // becomes a 32-bit number, lowest byte first, so ten digits take 40 bytes; ä is E4 in the code
    // page, as a signed char -28, and therefore E4 FF FF FF.
    const std::string expected = std::string("\x02" "B\xFC", 3)                 // name, code page 1252
        + std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8)                    // 1.0
        + std::string("\x01\x00\x00\x00" "\xE4\xFF\xFF\xFF", 8)                 // N = 1, 'ä' widened with its sign
        + std::string("\x0A\x00\x00\x00", 4)                                     // M = 10
        + std::string("\x00\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00\x04\x00\x00\x00"
                      "\x05\x00\x00\x00\x06\x00\x00\x00\x07\x00\x00\x00\x08\x00\x00\x00\x09\x00\x00\x00", 40)
        + std::string("\x01\x00\x00\x00", 4)                                     // K = 1
        + std::string("\x01" "K", 2) + std::string("\x00\x00\x00\x00\x00\x00\xF8\x3F", 8)
        + std::string("\x03" "a\\b", 4);
    EXPECT_EQ(bytes, expected);
}

TEST_F(LodrinerTest, MatchingVersionGetsUserAndStoredPassword)
{
    const CString scrambled = EncodeStoredPassword("geheim");
    const fs::path path = WriteFile(GoodCertificate(scrambled));

    CLodriner importer;
    // The file dialogs and the command line hand over quoted paths.
    ASSERT_TRUE(importer.Import(CString("\"" + path.string() + "\""))) << importer.GetError().Str();

    EXPECT_EQ(Get(kDatabase, "User"), "kalvor_user");
    // Written as it came, in the stored form, never in plain text.
    EXPECT_EQ(Get(kDatabase, "Password"), scrambled.Str());
    EXPECT_EQ(DecodeStoredPassword(CString(*Get(kDatabase, "Password"))), "geheim");
    EXPECT_EQ(importer.GetUser(), "kalvor_user");
    EXPECT_EQ(importer.GetPassword(), "geheim");
    // 2.5 is the version of the certificate itself and plays no part in the match, which compares
    // the entry's 1.0 with the installed "1.00".
    EXPECT_EQ(importer.GetProfileVersion(), 2.5);
    EXPECT_TRUE(importer.GetError().IsEmpty());
    // The certificate has no entry for this section, so no login may appear there.
    EXPECT_FALSE(Get(kRemote, "User"));
}

TEST_F(LodrinerTest, OtherInstalledVersionsWriteNothing)
{
    // The certified 1.0 becomes "1.00" through "%.2f", and the installed text has to be exactly
    // that. "1.10" is another version, while "1" and "1,00" mean the same number but are different
    // texts.
    struct Case {
        const char* installed; // nullptr: no Version value
        double certified;
    } cases[] = {
        {"1.10", 1.0},
        {"1", 1.0},    // compared as texts, "%.2f"
        {"1,00", 1.0}, // a decimal comma never matches
        {"", 1.0},     // stored as "(not set)"
        {nullptr, 1.0},
    };
    for (const Case& c : cases) {
        // Drops the version that SetUp or the previous case entered. With nullptr nothing is
        // written afterwards, and the file stays missing.
        fs::remove(storeFile);
        // *c.installed is the first character, which is zero for the empty text; that case is
        // written as "(not set)".
        if (c.installed)
            Set(std::string(kKalvor) + "\\Common", "Version", *c.installed ? c.installed : "(not set)");
        const std::string before = ReadBytes(storeFile);
        const fs::path path = WriteFile(
            WriteCertificate("P", 1.0, "u", EncodeStoredPassword("pw"), {{"Kalvor", c.certified, kDatabase}}));

        CLodriner importer;
        EXPECT_FALSE(importer.Import(CString(path.string()))) << (c.installed ? c.installed : "(missing)");
        EXPECT_EQ(ReadBytes(storeFile), before) << (c.installed ? c.installed : "(missing)");
        EXPECT_TRUE(importer.GetUser().IsEmpty());
        EXPECT_TRUE(importer.GetPassword().IsEmpty());
        EXPECT_NE(importer.GetError().Str().find("passenden Version"), std::string::npos);
    }
}

TEST_F(LodrinerTest, OnlyTheMatchingEntryIsWritten)
{
    // User and password belong to the whole certificate, and the entries only say where they go.
    // 2.0 gives "2.00" and misses the installed "1.00", 1.0 matches; one match is enough for the
    // import to succeed.
    const fs::path path = WriteFile(WriteCertificate("P", 1.0, "u", EncodeStoredPassword("pw"),
                                                     {{"Kalvor", 2.0, kDatabase}, {"Kalvor", 1.0, kRemote}}));
    CLodriner importer;
    ASSERT_TRUE(importer.Import(CString(path.string()))) << importer.GetError().Str();
    EXPECT_EQ(Get(kRemote, "User"), "u");
    EXPECT_FALSE(Get(kDatabase, "User"));
    EXPECT_FALSE(Get(kDatabase, "Password"));
}

TEST_F(LodrinerTest, EntriesOutsideTheLoginSectionsAreSkippedAndNamed)
{
    const std::vector<CertificateEntry> entries = {
        {"Kalvor", 1.0, "software\\Quorvex\\Kalvor\\Common"}, // our key, but no login section
        {"Fremd", 1.0, "software\\Fremd\\Database"},
        {"Kalvor", 1.0, "software\\Quorvex\\Kalvor\\Sub\\Database"},
        {"Kalvor", 1.0, "Database"},
        {"Kalvor", 1.0, "SOFTWARE\\quorvex\\kalvor\\database"}, // spelled otherwise, still ours
    };
    // Gives the foreign program a matching version of its own, so that its entry can be skipped
    // only because of its path.
    Set("software\\Fremd\\Common", "Version", "1.00");
    const fs::path path = WriteFile(WriteCertificate("P", 1.0, "u", EncodeStoredPassword("pw"), entries));

    CLodriner importer;
    ASSERT_TRUE(importer.Import(CString(path.string()))) << importer.GetError().Str();
    // This login comes from the fifth entry, since paths are compared without regard to case.
    EXPECT_EQ(Get(kDatabase, "User"), "u");
    // The skipped paths are listed in the order of the file and as they were spelled there. The
    // comparison takes the whole path: Sub\Database ends like a login section and is skipped all
    // the same, and so is a bare Database.
    EXPECT_EQ(importer.GetSkippedPaths(),
              (std::vector<CString>{entries[0].registryPath, entries[1].registryPath, entries[2].registryPath,
                                    entries[3].registryPath}));
    EXPECT_FALSE(Get("software\\Quorvex\\Kalvor\\Common", "User"));
    EXPECT_FALSE(Get("software\\Fremd\\Database", "User"));

    // With only foreign entries nothing is written, and the error names them.
    const fs::path foreign =
        WriteFile(WriteCertificate("P", 1.0, "u", EncodeStoredPassword("pw"), {entries[1]}), "foreign.dbc");
    const std::string before = ReadBytes(storeFile);
    EXPECT_FALSE(importer.Import(CString(foreign.string())));
    EXPECT_EQ(ReadBytes(storeFile), before);
    const std::string error = importer.GetError().Str();
    EXPECT_NE(error.find("„software\\Fremd\\Database“"), std::string::npos) << error;
}

TEST_F(LodrinerTest, UmlautsSurviveTheCodePage)
{
    // The user name is stored as sign-extended character codes, so its umlauts are negative
    // numbers in the file and have to be accepted as such when they are read.
    const fs::path path = WriteFile(WriteCertificate("Büro Köln", 1.0, "Jürgen.Größ", EncodeStoredPassword("pä"),
                                                     {{"Kalvor", 1.0, kDatabase}}));
    CLodriner importer;
    ASSERT_TRUE(importer.Import(CString(path.string()))) << importer.GetError().Str();
    EXPECT_EQ(importer.GetProfileName(), "Büro Köln");
    EXPECT_EQ(importer.GetUser(), "Jürgen.Größ");
    EXPECT_EQ(Get(kDatabase, "User"), "Jürgen.Größ");
    EXPECT_EQ(importer.GetPassword(), "pä");
}

// Every way a file can be broken: the import says why and the store stays byte for byte as it was.
TEST_F(LodrinerTest, DamagedFilesChangeNothingAndSayWhy)
{
    const std::string good = GoodCertificate(EncodeStoredPassword("pw"));
    // Writes the start of a certificate up to the length of the user name. Nothing follows a count
    // of 5000 or -1, so the error must name the count and not the early end of the file.
    const auto header = [](std::int32_t count) {
        CArchive out;
        out << CString("P") << 1.0 << count;
        return out.GetStored();
    };
    // header(1) announces one character and code is that character. The two zeros are an empty
    // password and an empty program list, so the character is the first thing to object to.
    const auto withUserCode = [&](std::int32_t code) {
        CArchive out;
        out << code << std::int32_t{0} << std::int32_t{0};
        return header(1) + out.GetStored();
    };
    // Puts the password text in unchanged. "01234567x9" has ten places, so only the x is wrong;
    // "123" is all digits, so only its length is.
    const auto withDigits = [&](const char* scrambled) {
        return WriteCertificate("P", 1.0, "u", scrambled, {{"Kalvor", 1.0, kDatabase}});
    };
    // The fixed seed produces the same 300 bytes in every run, so a failure can be repeated.
    std::mt19937 random(4711);
    std::string garbage(300, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random());
    // The archive ends right after the version, so the NaN has to be noticed before the missing
    // rest.
    CArchive nan;
    nan << CString("P") << std::numeric_limits<double>::quiet_NaN();

    // An empty reason is found in any text, so the garbage case only asks for the damaged
    // sentence. In the long profile name, FF announces a two-byte length and D0 07 is 0x07D0 =
    // 2000, the number of letters that follow. Cutting 5 bytes from the good file removes the
    // "abase" at the end of its last path.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason; // a piece of the error text
    } cases[] = {
        {"empty file", "", "endet vorzeitig im Feld „Profilname“"},
        {"cut inside the password", good.substr(0, good.size() / 2), "endet vorzeitig im Feld „Kennwort“"},
        {"cut before the last entry's path", good.substr(0, good.size() - 5), "Registrierungspfad"},
        {"one byte too many", good + "x", "folgen noch 1 Bytes"},
        {"larger than 64 KiB", good + std::string(64 * 1024, 'x'), "größer als 64 KiB"},
        {"garbage", garbage, ""},
        {"user length too large", header(5000), "Anzahl 5000"},
        {"user length negative", header(-1), "Anzahl -1"},
        {"user character zero", withUserCode(0), "Zeichencode 0"},
        {"user character too wide", withUserCode(300), "Zeichencode 300"},
        {"password with a non-digit", withDigits("01234567x9"), "statt einer Ziffer"},
        {"password not in tens", withDigits("123"), "hat 3 Ziffern"},
        {"profile name longer than allowed", "\xFF\xD0\x07" + std::string(2000, 'a'), "ungültige Länge"},
        {"reserved text length", "\xFF\xFE\xFF", "ungültige Länge"},
        {"version not a number", nan.GetStored(), "„Profilversion“ enthält keine Zahl"},
        {"too many programs",
         WriteCertificate("P", 1.0, "u", "", std::vector<CertificateEntry>(65, {"Kalvor", 1.0, kDatabase})),
         "Anzahl 65"},
    };
    const std::string before = ReadBytes(storeFile);
    for (const Case& c : cases) {
        const fs::path path = WriteFile(c.bytes);
        CLodriner importer;
        EXPECT_FALSE(importer.Import(CString(path.string()))) << c.what;
        EXPECT_EQ(ReadBytes(storeFile), before) << c.what;
        const std::string error = importer.GetError().Str();
        EXPECT_EQ(error.rfind(kDamaged, 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(importer.GetUser().IsEmpty()) << c.what;
    }

    // No cut of a good file is taken for a certificate.
    for (std::size_t length = 0; length < good.size(); ++length) {
        // Takes each shorter beginning of the file, from no bytes up to all but the last. The
        // ASSERTs stop at the first length that goes wrong instead of reporting every later one as
        // well.
        const fs::path path = WriteFile(good.substr(0, length));
        CLodriner importer;
        ASSERT_FALSE(importer.Import(CString(path.string()))) << length;
        ASSERT_EQ(importer.GetError().Str().rfind(kDamaged, 0), 0u) << length;
    }
    // One comparison after the loop is enough, because a write by any of the cuts would still be
    // in the file.
    EXPECT_EQ(ReadBytes(storeFile), before);
}

TEST_F(LodrinerTest, UnreadableFileIsNamed)
{
    CLodriner importer;
    const std::string missing = (folder / "fehlt.dbc").string();
    EXPECT_FALSE(importer.Import(CString(missing)));
    EXPECT_NE(importer.GetError().Str().find("fehlt.dbc“ wurde nicht gefunden"), std::string::npos)
        << importer.GetError().Str();
    // On Linux a folder can be opened for reading, so a successful open does not yet prove that
    // there is a file.
    EXPECT_FALSE(importer.Import(CString(folder.string())));
    EXPECT_NE(importer.GetError().Str().find("ist keine Datei"), std::string::npos) << importer.GetError().Str();
}

// Chosen by mistake in the file dialog, a named pipe must not freeze the program in open() waiting for a
// writer; the store stays untouched.
TEST_F(LodrinerTest, ANamedPipeIsRefusedWithoutWaitingForAWriter)
{
    const fs::path pipe = folder / "zertifikat.dbc";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    const std::string before = ReadBytes(storeFile);
    // The import runs in a thread of its own, so that this one can stop waiting after five
    // seconds. It returns the result and the error text together, because the importer ends with
    // the lambda.
    auto import = std::async(std::launch::async, [&pipe] {
        CLodriner importer;
        const bool imported = importer.Import(CString(pipe.string()));
        return std::make_pair(imported, importer.GetError().Str());
    });
    // The future's destructor waits for its thread, so leaving the test while the import hangs in
    // open() would hang the test too.
    if (import.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Free the import from its open() so that the test ends.
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        // With O_NONBLOCK, opening a pipe for writing fails at once when nobody is reading, so
        // there may be no descriptor to close.
        if (writer >= 0)
            ::close(writer);
        FAIL() << "the import waits on the pipe";
    }
    const auto [imported, error] = import.get();
    EXPECT_FALSE(imported);
    EXPECT_NE(error.find("zertifikat.dbc“ ist keine Datei"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(storeFile), before);
}

TEST_F(LodrinerTest, FailedImportResetsAnEarlierOne)
{
    const fs::path good = WriteFile(GoodCertificate(EncodeStoredPassword("pw")));
    // The k is read as the length of the profile name, 107, and only five bytes follow, so the
    // import fails in the first field.
    const fs::path bad = WriteFile("kaputt", "bad.dbc");
    CLodriner importer;
    ASSERT_TRUE(importer.Import(CString(good.string())));
    // The same importer is used again: the failure has to clear what the first import left, or a
    // caller would read a login that the last file did not supply.
    EXPECT_FALSE(importer.Import(CString(bad.string())));
    EXPECT_TRUE(importer.GetUser().IsEmpty());
    EXPECT_TRUE(importer.GetPassword().IsEmpty());
    EXPECT_TRUE(importer.GetProfileName().IsEmpty());
    EXPECT_EQ(importer.GetProfileVersion(), 0);
}

} // namespace
