// Arbitrary bytes as a security certificate file, imported into a machine store where both programs are
// installed in version 1.00. Built by scripts/fuzz with clang's libFuzzer; also linked as a plain program.
//
// A certificate that is refused says why and leaves the store as it was. One that is taken has written its
// user and stored password into a login section, and written again by the rights administration's writer
// it imports as the same profile, user and password.
#include "dblib/Lodriner.h"
#include "fuzz/FuzzSupport.h"
#include "platform/RegistryStore.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kInstalled = "[software\\Quorvex\\Kalvor\\Common]\nVersion=s:1.00\n\n"
                                   "[software\\Quorvex\\Zelvar\\Common]\nVersion=s:1.00\n";
constexpr const char* kSections[] = {"software\\Quorvex\\Kalvor\\Database", "software\\Quorvex\\Kalvor\\Remote",
                                     "software\\Quorvex\\Zelvar\\Database", "software\\Quorvex\\Zelvar\\Remote"};

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path made = fuzz::NewTempFolder("certificate");
        ::setenv("KALVOR_REGISTRY", (made / "registry").c_str(), 1);
        return made;
    }();
    return folder;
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
    fuzz::WriteFile(store, kInstalled);
    fuzz::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
    const std::string before = fuzz::ReadFile(store);

    CLodriner importer;
    if (!importer.Import(CString(file.string()))) {
        Must(!importer.GetError().IsEmpty() && importer.GetUser().IsEmpty());
        Must(fuzz::ReadFile(store) == before);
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
    fuzz::WriteFile(store, kInstalled);
    fuzz::WriteFile(file, WriteCertificate(importer.GetProfileName(), importer.GetProfileVersion(), importer.GetUser(),
                                           password, {{"Kalvor", 1.0, "software\\Quorvex\\Kalvor\\Database"}}));
    CLodriner again;
    Must(again.Import(CString(file.string())));
    Must(again.GetProfileName() == importer.GetProfileName() && again.GetUser() == importer.GetUser() &&
         again.GetProfileVersion() == importer.GetProfileVersion() && again.GetPassword() == importer.GetPassword());
    Must(StoredText(kSections[0], "Password") == stored);
    return 0;
}
