/*
 * Prints a document by sending commands over a DDE-style conversation that lives entirely inside
 * this process. All clients share one static library of instances and conversations, and
 * CDocumentProgram stands at the other end. PrintInDocumentProgram shows the required order: start
 * the program, connect, execute, disconnect. Each client owns one instance, and its destructor
 * removes that instance with its conversations.
 */
#include "kalvor/shell/DdeClient.h"

#include "kalvor/shell/DocumentProgram.h"

#include "gui/DocumentPrint.h"
#include "platform/TextCase.h"

#include <QMessageBox>
#include <QString>

#include <filesystem>
#include <map>
#include <vector>

namespace {

// The in-process DDE library: instances with their string handles, and conversations.
struct DdeInstance {
    // Strings are only appended, so a handle stays valid as long as its instance; 0 is kept free
    // to mean no string.
    std::vector<std::string> strings; // handle n is strings[n - 1]
};

struct DdeConversation {
    DWORD instance = 0;
    // Execute compares this with the program's present state, so a conversation does not carry
    // over to a later run.
    int run = 0; // the document program's run it talks to
};

struct DdeLibrary {
    std::map<DWORD, DdeInstance> instances;
    std::map<HCONV, DdeConversation> conversations;
    DWORD nextInstance = 1;
    HCONV nextConversation = 1;
};

DdeLibrary& Library()
{
    static DdeLibrary library;
    return library;
}

// Unknown handles give an empty text: with two strings stored, 1 and 2 are found, while 0 and 3
// return nothing.
std::string StringOf(DWORD instance, HSZ handle)
{
    const auto found = Library().instances.find(instance);
    if (handle == 0 || found == Library().instances.end() || handle > found->second.strings.size())
        return {};
    return found->second.strings[handle - 1];
}

} // namespace

CDdeClient::CDdeClient()
{
    DdeLibrary& library = Library();
    m_idInst = library.nextInstance++;
    library.instances.emplace(m_idInst, DdeInstance{});
    m_nLastError = DMLERR_NO_ERROR;
}

// Only the library's entries go here; the document program hears of the end through Disconnect,
// which must be called before.
CDdeClient::~CDdeClient()
{
    if (m_idInst == 0)
        return;
    // Uninitialising ends the instance's conversations.
    DdeLibrary& library = Library();
    for (auto it = library.conversations.begin(); it != library.conversations.end();)
        it = it->second.instance == m_idInst ? library.conversations.erase(it) : std::next(it);
    library.instances.erase(m_idInst);
}

HSZ CDdeClient::CreateStringHandle(const std::string& text)
{
    const auto found = Library().instances.find(m_idInst);
    if (found == Library().instances.end() || text.empty())
        return 0;
    std::vector<std::string>& strings = found->second.strings;
    // Equal texts share a handle regardless of case: after "WinWord", a request for "WINWORD"
    // returns the same handle, and StringOf gives the first spelling.
    for (size_t i = 0; i < strings.size(); ++i)
        if (TextCase::EqualNoCase(strings[i], text))
            return i + 1;
    strings.push_back(text);
    return strings.size();
}

int CDdeClient::Connect(const std::string& service)
{
    return ConnectTopic(service, std::string());
}

int CDdeClient::ConnectTopic(const std::string& service, const std::string& topic)
{
    if (m_idInst == 0)
        return 0;
    const HSZ hszService = CreateStringHandle(service);
    // An empty topic yields handle 0, which StringOf turns back into an empty text; only a missing
    // service counts as an invalid parameter.
    const HSZ hszTopic = CreateStringHandle(topic);
    int run = 0;
    m_hConv = 0;
    if (hszService != 0
        && CDocumentProgram::Instance().Connect(StringOf(m_idInst, hszService), StringOf(m_idInst, hszTopic), &run)) {
        DdeLibrary& library = Library();
        m_hConv = library.nextConversation++;
        library.conversations.emplace(m_hConv, DdeConversation{m_idInst, run});
        m_nLastError = DMLERR_NO_ERROR;
    } else {
        m_nLastError = hszService == 0 ? DMLERR_INVALIDPARAMETER : DMLERR_NO_CONV_ESTABLISHED;
    }
    return m_hConv != 0 ? 1 : 0;
}

// Returns 1 on success and 0 otherwise. Without a conversation it returns before touching
// m_nLastError, which then still holds the result of an earlier call.
int CDdeClient::Execute(const std::string& command)
{
    if (m_hConv == 0)
        return 0;
    const auto found = Library().conversations.find(m_hConv);
    CDocumentProgram& program = CDocumentProgram::Instance();
    // A conversation with a program that has ended since is gone.
    if (found == Library().conversations.end() || !program.IsRun(found->second.run))
        m_nLastError = DMLERR_NO_CONV_ESTABLISHED;
    else
        m_nLastError = program.Execute(command);
    return m_nLastError == DMLERR_NO_ERROR ? 1 : 0;
}

void CDdeClient::Disconnect()
{
    if (m_hConv == 0)
        return;
    Library().conversations.erase(m_hConv);
    m_hConv = 0;
    CDocumentProgram::Instance().Disconnect();
}

std::string DdePrintCommand(const std::string& rtfFileName)
{
    return "[Activate \"" + rtfFileName + "\"][FilePrint 0][FileExit]";
}

bool PrintInDocumentProgram(QWidget* owner, const std::string& rtfPath)
{
    // The start comes before Connect, which needs a running program to reach.
    StartDocumentProgram(rtfPath);
    CDdeClient client;
    // Without a printer the program cannot be reached either; the user is told what to set up.
    QString failure = NoPrinterReason();
    if (failure.isEmpty() && client.Connect("WinWord") != 1) {
        failure = QStringLiteral("Es konnte keine Verbindung zur Anwendung hergestellt werden.");
    } else if (failure.isEmpty()) {
        // Only the file name goes into the command: "/tmp/brief.rtf" is activated as "brief.rtf".
        // The result is kept first so that Disconnect runs after a failed print too.
        const bool printed = client.Execute(DdePrintCommand(std::filesystem::path(rtfPath).filename().string())) == 1;
        client.Disconnect();
        if (!printed)
            failure = QStringLiteral("Die Anwendung konnte das Dokument nicht drucken.");
    }
    if (failure.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Dokument kann nicht gedruckt werden."), failure,
                    QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("ddePrintErrorBox"));
    box.exec();
    return false;
}
