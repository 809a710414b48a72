#pragma once
// The security certificate's file type for the desktop: files ending in ".dbc" open with the certificate
// importer. The importer registers it at its first start and the uninstall removes it again, both with
// this one description.

#include "platform/FileType.h"

#include <string>

FileTypeRegistration CertificateFileType(const std::string& importerPath = std::string());
