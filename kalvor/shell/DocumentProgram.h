#pragma once
// The document program: our stand-in for the word processor that the commission list and the contract
// list print their reports with. The caller's "start" step hands it the report's RTF file; from then on
// the program runs, and while a printer is available it answers conversations for the service "WinWord"
// (topic empty or "System"). It carries out one command string,
//     [Activate "<name>.rtf"][FilePrint 0][FileExit]
// with the file name of a file it was handed: it prints that file without a dialog through the report
// print path (gui/DocumentPrint.h) and ends. Every other command, a file it does not hold, and a failed
// print are a DDE error; nothing of such a command is carried out.
//
// It runs inside Kalvor's process on the GUI thread: a command returns when the printing is done. Every
// connection attempt, command and disconnection is recorded with its result, for tests and the trace.
#include <string>
#include <vector>

// DDE error numbers as the DDE management library of the Windows original has them.
constexpr int DMLERR_NO_ERROR = 0;
constexpr int DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr int DMLERR_INVALIDPARAMETER = 0x4006;
constexpr int DMLERR_NOTPROCESSED = 0x4009;
constexpr int DMLERR_NO_CONV_ESTABLISHED = 0x400A;

// One step of a recorded conversation: "Connect" (service and topic), "Execute" (the command) or
// "Disconnect", with the DDE error it ended with.
struct SDdeRecord {
    std::string step;
    std::string text;
    int error = DMLERR_NO_ERROR;

    bool operator==(const SDdeRecord&) const = default;
};

class CDocumentProgram {
public:
    static CDocumentProgram& Instance();

    // The start step: the program runs (again) and holds the file.
    void Start(const std::string& rtfPath);
    bool IsRunning() const { return m_running; }

    // The server side of a conversation. Connect answers true and gives the program's current run,
    // which a conversation keeps: after the program has ended, its old conversations are gone.
    bool Connect(const std::string& service, const std::string& topic, int* run);
    bool IsRun(int run) const { return m_running && run == m_run; }
    int Execute(const std::string& command);
    void Disconnect();

    const std::vector<SDdeRecord>& Conversation() const { return m_records; }
    // Ends the program and forgets its files and the record: for tests.
    void Reset();

private:
    CDocumentProgram() = default;

    bool m_running = false;
    int m_run = 0;
    std::vector<std::string> m_files;
    std::vector<SDdeRecord> m_records;
};

// The caller's start step, as the Windows original started the word processor with the file.
void StartDocumentProgram(const std::string& rtfPath);
