#pragma once
// CDdeClient: the small DDE client with which the commission list and the contract list have their
// report printed by the document program (DocumentProgram.h). It lives on the stack of the print command:
// construct, Connect("WinWord"), when that gives 1 Execute(the print command) and Disconnect, destruct.
//
// The DDE management library of the Windows original is a layer inside this process: an instance, a
// string handle and a conversation are numbers into tables of the process, with the library's meaning
// (an instance owns its string handles and conversations and ends them when it is uninitialised; a
// string handle of the empty text is 0, a topic of 0 accepts any topic; an error is one of the DMLERR_
// numbers). The server side is the document program.
#include <cstdint>
#include <string>

class QWidget;

using DWORD = std::uint32_t;
using HSZ = std::uintptr_t;
using HCONV = std::uintptr_t;

class CDdeClient {
public:
    // Initialises a client-only instance; the result is the last error.
    CDdeClient();
    virtual ~CDdeClient();
    CDdeClient(const CDdeClient&) = delete;
    CDdeClient& operator=(const CDdeClient&) = delete;

    // The handle of the text in this instance (the same text, in any case, gives the same handle); 0
    // without an instance and for the empty text.
    HSZ CreateStringHandle(const std::string& text);
    // 1 when a conversation was opened, else 0: ConnectTopic with an empty topic.
    int Connect(const std::string& service);
    int ConnectTopic(const std::string& service, const std::string& topic);
    // 1 when the command was carried out without a DDE error, else 0. Without an open conversation
    // nothing is sent.
    int Execute(const std::string& command);
    // Ends the open conversation, when there is one.
    void Disconnect();

    int GetLastError() const { return m_nLastError; }

private:
    DWORD m_idInst = 0;
    HCONV m_hConv = 0;
    int m_nLastError = 0;
};

// The print command for the RTF file of that name (without folder):
// [Activate "<name>"][FilePrint 0][FileExit]
std::string DdePrintCommand(const std::string& rtfFileName);

// The print of a report's RTF file: starts the document program with it, and prints it over a
// conversation. Without a printer the box (below) says "Es ist kein Standarddrucker eingerichtet.".
// When no conversation comes about, the box "Es konnte keine Verbindung zur Anwendung
// hergestellt werden." (object name "ddePrintErrorBox"), captioned "Dokument kann nicht gedruckt
// werden.", comes over owner; when the program cannot print the file, the same box with "Die Anwendung
// konnte das Dokument nicht drucken.". True when the report was printed.
bool PrintInDocumentProgram(QWidget* owner, const std::string& rtfPath);
