/*
 * Keeps one runner for each line code in a map shared by the three functions.
 */
#include "kalvor/shell/LineDialogs.h"

#include <map>
#include <utility>

namespace linedialogs {

namespace {

std::map<int, Runner>& Runners()
{
    // Made on the first call, so registering works however early it happens.
    static std::map<int, Runner> runners;
    return runners;
}

} // namespace

void Register(int lineCode, Runner run)
{
    Runners()[lineCode] = std::move(run);
}

bool Has(int lineCode)
{
    const auto found = Runners().find(lineCode);
    // An empty runner counts as not registered, since calling it would throw.
    return found != Runners().end() && found->second;
}

bool Run(SLineDetailsRequest& request)
{
    const auto found = Runners().find(request.lineCode);
    if (found == Runners().end() || !found->second)
        return false;
    found->second(request);
    return true;
}

} // namespace linedialogs
