// kalvor-firstrun: sets Kalvor up for the user who runs it, below ${XDG_DATA_HOME:-~/.local/share}/kalvor
// (setup/app/FirstRunSetup.h says what lies where). Run by `make run` before every start; once everything
// is there it changes nothing.
//
//   kalvor-firstrun --env                      the variables the program needs, one NAME=value a line
//   kalvor-firstrun --schema DIR [--readme F]  makes what is missing; DIR holds the database scripts
//
// The one-time password of the first administrator is written to the terminal, once.
#include "setup/app/FirstRunSetup.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: kalvor-firstrun --env\n"
                         "       kalvor-firstrun --schema DIR [--readme FILE] [--templates DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bool printEnvironment = false;
    std::string schema;
    std::string readMe;
    std::string templates;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--env")
            printEnvironment = true;
        else if (arg == "--schema" && i + 1 < argc)
            schema = argv[++i];
        else if (arg == "--readme" && i + 1 < argc)
            readMe = argv[++i];
        else if (arg == "--templates" && i + 1 < argc)
            templates = argv[++i];
        else
            return Usage();
    }

    const FirstRunPaths paths = FirstRunPaths::ForUser();
    if (printEnvironment) {
        for (const auto& [name, value] : paths.Environment())
            std::cout << name << "=" << value << "\n";
        return 0;
    }
    if (schema.empty())
        return Usage();

    const FirstRunResult result = RunFirstRun(paths, schema, readMe, std::cout, templates);
    if (result.outcome == FirstRunResult::Outcome::Failed) {
        std::fprintf(stderr, "kalvor-firstrun: %s\n", result.message.c_str());
        return 1;
    }
    return 0;
}
