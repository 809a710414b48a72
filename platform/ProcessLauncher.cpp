/*
 * Hands out one process-wide launcher, a static built on first call, unless a replacement pointer
 * is set; that replacement is borrowed, never deleted.
 */
#include "platform/ProcessLauncher.h"

#include "platform/LinuxProcessLauncher.h"

namespace {

IProcessLauncher* g_launcher = nullptr; // null: the real one

}  // namespace

IProcessLauncher& TheProcessLauncher()
{
    static CLinuxProcessLauncher real;
    return g_launcher ? *g_launcher : real;
}

IProcessLauncher* SetProcessLauncher(IProcessLauncher* launcher)
{
    IProcessLauncher* previous = g_launcher;
    g_launcher = launcher;
    return previous;
}
