// The registry store file: every value round-trips through a line-based file, keys and names match
// case-free, a damaged file is reported and never replaced, a writer killed in the middle leaves a
// readable store, and two processes writing at once both keep their values.
#include "platform/RegistryStore.h"

#include "fixtures/OfficeAccounts.h"
#include "fixtures/PlantedFiles.h"
#include "fixtures/PrivateWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <csignal>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platformtest::ReadText;
using platformtest::WriteText;

namespace {

constexpr const char* kKey = "software\\Quorvex\\Kalvor\\Common";

class RegistryStoreTest : public platformtest::PrivateWorldTest {
protected:
    RegistryStore Store() const { return RegistryStore(machineStore, RegistryScope::Machine); }

    std::string Text(std::string_view key, std::string_view name) const
    {
        RegistryValue value;
        const StoreResult result = Store().Read(key, name, value);
        EXPECT_TRUE(result.Ok()) << result.message;
        return value.text;
    }
};

TEST_F(RegistryStoreTest, AwkwardTextsAndNamesRoundTripAndKeepTheFileLineBased)
{
    const std::string longText(1023, 'x');
    const std::pair<std::string, std::string> cases[] = {
        {"Empty", ""},
        {"Path", "C:\\Programme\\Kalvor\\"},
        {"Percent", "100% sicher %41"},
        {"Lines", "Zeile 1\nZeile 2\r\nZeile 3"},
        {"EdgeBlanks", "  innen  "},
        {"Tab", "\ta\t"},
        {"Fallback", "\xFF"},
        {"Umlauts", "Grüße, Jörg & Ärger: ß"},
        {"BrokenUtf8", "a\xC3(b\xE2\x82"},
        {"Na=me [x] #y", "value=with [brackets] # and hash"},
        {" Blank name ", "x"},
        {"Long", longText},
    };
    for (const auto& [name, text] : cases)
        ASSERT_TRUE(Store().Write(kKey, name, RegistryValue::String(text)).Ok()) << name;

    for (const auto& [name, text] : cases)
        EXPECT_EQ(Text(kKey, name), text) << name;

    // One key line, one line per value, the comment header: nothing a value holds breaks a line.
    const std::string file = ReadText(machineStore);
    int values = 0;
    std::istringstream lines(file);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#' && line.find("=s:") != std::string::npos)
            ++values;
    EXPECT_EQ(values, static_cast<int>(std::size(cases)));
    EXPECT_NE(file.find("[software\\Quorvex\\Kalvor\\Common]"), std::string::npos) << file;
    EXPECT_NE(file.find("Path=s:C:\\Programme\\Kalvor\\\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Umlauts=s:Grüße, Jörg & Ärger: ß\n"), std::string::npos) << file;
}

TEST_F(RegistryStoreTest, NumbersKeepTheirTypeAndAllThirtyTwoBits)
{
    const std::uint32_t numbers[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (std::uint32_t n : numbers) {
        ASSERT_TRUE(Store().Write(kKey, "N", RegistryValue::Number(n)).Ok());
        RegistryValue value;
        ASSERT_TRUE(Store().Read(kKey, "N", value).Ok());
        EXPECT_EQ(value, RegistryValue::Number(n));
    }
    EXPECT_NE(ReadText(machineStore).find("N=d:-1\n"), std::string::npos);
    EXPECT_EQ(RegistryValue::Number(0x01020304).Data(), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(RegistryValue::String("ab").Data(), std::string("ab\0", 3));
}

TEST_F(RegistryStoreTest, KeysAndNamesMatchCaseFreeAndKeepTheirFirstSpelling)
{
    ASSERT_TRUE(Store().Write("Software\\Quorvex\\Kalvor\\Common", "InstallDir", RegistryValue::String("/a")).Ok());
    ASSERT_TRUE(Store().Write("SOFTWARE\\QUORVEX\\KALVOR\\COMMON\\", "installdir", RegistryValue::String("/b")).Ok());
    ASSERT_TRUE(Store().Write("\\software\\quorvex\\kalvor\\common", "ÄnderungÜ", RegistryValue::String("c")).Ok());

    EXPECT_EQ(Text("software\\quorvex\\kalvor\\common", "INSTALLDIR"), "/b");
    EXPECT_EQ(Text(kKey, "äNDERUNGü"), "c");
    RegistryContent content;
    ASSERT_TRUE(Store().Load(content).Ok());
    ASSERT_EQ(content.Keys().size(), 1u);
    EXPECT_EQ(content.Keys()[0].path, "Software\\Quorvex\\Kalvor\\Common");
    EXPECT_EQ(content.Keys()[0].values[0].first, "InstallDir");
}

TEST_F(RegistryStoreTest, MissingFileKeyOrValueReadAsMissing)
{
    RegistryValue value;
    EXPECT_EQ(Store().Read(kKey, "X", value).status, StoreStatus::Missing);
    ASSERT_TRUE(Store().Write(kKey, "X", RegistryValue::Number(1)).Ok());
    EXPECT_EQ(Store().Read(kKey, "Y", value).status, StoreStatus::Missing);
    EXPECT_EQ(Store().Read("software\\Other", "X", value).status, StoreStatus::Missing);
}

TEST_F(RegistryStoreTest, HandEditedFileWithCommentsBlanksAndCrLfLineEndsReads)
{
    WriteText(machineStore, "# written by hand\r\n"
                            "\r\n"
                            "  [software\\Quorvex\\Kalvor\\Database]  \r\n"
                            "Server = s:KALV_LOCAL   \r\n"
                            "\tUser=s:admin\r\n"
                            "[software\\quorvex\\kalvor\\database]\n"
                            "Port=d: -1\n");
    EXPECT_EQ(Text("software\\Quorvex\\Kalvor\\Database", "Server"), "KALV_LOCAL");
    EXPECT_EQ(Text("software\\Quorvex\\Kalvor\\Database", "User"), "admin");
    RegistryValue port;
    ASSERT_TRUE(Store().Read("software\\Quorvex\\Kalvor\\Database", "Port", port).Ok());
    EXPECT_EQ(port.number, 0xFFFFFFFFu);
}

TEST_F(RegistryStoreTest, DamagedFileIsReportedAndNeverReplaced)
{
    const std::pair<const char*, std::string> damaged[] = {
        {"no equals sign", "[k]\njust text\n"},
        {"value before any key", "A=s:x\n[k]\n"},
        {"no type", "[k]\nA=x\n"},
        {"number not a number", "[k]\nA=d:12a\n"},
        {"number too large", "[k]\nA=d:4294967296\n"},
        {"bad escape", "[k]\nA=s:%G1\n"},
        {"cut escape", "[k]\nA=s:ab%4\n"},
        {"open key line", "[k\nA=s:x\n"},
        {"value twice", "[k]\nA=s:x\na=s:y\n"},
        {"zero byte", std::string("[k]\nA=s:x\0y\n", 13)},
    };
    for (const auto& [what, text] : damaged) {
        WriteText(machineStore, text);
        RegistryValue value;
        const StoreResult read = Store().Read("k", "B", value);
        EXPECT_EQ(read.status, StoreStatus::Damaged) << what;
        EXPECT_NE(read.message.find(machineStore.string()), std::string::npos) << what << ": " << read.message;
        EXPECT_NE(read.message.find("Zeile"), std::string::npos) << what << ": " << read.message;

        EXPECT_EQ(Store().Write("k", "B", RegistryValue::String("new")).status, StoreStatus::Damaged) << what;
        EXPECT_EQ(ReadText(machineStore), text) << what;
    }
}

TEST_F(RegistryStoreTest, FilesGetTheModesOfTheirScope)
{
    const mode_t oldMask = ::umask(022);
    ASSERT_TRUE(Store().Write(kKey, "A", RegistryValue::Number(1)).Ok());
    const fs::path userFile = folder / "config" / "kalvor" / "registry";
    ASSERT_EQ(RegistryStore::DefaultFile(RegistryScope::User), userFile);
    ASSERT_TRUE(RegistryStore::ForScope(RegistryScope::User).Write(kKey, "A", RegistryValue::Number(1)).Ok());
    ::umask(oldMask);

    const auto mode = [](const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode(machineStore), 0660u);
    EXPECT_EQ(mode(fs::path(machineStore.string() + ".lock")), 0660u);
    EXPECT_EQ(mode(userFile), 0600u);
    EXPECT_EQ(mode(userFile.parent_path()), 0700u);
    EXPECT_FALSE(fs::exists(machineStore.string() + ".new"));
}

// The machine store in the office group's folder (set-group-id, 2770) with its files the group's (0660):
// an account outside the group, or one added after its login began, is told what to do instead of the
// bare "access denied", for reading and for writing alike.
TEST_F(RegistryStoreTest, AnAccountOutsideTheOfficeGroupIsToldWhatToDo)
{
    kvtest::OfficeAccounts office;
    if (!office.Ready())
        GTEST_SKIP() << office.Reason();
    const fs::path file = office.reachable / "etc" / "kalvor" / "registry";
    const RegistryStore store(file, RegistryScope::Machine);
    ASSERT_TRUE(store.Write(kKey, "A", RegistryValue::String("x")).Ok());
    office.HandOver(file);

    const auto readAndWrite = [&store] {
        RegistryValue value;
        const StoreResult read = store.Read(kKey, "A", value);
        const StoreResult written = store.Write(kKey, "B", RegistryValue::String("y"));
        const auto shown = [](const StoreResult& result) {
            return result.Ok() ? std::string("ok") : (result.status == StoreStatus::Refused ? "abgewiesen: " : "Fehler: ") + result.message;
        };
        return shown(read) + "\n" + shown(written);
    };
    const std::string where = "der die Einstellungen dieses Computers ('" + file.string() + "') gehören.";
    const std::string outsider = "abgewiesen: Ihr Benutzerkonto „" + office.outsider + "“ ist nicht Mitglied der Gruppe „" +
                                 office.group + "“, " + where + " Der Systemverwalter muss das Konto in diese Gruppe " +
                                 "aufnehmen (adduser " + office.outsider + " " + office.group +
                                 "); danach melden Sie sich neu an.";
    const std::string earlierLogin = "abgewiesen: Ihr Benutzerkonto „" + office.clerk + "“ wurde nach Ihrer Anmeldung " +
                                     "in die Gruppe „" + office.group + "“ aufgenommen, " + where +
                                     " Die Mitgliedschaft gilt erst ab der nächsten Anmeldung: Bitte melden Sie sich " +
                                     "ab und wieder an.";
    EXPECT_EQ(office.RunAs(office.clerk, readAndWrite), "ok\nok");
    EXPECT_EQ(office.RunAs(office.clerk, readAndWrite, false), earlierLogin + "\n" + earlierLogin);
    EXPECT_EQ(office.RunAs(office.outsider, readAndWrite), outsider + "\n" + outsider);
    RegistryValue value;
    ASSERT_TRUE(store.Read(kKey, "B", value).Ok());
    EXPECT_EQ(value.text, "y") << "the clerk's value";
}

// In the office's folder a colleague plants a link to a file only root reads at the lock, then at the
// journal: the clerk's program and root's are refused by name and nothing of the file is read. A regular
// journal of the colleague's own is the office's and is taken.
TEST_F(RegistryStoreTest, WhatAColleaguePutsAtTheStoresNamesIsRefusedToClerksAndRootAlike)
{
    kvtest::OfficeAccounts office;
    if (!office.Ready())
        GTEST_SKIP() << office.Reason();
    const fs::path file = office.reachable / "etc" / "kalvor" / "registry";
    const RegistryStore store(file, RegistryScope::Machine);
    ASSERT_TRUE(store.Write(kKey, "A", RegistryValue::String("x")).Ok());
    office.HandOver(file);
    const kvtest::SecretFile secret(office.reachable);
    const auto readAndWrite = [&store] {
        RegistryValue value;
        return store.Read(kKey, "A", value).message + "\n" + store.Write(kKey, "B", RegistryValue::String("y")).message;
    };
    for (const char* suffix : {".lock", ".journal"}) {
        const fs::path name = file.string() + suffix;
        SCOPED_TRACE(name.string());
        fs::remove(name);
        EXPECT_EQ(office.RunAs(office.colleague, [&] {
                      return std::string(::symlink(secret.path.c_str(), name.c_str()) == 0 ? "ok" : "nein");
                  }),
                  "ok");
        for (const std::string& said : {office.RunAs(office.clerk, readAndWrite), readAndWrite()}) {
            const std::string refused = "'" + name.string() + "' ist keine gewöhnliche Datei, sondern ein Verweis";
            EXPECT_EQ(said.find(refused), 0u) << said;
            EXPECT_NE(said.find("\n" + refused), std::string::npos) << said;
            EXPECT_FALSE(secret.IsIn(said)) << said;
        }
        EXPECT_TRUE(secret.Unchanged());
        fs::remove(name);
    }
    const fs::path journal = file.string() + ".journal";
    RegistryContent colleagues;
    colleagues.Set(kKey, "A", RegistryValue::String("vom Kollegen"));
    const std::string text = colleagues.Serialize();
    EXPECT_EQ(office.RunAs(office.colleague, [&] {
                  WriteText(journal, text);
                  return std::string(::chmod(journal.c_str(), 0660) == 0 ? "ok" : "nein");
              }),
              "ok");
    EXPECT_EQ(office.RunAs(office.clerk, [&] {
                  RegistryValue value;
                  const StoreResult read = store.Read(kKey, "A", value);
                  return read.Ok() ? value.text : read.message;
              }),
              "vom Kollegen");
}

TEST_F(RegistryStoreTest, WriteOverPlantedLinkAtTheTempNameLeavesTheLinkTargetAlone)
{
    const fs::path victim = folder / "victim";
    WriteText(victim, "keep me");
    fs::create_symlink(victim, machineStore.string() + ".new");
    ASSERT_TRUE(Store().Write(kKey, "A", RegistryValue::String("x")).Ok());
    EXPECT_EQ(ReadText(victim), "keep me");
    EXPECT_EQ(Text(kKey, "A"), "x");
}

// A write changes the store's own file, so that it keeps the owner and mode its administrator gave it
// whoever writes it. The new content goes to "<store>.journal" first: a writer that died while rewriting
// the store leaves the journal, which readers take for the store until the next writer finishes the job.
TEST_F(RegistryStoreTest, AWriteRewritesTheStoresOwnFileAndTheNextOneFinishesAnInterruptedRewrite)
{
    const RegistryStore store = Store();
    ASSERT_TRUE(store.Write(kKey, "A", RegistryValue::String("alt")).Ok());
    ASSERT_EQ(::chmod(machineStore.c_str(), 0664), 0);
    struct stat before {};
    ASSERT_EQ(::stat(machineStore.c_str(), &before), 0);
    ASSERT_TRUE(store.Write(kKey, "B", RegistryValue::String("neu")).Ok());
    struct stat after {};
    ASSERT_EQ(::stat(machineStore.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, rewritten";
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    const fs::path journal = machineStore.string() + ".journal";
    EXPECT_FALSE(fs::exists(journal));

    // Killed midway through the rewrite: the journal holds the whole new content, the store a part of it.
    RegistryContent next;
    next.Set(kKey, "A", RegistryValue::String("alt"));
    next.Set(kKey, "B", RegistryValue::String("neu"));
    next.Set(kKey, "C", RegistryValue::String("halb geschrieben"));
    WriteText(journal, next.Serialize());
    WriteText(machineStore, next.Serialize().substr(0, 40));
    EXPECT_EQ(Text(kKey, "C"), "halb geschrieben");
    ASSERT_TRUE(store.Write(kKey, "D", RegistryValue::Number(4)).Ok());
    EXPECT_FALSE(fs::exists(journal));
    RegistryContent content;
    std::string error;
    ASSERT_TRUE(content.Parse(ReadText(machineStore), error)) << error;
    for (const char* name : {"A", "B", "C", "D"})
        EXPECT_NE(content.Find(kKey, name), nullptr) << name;

    // A journal that the next writer need not change anything for is finished all the same.
    WriteText(journal, next.Serialize());
    ASSERT_TRUE(store.Write(kKey, "A", RegistryValue::String("alt")).Ok());
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(ReadText(machineStore), next.Serialize());
    EXPECT_EQ(::stat(machineStore.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// Anyone of the office may put something at the names of the store, its journal and its lock: a pipe, a link
// or a second name of a file only root reads, a folder. Reads and writes refuse it at once, naming it with
// the administrator's command that fits what is there ("rm -r" for a folder); nothing of what a link leads to
// is read, changed or copied, and the store is left as it is. A read that hangs on a pipe is freed by a
// writer the test opens, so that it fails instead of hanging.
TEST_F(RegistryStoreTest, WhatIsNoRegularFileOfItsOwnAtTheStoresNamesIsRefusedAtOnceAndNamed)
{
    const RegistryStore store = Store();
    ASSERT_TRUE(store.Write(kKey, "A", RegistryValue::String("alt")).Ok());
    const std::string stored = ReadText(machineStore);
    const kvtest::SecretFile secret(folder / "etc");
    const fs::path moved = folder / "registry.saved";
    for (const char* suffix : {".journal", ".lock", ""}) {
        const fs::path name = machineStore.string() + suffix;
        for (const kvtest::Planted kind : {kvtest::Planted::Pipe, kvtest::Planted::Link, kvtest::Planted::HardLink,
                                           kvtest::Planted::Folder}) {
            SCOPED_TRACE(name.string() + ": " + kvtest::PlantedName(kind));
            if (*suffix == '\0')
                fs::rename(machineStore, moved);
            kvtest::Plant(kind, name, secret);
            for (const bool writing : {false, true}) {
                auto answer = std::async(std::launch::async, [&] {
                    RegistryValue value;
                    return writing ? store.Write(kKey, "B", RegistryValue::String("neu"))
                                   : store.Read(kKey, "A", value);
                });
                if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
                    // A writer that comes and goes lets the waiting open return, and its read end at once.
                    ::close(::open(name.c_str(), O_WRONLY | O_NONBLOCK));
                    answer.wait();
                    ADD_FAILURE() << "the name was waited for";
                    continue;
                }
                const StoreResult result = answer.get();
                EXPECT_EQ(result.status, StoreStatus::Refused) << result.message;
                EXPECT_NE(result.message.find("'" + name.string() + "' ist keine gewöhnliche Datei"), std::string::npos)
                    << result.message;
                const std::string command = kind == kvtest::Planted::Folder ? "rm -r " : "rm ";
                EXPECT_NE(result.message.find("Befehl: " + command + name.string()), std::string::npos)
                    << result.message;
                EXPECT_FALSE(secret.IsIn(result.message)) << result.message;
            }
            EXPECT_TRUE(secret.Unchanged());
            fs::remove_all(name);
            if (*suffix == '\0')
                fs::rename(moved, machineStore);
            EXPECT_EQ(ReadText(machineStore), stored);
        }
    }
    EXPECT_EQ(secret.CopiesBelow(folder), std::vector<fs::path>());
    EXPECT_EQ(Text(kKey, "A"), "alt");
}

// Many values make each save take long enough that a kill lands inside one.
void FillStore(const RegistryStore& store, int count)
{
    RegistryContent content;
    for (int i = 0; i < count; ++i)
        content.Set(kKey, "Value" + std::to_string(i), RegistryValue::String(std::string(40, 'a' + i % 26)));
    WriteText(store.File(), content.Serialize());
}

TEST_F(RegistryStoreTest, WriterKilledInTheMiddleLeavesOldOrNewStore)
{
    const RegistryStore store = Store();
    constexpr int kValues = 2000;
    FillStore(store, kValues);
    std::mt19937 random(12345);
    std::uint32_t lastSeen = 0;
    for (int round = 0; round < 30; ++round) {
        // The child reports each finished save, so that the kill lands while it is busy saving.
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        ::fcntl(progress[1], F_SETFL, O_NONBLOCK);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            for (std::uint32_t i = lastSeen + 1;; ++i) {
                if (!store.Write(kKey, "Counter", RegistryValue::Number(i)).Ok())
                    ::_exit(1);
                (void)!::write(progress[1], "x", 1);
            }
        }
        ::close(progress[1]);
        char byte;
        ASSERT_EQ(::read(progress[0], &byte, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(progress[0]);

        RegistryContent content;
        const StoreResult result = store.Load(content);
        ASSERT_TRUE(result.Ok()) << "round " << round << ": " << result.message;
        for (int i = 0; i < kValues; i += 97) {
            const RegistryValue* value = content.Find(kKey, "Value" + std::to_string(i));
            ASSERT_NE(value, nullptr) << "round " << round << ", value " << i;
            EXPECT_EQ(value->text, std::string(40, 'a' + i % 26));
        }
        if (const RegistryValue* counter = content.Find(kKey, "Counter")) {
            EXPECT_GE(counter->number, lastSeen);
            lastSeen = counter->number;
        }
    }
    // Whether a random kill lands between creating the temporary file and renaming it depends on the
    // machine's speed; leave such a half-written file behind for certain, as a writer killed there does.
    std::string whole = ReadText(store.File());
    WriteText(store.File().string() + ".new", whole.substr(0, whole.size() / 2));
    RegistryContent afterCrash;
    ASSERT_TRUE(store.Load(afterCrash).Ok());
    ASSERT_NE(afterCrash.Find(kKey, "Value0"), nullptr);
    // A temporary file left by a killed writer does not stop the next one.
    ASSERT_TRUE(store.Write(kKey, "After", RegistryValue::Number(1)).Ok());
    EXPECT_EQ(ReadText(store.File()).find("After") != std::string::npos, true);
}

TEST_F(RegistryStoreTest, TwoProcessesSavingAtOnceBothKeepTheirValues)
{
    const RegistryStore store = Store();
    FillStore(store, 200);
    constexpr int kEach = 40;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            ::close(go[1]);
            char byte;
            (void)!::read(go[0], &byte, 1); // start together
            bool ok = true;
            for (int i = 0; i < kEach; ++i)
                ok = store.Write(kKey, (c == 0 ? "A" : "B") + std::to_string(i), RegistryValue::Number(i)).Ok() && ok;
            ::_exit(ok ? 0 : 1);
        }
    }
    ::close(go[0]);
    ::close(go[1]); // both readers see end of file at once
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryContent content;
    ASSERT_TRUE(store.Load(content).Ok());
    for (const char* prefix : {"A", "B"})
        for (int i = 0; i < kEach; ++i) {
            const RegistryValue* value = content.Find(kKey, prefix + std::to_string(i));
            ASSERT_NE(value, nullptr) << prefix << i;
            EXPECT_EQ(value->number, static_cast<std::uint32_t>(i));
        }
    EXPECT_EQ(content.Keys()[0].values.size(), 200u + 2 * kEach);
}

} // namespace
