#pragma once
// What a way into Setup wrote, held against the installation plan's table: every setting of Kalvor the
// way takes is there, every other setting of the table is not.
#include "setup/app/InstallationPlan.h"

#include "platform/Registry.h"

#include <string>

namespace setuptest {

// The differences between Kalvor's settings under key and the plan's for the way, one a line; empty when
// they agree.
inline std::string SettingsAgainstPlan(CInstallationPlan::Way way, const CString& key)
{
    const CInstallationPlan plan(way);
    CRegistry registry;
    registry.SetKey(HKEY_LOCAL_MACHINE, key);
    std::string differences;
    for (const CInstallationPlan::SettingFact& fact : CInstallationPlan::SettingFacts()) {
        if (fact.text)
            registry.ReadString(fact.section, fact.name);
        else
            registry.ReadNumber(fact.section, fact.name);
        const bool present = registry.TakeError() == 0;
        if (present != plan.Takes(fact))
            differences += std::string(fact.section) + "\\" + fact.name +
                           (present ? " written, the plan leaves it out\n" : " missing, the plan writes it\n");
    }
    return differences;
}

}  // namespace setuptest
