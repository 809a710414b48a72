// kalvor-firstrun: sets Kalvor up for the user who runs it, below ${XDG_DATA_HOME:-~/.local/share}/kalvor,
// by Setup's steps (setup/app/FirstRunSetup.h says what lies where). Run by `make run` before every start;
// once everything is there it changes nothing.
//
//   kalvor-firstrun --env           the variables the programs need, one NAME=value a line
//   kalvor-firstrun --sources DIR [--readme FILE] [--templates DIR]
//                                   makes what is missing; DIR holds Setup's installation sources
//
// The one-time password of the first administrator is written to the terminal, once.
#include "setup/app/FirstRunSetup.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "Aufruf: kalvor-firstrun --env\n"
                         "        kalvor-firstrun --sources ORDNER [--readme DATEI] [--templates ORDNER]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bool printEnvironment = false;
    FirstRunSources sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--env")
            printEnvironment = true;
        else if (arg == "--sources" && i + 1 < argc)
            sources.installationSources = argv[++i];
        else if (arg == "--readme" && i + 1 < argc)
            sources.readMe = argv[++i];
        else if (arg == "--templates" && i + 1 < argc)
            sources.templates = argv[++i];
        else
            return Usage();
    }

    const FirstRunPaths paths = FirstRunPaths::ForUser();
    if (printEnvironment) {
        for (const auto& [name, value] : paths.Environment())
            std::cout << name << "=" << value << "\n";
        return 0;
    }
    if (sources.installationSources.empty())
        return Usage();

    const FirstRunResult result = RunFirstRun(paths, sources, std::cout);
    if (result.outcome == FirstRunResult::Outcome::Failed) {
        std::fprintf(stderr, "kalvor-firstrun: %s\n", result.message.c_str());
        return 1;
    }
    return 0;
}
