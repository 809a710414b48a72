#include "dblib/CertificateFileType.h"

FileTypeRegistration CertificateFileType(const std::string& importerPath)
{
    FileTypeRegistration type;
    type.mimeType = "application/x-kalvor-certificate";
    type.description = "Sicherheitszertifikat";
    type.pattern = "*.dbc";
    type.packageName = "kalvor-certificate";
    type.desktopId = "kalvor-lodrin";
    type.handler.name = "Lodrin";
    type.handler.comment = "Sicherheitszertifikat einspielen";
    type.handler.exec = {importerPath};
    type.handler.fileCode = "%f";
    // Only files open it: on its own it would merely register the type once more.
    type.handler.noDisplay = true;
    return type;
}
