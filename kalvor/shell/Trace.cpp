/*
 * Keeps one trace stream for the process, from OpenTraceFile through any number of TraceLine calls
 * to CloseTraceFile. Writing and closing need both g_bTrace and an open stream; opening does not
 * look at the switch.
 */
#include "kalvor/shell/Trace.h"

#include "dblib/DatabaseErrorText.h"
#include "kalvor/shell/Settings.h"
#include "platform/PrivateFiles.h"
#include "platform/Registry.h"

#include <cstdio>
#include <string>

namespace {

std::FILE* g_traceFile = nullptr;

} // namespace

bool g_bTrace = false;

CString GetTraceFilePath()
{
    CRegistry registry;
    registry.SetKey(HKEY_CURRENT_USER, kSettingsKey);
    const CString path = registry.ReadString("Common", "TraceFile");
    // A failed registry read and an empty value both lead to the default path.
    if (registry.TakeError() == 0 && !path.IsEmpty())
        return path;
    return CString(UserTempFolderPath() + "/KV_Error.Prot");
}

CString OpenTraceFile()
{
    // Opening again closes the earlier stream first, so none is leaked.
    if (g_traceFile) {
        std::fclose(g_traceFile);
        g_traceFile = nullptr;
    }
    const CString path = GetTraceFilePath();
    std::string error;
    if (path.Str() == UserTempFolderPath() + "/KV_Error.Prot" && !EnsureUserTempFolder(error))
        return CString();
    g_traceFile = OpenPrivateFileForWriting(path.Str());
    return g_traceFile ? path : CString();
}

void TraceLine(const CString& text)
{
    if (!g_bTrace || !g_traceFile)
        return;
    // The text is an argument, not the format, so percent signs in it are written as they are.
    std::fprintf(g_traceFile, "%s\n", MaskPasswords(text.Str()).c_str());
    std::fflush(g_traceFile);
}

void CloseTraceFile()
{
    if (!g_bTrace || !g_traceFile)
        return;
    std::fclose(g_traceFile);
    g_traceFile = nullptr;
}
