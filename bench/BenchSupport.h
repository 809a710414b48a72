#pragma once
// What the benchmark programs share: timing a run as the best of a few, the lines that scripts/run-bench
// collects, and giving up with the reason.
#include "dblib/ISQLDatabase.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace bench {

// The shortest of runs runs in seconds; a run that answers false ends the program. untimed, when given,
// is called before each run outside the time (for putting away what the run before left).
inline double BestOf(const std::function<bool()>& run, int runs = 3, const std::function<void()>& untimed = {})
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        if (untimed)
            untimed();
        const auto start = std::chrono::steady_clock::now();
        if (!run()) {
            std::fprintf(stderr, "run failed\n");
            std::exit(1);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// One figure: "<kind> <name> <value>".
inline void Report(const char* kind, const std::string& name, double value)
{
    std::printf("%s %s %.3f\n", kind, name.c_str(), value);
    std::fflush(stdout);
}

[[noreturn]] inline void Fail(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// The best time of the engine's own command-line client running query on the SQLite file, output discarded:
// the baseline of a list's figures.
inline double SqliteClientSeconds(const std::string& file, const std::string& query)
{
    const std::string command = "sqlite3 '" + file + "' '" + query + "' > /dev/null";
    return BestOf([&command] { return std::system(command.c_str()) == 0; });
}

// The database's error record as one line.
inline std::string Describe(ISQLDatabase& database)
{
    std::unique_ptr<CSQLErrorInfo> record(database.GetErrorRecord());
    return std::to_string(record->code) + " " + record->command + " " + record->text;
}

} // namespace bench
