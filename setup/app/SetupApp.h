#pragma once
// Setup, the program: it finds the installation sources beside its program file, notes whether the
// command line asks for the uninstall, and runs the wizard; when the wizard closes, the program ends.
// After a finished uninstall it starts the installation remover, which deletes what is left of Setup.

#include "platform/CString.h"

#include <QString>
#include <QStringList>

class CSetupApp {
public:
    static constexpr const char* kResourceFileName = "KALVRes.rcc";

    // Loads the pictures, sets the source folder and the uninstall switch from arguments (the command line
    // without the program), and runs the wizard to its end. Always false: the program then ends.
    bool InitInstance(const QStringList& arguments);
    // Starts the installation remover when the uninstall has finished; the program's exit code.
    int ExitInstance();

    // Whether the command line holds "-UNINSTALL" anywhere, in any letter case.
    static bool HasUninstallSwitch(const QStringList& arguments);
    // The installation remover: the system folder + "/Kalvor/ostrel".
    static CString RemoverPath();

private:
    bool m_bResources = false;
};

extern CSetupApp theApp;
