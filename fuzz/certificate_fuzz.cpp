// Arbitrary bytes as a security certificate file, imported into a machine store where both programs are
// installed in version 1.00. Built by scripts/fuzz with clang's libFuzzer; not part of the CMake build.
//
// A certificate that is refused says why and leaves the store as it was. One that is taken has written its
// user and stored password into a login section, and written again by the rights administration's writer
// it imports as the same profile, user and password.
#include "dblib/Lodriner.h"
#include "platform/RegistryStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void Must(bool holds, int line)
{
    if (holds)
        return;
    std::fprintf(stderr, "check failed in line %d\n", line);
    std::abort();
}
#define Must(holds) Must(holds, __LINE__)

constexpr const char* kInstalled = "[software\\Quorvex\\Kalvor\\Common]\nVersion=s:1.00\n\n"
                                   "[software\\Quorvex\\Zelvar\\Common]\nVersion=s:1.00\n";
constexpr const char* kSections[] = {"software\\Quorvex\\Kalvor\\Database", "software\\Quorvex\\Kalvor\\Remote",
                                     "software\\Quorvex\\Zelvar\\Database", "software\\Quorvex\\Zelvar\\Remote"};

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "kalvor-certificate-fuzz-XXXXXX").string();
        Must(::mkdtemp(name.data()) != nullptr);
        ::setenv("KALVOR_REGISTRY", (std::filesystem::path(name) / "registry").c_str(), 1);
        return std::filesystem::path(name);
    }();
    return folder;
}

std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string StoredText(const char* section, const char* name)
{
    RegistryValue value;
    if (!RegistryStore::ForScope(RegistryScope::Machine).Read(section, name, value).Ok())
        return "\x01(fehlt)";
    return value.text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path store = Folder() / "registry";
    const std::filesystem::path file = Folder() / "Zertifikat.dbc";
    Write(store, kInstalled);
    Write(file, std::string(reinterpret_cast<const char*>(data), size));
    const std::string before = Read(store);

    CLodriner importer;
    if (!importer.Import(CString(file.string()))) {
        Must(!importer.GetError().IsEmpty() && importer.GetUser().IsEmpty());
        Must(Read(store) == before);
        return 0;
    }
    Must(importer.GetError().IsEmpty());
    (void)importer.GetPassword();
    const std::string user = importer.GetUser().IsEmpty() ? "(not set)" : importer.GetUser().Str();
    std::string stored;
    for (const char* section : kSections) {
        if (StoredText(section, "User") == user)
            stored = StoredText(section, "Password");
    }
    Must(!stored.empty());

    // The same certificate as the rights administration writes it.
    const CString password = stored == "(not set)" ? CString() : CString(stored);
    Write(store, kInstalled);
    Write(file, WriteCertificate(importer.GetProfileName(), importer.GetProfileVersion(), importer.GetUser(), password,
                                 {{"Kalvor", 1.0, "software\\Quorvex\\Kalvor\\Database"}}));
    CLodriner again;
    Must(again.Import(CString(file.string())));
    Must(again.GetProfileName() == importer.GetProfileName() && again.GetUser() == importer.GetUser() &&
         again.GetProfileVersion() == importer.GetProfileVersion() && again.GetPassword() == importer.GetPassword());
    Must(StoredText(kSections[0], "Password") == stored);
    return 0;
}
