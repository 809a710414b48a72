#pragma once
// CLodriner: imports a security certificate (".dbc"), which carries a database user and that user's
// password in the stored form (StoredPassword.h) from the rights administration program to this
// computer, into the machine registry store of the programs it lists.
//
// The certificate file has no header and no checksum; its fields follow one another in the archive's
// encoding (SocketMessage.h: 32-bit integers and 8-byte IEEE doubles little-endian, texts with a length
// prefix and code page 1252 characters):
//   1. profile name (text)            2. profile version (double)
//   3. N, then N integers: the user's characters as code page 1252 bytes, widened with their sign
//   4. M, then M integers: the stored password, one decimal digit (0 to 9) per integer
//   5. K, then K entries of program name (text), program version (double), registry path (text).
// A registry path is a key of the machine store, a backslash, and the section that receives the values
// User and Password; an entry counts when the key's Common\Version text equals the entry's version
// written "%.2f" (with a decimal point).
//
// A certificate comes by mail or on a stick and is trusted by nobody: it is read in full and checked
// before the store is touched, and it may only fill the database login sections of our own programs.

#include "platform/CString.h"

#include <string>
#include <vector>

// One program entry of a certificate.
struct CertificateEntry {
    CString programName;
    double version = 0;
    CString registryPath; // e.g. "software\Quorvex\Kalvor\Database"
};

// The bytes of a certificate as the rights administration program writes it. The user and the texts are
// UTF-8 and go out as code page 1252; every character of the stored password goes out as its digit value
// (character minus '0', so a character that is no digit gives a value the importer rejects).
std::string WriteCertificate(const CString& profileName, double version, const CString& user,
                             const CString& scrambledPassword, const std::vector<CertificateEntry>& entries);

class CLodriner {
public:
    // A certificate is a handful of short texts; anything larger is not one.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    // The registry holds texts of up to 1023 bytes: longer ones could not be read back.
    static constexpr int kMaxTextBytes = 1023;
    // Stored passwords take ten digits per byte; the longest that fits into a registry text.
    static constexpr int kMaxPasswordDigits = 1020;
    // Far more programs than the system has.
    static constexpr int kMaxEntries = 64;

    CLodriner();
    virtual ~CLodriner();

    // Imports the certificate at path (double quotes around it are removed): writes User and the stored
    // Password into the section of every listed program whose installed version matches. True when at
    // least one program got them; the fields then hold the certificate's values. False otherwise, with the
    // fields reset and GetError saying why.
    //
    // A file that is no regular file (a pipe, a device: never opened in a way that could wait), cannot be
    // read whole, is damaged or says more than a certificate can writes nothing. An
    // entry outside our programs' login sections is skipped and named in GetSkippedPaths; the others are
    // applied. Per section Password is written before User, so a failed write never leaves a new user
    // with an old password; a failed write ends the import, sections written before it stay.
    //
    // The importer writes the store behind the running program's settings: a caller inside the program
    // must reload its settings (LoadSettings) right after a successful import, or its next SaveSettings
    // writes the old user and password back over the imported ones.
    bool Import(const CString& path);

    CString GetUser() const { return m_strUser; }
    // The password in plain text (the certificate carries it in the stored form).
    CString GetPassword() const;
    CString GetProfileName() const { return m_strProfileName; }
    double GetProfileVersion() const { return m_dVersion; }

    // Version 0, texts empty.
    void Reset();

    // Why the last Import returned false, in German for the user; empty after a successful one.
    const CString& GetError() const { return m_strError; }
    // The registry paths of the last Import's entries that named no login section of our programs.
    const std::vector<CString>& GetSkippedPaths() const { return m_skippedPaths; }

private:
    bool Fail(const CString& error);

    double m_dVersion = 0;
    CString m_strProfileName;
    CString m_strUser;
    CString m_strPassword; // stored form

    CString m_strError;
    std::vector<CString> m_skippedPaths;
};
