/*
 * Turns the argument list into one of three jobs and an exit code, 0 for success and 1 for
 * failure. Registration and its removal both take their folder from LodrinDataFolder, so they must
 * run with the same environment to meet in the same place. An import passes through CLodriner,
 * whose results become the text of the message box.
 */
#include "zelvar/lodrin/Lodrin.h"

#include "dblib/CertificateFileType.h"
#include "dblib/Lodriner.h"
#include "platform/FileType.h"
#include "platform/Process.h"

#include <QMessageBox>
#include <QString>

#include <cstdlib>
#include <iostream>

namespace {

constexpr const char* kCaption = "Sicherheitszertifikat";

QString ToQ(const CString& text)
{
    return QString::fromStdString(text.Str());
}

}  // namespace

bool ImportCertificateFile(const CString& path, CString& message)
{
    CLodriner importer;
    if (!importer.Import(path)) {
        message = "Das Sicherheitszertifikat konnte nicht importiert werden.\n\n" + importer.GetError();
        return false;
    }
    message = "Das Sicherheitszertifikat \"" + importer.GetProfileName() + "\" wurde importiert. Der Benutzer \""
              + importer.GetUser() + "\" ist jetzt für die Anmeldung an der Datenbank eingetragen.";
    // Skipped paths don't make the import fail: two of them add the heading and two lines, and the
    // result stays true.
    const std::vector<CString>& skipped = importer.GetSkippedPaths();
    if (!skipped.empty()) {
        message += "\n\nNicht übernommen (kein Programm dieses Systems):";
        for (const CString& entry : skipped)
            message += "\n" + entry;
    }
    return true;
}

std::string LodrinDataFolder()
{
    // getenv gives null for an unset variable, so unset and empty reach FileTypeDataFolder alike.
    const char* root = std::getenv("KALVOR_SETUP_ROOT");
    return FileTypeDataFolder(root ? root : "");
}

bool RegisterCertificateType(const std::string& importerPath, std::string& error)
{
    return RegisterFileType(CertificateFileType(importerPath), LodrinDataFolder(), error);
}

bool UnregisterCertificateType(std::string& error)
{
    return UnregisterFileType(CertificateFileType(), LodrinDataFolder(), error);
}

int RunLodrin(const std::vector<std::string>& arguments)
{
    std::string error;
    if (arguments.empty()) {
        const std::string self = Process::OwnExecutablePath();
        if (self.empty()) {
            std::cerr << "lodrin: der eigene Programmpfad ist nicht lesbar\n";
            return 1;
        }
        if (RegisterCertificateType(self, error))
            return 0;
        std::cerr << "lodrin: " << error << "\n";
        return 1;
    }
    // main makes the same test to decide whether to create the QApplication that the boxes below
    // need, so change both together. With a second argument, "-unregister" is taken as a file
    // path.
    if (arguments.size() == 1 && arguments.front() == "-unregister") {
        if (UnregisterCertificateType(error))
            return 0;
        std::cerr << "lodrin: " << error << "\n";
        return 1;
    }
    CString message;
    const bool imported = ImportCertificateFile(CString(arguments.front()), message);
    if (imported)
        QMessageBox::information(nullptr, kCaption, ToQ(message));
    else
        QMessageBox::warning(nullptr, kCaption, ToQ(message));
    return imported ? 0 : 1;
}
