// The document folders: made inside a set-group-id folder (an office's "Dokumente") they are the group's
// with 2770 whatever the umask, so every clerk of the office writes into them; elsewhere they follow the
// umask. Why a file cannot be written is the system's reason, met as the user meets it.
#include "platform/DocumentFolder.h"

#include "fixtures/OfficeAccounts.h"
#include "fixtures/PrivateWorld.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class DocumentFolderTest : public platformtest::PrivateWorldTest {
protected:
    void SetUp() override
    {
        PrivateWorldTest::SetUp();
        // A clerk's usual umask, which by itself leaves a new folder closed to the group.
        m_umask = ::umask(022);
    }
    void TearDown() override { ::umask(m_umask); }

    static struct stat Stat(const fs::path& path)
    {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st;
    }
    static unsigned Mode(const fs::path& path) { return Stat(path).st_mode & 07777; }

private:
    mode_t m_umask = 022;
};

TEST_F(DocumentFolderTest, AFolderMadeInASetGroupIdFolderIsTheGroupsAndElsewhereFollowsTheUmask)
{
    const struct {
        const char* what;
        unsigned parentMode;
        const char* made; // below the parent
        bool withParents;
        unsigned expected; // the mode of every folder made
    } cases[] = {
        {"office", 02770, "Meier_Hans_100", false, 02770},
        {"office, levels", 02770, "Briefe/2026", true, 02770},
        {"trailing slash", 02770, "Auswertungen/", false, 02770},
        {"one user", 0700, "Meier_Hans_100", false, 0755},
        {"one user, levels", 0700, "Briefe/2026", true, 0755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path documents = folder / c.what;
        fs::create_directory(documents);
        ASSERT_EQ(::chmod(documents.c_str(), c.parentMode), 0);
        ASSERT_EQ(MakeDocumentFolder(documents / c.made, c.withParents), 0);
        for (fs::path made = documents / fs::path(c.made).lexically_normal(); made != documents; made = made.parent_path())
            if (!made.filename().empty())
                EXPECT_EQ(Mode(made), c.expected) << made;
        EXPECT_EQ(MakeDocumentFolder(documents / c.made, c.withParents), 0) << "a folder that is there is fine";
    }
}

TEST_F(DocumentFolderTest, WhatStandsInTheWayIsTheSystemsReason)
{
    std::ofstream(folder / "datei") << "x";
    EXPECT_EQ(MakeDocumentFolder(folder / "datei"), ENOTDIR);
    EXPECT_EQ(MakeDocumentFolder(folder / "fehlt" / "Kunde"), ENOENT) << "one level only";
    EXPECT_FALSE(fs::exists(folder / "fehlt"));
    EXPECT_EQ(MakeDocumentFolder(folder / "datei" / "Kunde", true), ENOTDIR);

    EXPECT_EQ(WriteObstacle(folder / "fehlt" / "b.rtf", EIO), ENOENT);
    EXPECT_EQ(WriteObstacle(folder / "datei" / "b.rtf", EIO), ENOTDIR);
    EXPECT_EQ(WriteObstacle(folder / "tmp", EIO), EISDIR);
    EXPECT_EQ(WriteObstacle(folder / "b.rtf", EIO), EIO) << "nothing in the way: the writer's own reason";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4)
        << "etc, config, tmp and datei: no trial file is left";
}

TEST_F(DocumentFolderTest, AFileWrittenIntoASetGroupIdFolderIsForTheGroupToReplace)
{
    const struct {
        const char* what;
        unsigned folderMode;
        unsigned expected;
    } cases[] = {
        {"office", 02770, 0664},
        {"one user", 0700, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path documents = folder / c.what;
        fs::create_directory(documents);
        ASSERT_EQ(::chmod(documents.c_str(), c.folderMode), 0);
        EXPECT_EQ(DocumentFileMode(documents), c.expected);
        // An older file closed to writing, and a link where the report goes, are replaced, not written into.
        std::ofstream(documents / "Kundenblatt_1.rtf") << "alt";
        ASSERT_EQ(::chmod((documents / "Kundenblatt_1.rtf").c_str(), 0444), 0);
        std::ofstream(folder / "anderswo") << "fremd";
        fs::create_symlink(folder / "anderswo", documents / "Vertragsspiegel_1.rtf");
        for (const char* name : {"Kundenblatt_1.rtf", "Vertragsspiegel_1.rtf", "Neu.rtf"}) {
            ASSERT_TRUE(WriteDocumentFile(documents / name, "{\\rtf1}").Ok()) << name;
            EXPECT_EQ(Mode(documents / name), c.expected) << name;
            std::ifstream in(documents / name);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\\rtf1}") << name;
        }
        std::ifstream other(folder / "anderswo");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "fremd");
    }
}

// As root with the accounts of an office: the customer folder one clerk (here root) made in the office's
// "Dokumente" takes another clerk's report; in a folder made 2755, as before, he learns why not.
TEST_F(DocumentFolderTest, AnotherClerkOfTheOfficeWritesIntoTheFolderOneMade)
{
    kvtest::OfficeAccounts office;
    if (!office.Ready())
        GTEST_SKIP() << office.Reason();
    const fs::path documents = office.reachable / "Dokumente";
    ASSERT_EQ(::mkdir(documents.c_str(), 0700), 0);
    ASSERT_EQ(::chown(documents.c_str(), 0, office.gid), 0);
    ASSERT_EQ(::chmod(documents.c_str(), 02770), 0);

    ASSERT_EQ(MakeDocumentFolder(documents / "Meier_Hans_100"), 0);
    EXPECT_EQ(Mode(documents / "Meier_Hans_100"), 02770u);
    EXPECT_EQ(Stat(documents / "Meier_Hans_100").st_gid, office.gid);
    ASSERT_EQ(::mkdir((documents / "Alt_2755").c_str(), 0777), 0);
    ASSERT_EQ(Mode(documents / "Alt_2755"), 02755u);

    const auto report = [](const fs::path& file) {
        return [file] {
            std::ofstream out(file);
            out << "{\\rtf1}";
            return std::string(out.good() ? "geschrieben" : "abgewiesen") + " " +
                   std::to_string(WriteObstacle(file, 0));
        };
    };
    EXPECT_EQ(office.RunAs(office.clerk, report(documents / "Meier_Hans_100" / "Kundenblatt_100.rtf")), "geschrieben 0");
    EXPECT_EQ(office.RunAs(office.clerk, report(documents / "Alt_2755" / "Kundenblatt_100.rtf")),
              "abgewiesen " + std::to_string(EACCES));
    EXPECT_EQ(office.RunAs(office.clerk,
                           [&] {
                               const int code = MakeDocumentFolder(documents / "Schulz_Eva_101");
                               struct stat st {};
                               ::stat((documents / "Schulz_Eva_101").c_str(), &st);
                               return std::to_string(code) + " " + std::to_string(st.st_mode & 07777) + " " +
                                      std::to_string(st.st_gid == office.gid);
                           }),
              "0 " + std::to_string(02770) + " 1")
        << "a clerk's own folder is the office's too";
}

// As root with a clerk of the office: the clerk puts links in place of a customer's folder, "Auswertungen",
// "Briefe" and a folder inside a customer's folder, leading to a folder only root may enter. Root's program
// makes nothing there, writes nothing there and names the link; a link root put in a folder of its own is
// followed as before.
TEST_F(DocumentFolderTest, RootNeverWritesThroughAClerksLinkInDokumente)
{
    kvtest::OfficeAccounts office;
    if (!office.Ready())
        GTEST_SKIP() << office.Reason();
    const fs::path install = office.reachable / "install";
    const fs::path documents = install / "Dokumente";
    const fs::path outside = office.reachable / "nur-root";
    for (const fs::path& made : {documents / "Schulz_Eva_2", outside})
        fs::create_directories(made);
    fs::permissions(outside, fs::perms(0700));
    for (const fs::path& office_folder : {documents, documents / "Schulz_Eva_2"}) {
        ASSERT_EQ(::chown(office_folder.c_str(), 0, office.gid), 0);
        ASSERT_EQ(::chmod(office_folder.c_str(), 02770), 0);
    }
    const fs::path links[] = {documents / "Meier_Hans_1", documents / "Auswertungen", documents / "Briefe",
                              documents / "Schulz_Eva_2" / "Scans"};
    EXPECT_EQ(office.RunAs(office.clerk,
                           [&] {
                               std::string answer;
                               for (const fs::path& link : links)
                                   answer += ::symlink(outside.c_str(), link.c_str()) == 0 ? "+" : "-";
                               return answer;
                           }),
              "++++");

    const struct {
        const char* what;
        fs::path file; // below one of the links
        fs::path link;
    } cases[] = {
        {"customer sheet", links[0] / "Kundenblatt_1.rtf", links[0]},
        {"report", links[1] / "VertragsListe_01.01.2026_31.12.2026.rtf", links[1]},
        {"letter", links[2] / "2026" / "Brief_2026-01-02.odt", links[2]},
        {"scan", links[3] / "Police.pdf", links[3]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path stop;
        EXPECT_EQ(MakeDocumentFolder(c.file.parent_path(), true, &stop), ELOOP);
        EXPECT_EQ(stop, c.link);
        stop.clear();
        EXPECT_EQ(WriteObstacle(c.file, 0, &stop), ELOOP);
        EXPECT_EQ(stop, c.link);
        const AtomicFileResult written = WriteDocumentFile(c.file, "{\\rtf1 Kundenblatt}");
        EXPECT_EQ(written.error, ELOOP);
        EXPECT_EQ(written.message, LinkRefusalText(c.link));
        EXPECT_NE(written.message.find("'" + c.link.string() + "' ist kein Ordner, sondern ein Verweis"),
                  std::string::npos)
            << written.message;
        EXPECT_NE(written.message.find("Befehl: rm " + c.link.string()), std::string::npos) << written.message;
    }
    EXPECT_TRUE(fs::is_empty(outside)) << "nothing made or written where the links lead";

    // Root's own link to the installation, in a folder only root writes: followed.
    const fs::path moved = office.reachable / "verschoben";
    fs::create_directory_symlink(install, moved);
    ASSERT_EQ(MakeDocumentFolder(moved / "Dokumente" / "Neu_Otto_3"), 0);
    EXPECT_TRUE(WriteDocumentFile(moved / "Dokumente" / "Neu_Otto_3" / "Kundenblatt_3.rtf", "{\\rtf1}").Ok());
    EXPECT_TRUE(fs::is_regular_file(documents / "Neu_Otto_3" / "Kundenblatt_3.rtf"));
    EXPECT_EQ(Mode(documents / "Neu_Otto_3"), 02770u);
}

} // namespace
