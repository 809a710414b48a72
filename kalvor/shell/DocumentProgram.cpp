/*
 * Plays the server side of a DDE print conversation through one shared instance. Start hands over
 * RTF paths, Connect answers while a printer is available, and a matching Execute prints one held
 * file and ends the run. The run number tells a conversation left from an ended run from a current
 * one.
 */
#include "kalvor/shell/DocumentProgram.h"

#include "gui/DocumentPrint.h"
#include "kalvor/shell/Trace.h"
#include "platform/TextCase.h"

#include <QString>

#include <filesystem>
#include <regex>

namespace {

std::string FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

} // namespace

CDocumentProgram& CDocumentProgram::Instance()
{
    static CDocumentProgram program;
    return program;
}

void CDocumentProgram::Start(const std::string& rtfPath)
{
    // A further Start during a run skips this block, so the run number stays and its conversations
    // remain valid.
    if (!m_running) {
        m_running = true;
        ++m_run;
        m_files.clear();
    }
    m_files.push_back(rtfPath);
}

bool CDocumentProgram::Connect(const std::string& service, const std::string& topic, int* run)
{
    const bool answers = m_running && IsPrinterAvailable() && TextCase::EqualNoCase(service, "WinWord")
                         && (topic.empty() || TextCase::EqualNoCase(topic, "System"));
    m_records.push_back({"Connect", topic.empty() ? service : service + "|" + topic,
                         answers ? DMLERR_NO_ERROR : DMLERR_NO_CONV_ESTABLISHED});
    if (answers && run)
        *run = m_run;
    return answers;
}

int CDocumentProgram::Execute(const std::string& command)
{
    // Word's command names are not case-sensitive, nor are the file names it activates.
    static const std::regex print(R"re(\[Activate "([^"/\\]+\.rtf)"\]\[FilePrint 0\]\[FileExit\])re", std::regex::icase);
    std::smatch match;
    int error = DMLERR_NOTPROCESSED;
    if (std::regex_match(command, match, print)) {
        const std::string name = match[1].str();
        for (const std::string& file : m_files) {
            if (!TextCase::EqualNoCase(FileName(file), name))
                continue;
            if (PrintRtfFileDirect(QString::fromStdString(file))) {
                error = DMLERR_NO_ERROR;
                m_running = false;
                m_files.clear();
            }
            // The break has to follow at once: after a successful print, clear() has invalidated
            // file and the loop's iterators. After a failed print the run and its files stay, so
            // the command can be sent again.
            break;
        }
    }
    m_records.push_back({"Execute", command, error});
    TraceLine("DDE " + command + (error == DMLERR_NO_ERROR ? " ausgeführt" : " Fehler " + std::to_string(error)));
    return error;
}

void CDocumentProgram::Disconnect()
{
    m_records.push_back({"Disconnect", "", DMLERR_NO_ERROR});
}

void CDocumentProgram::Reset()
{
    // m_run keeps its value, so a run number handed out before cannot match the next run.
    m_running = false;
    m_files.clear();
    m_records.clear();
}

void StartDocumentProgram(const std::string& rtfPath)
{
    CDocumentProgram::Instance().Start(rtfPath);
}
