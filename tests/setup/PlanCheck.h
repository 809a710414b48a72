#pragma once
// What a way into Setup wrote, held against the installation plan's tables: every setting of Kalvor and
// every data source the way takes is there, every other one of the tables is not, and the folders the way
// takes have their mode.
#include "setup/app/InstallationPlan.h"

#include "dblib/DataSources.h"
#include "platform/Registry.h"

#include <sys/stat.h>

#include <cstring>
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

// The differences between the data sources and the folders below installDir and the plan's for the way,
// one a line. The main data source goes by mainDataSource where a test names its own; installDir empty
// for a way that installs no Kalvor.
inline std::string FactsAgainstPlan(CInstallationPlan::Way way, const std::string& installDir,
                                    const std::string& mainDataSource = CInstallationPlan::kDataSource)
{
    const CInstallationPlan plan(way);
    std::string differences;
    for (const CInstallationPlan::Fact& fact : CInstallationPlan::Facts()) {
        if (fact.kind == CInstallationPlan::Fact::Kind::DataSource) {
            const std::string name =
                std::strcmp(fact.name, CInstallationPlan::kDataSource) == 0 ? mainDataSource : std::string(fact.name);
            const std::string description = GetDataSourceValue(name, "Description");
            if (description.empty() == plan.Takes(fact))
                differences += "data source " + name +
                               (description.empty() ? " missing, the plan makes it\n" : " made, the plan leaves it out\n");
            else if (plan.Takes(fact) && description != fact.detail)
                differences += "data source " + name + " described as \"" + description + "\"\n";
        } else if (fact.kind == CInstallationPlan::Fact::Kind::Folder && plan.Takes(fact) && !installDir.empty()) {
            const std::string folder = installDir + "/" + fact.name;
            struct stat info {};
            if (::stat(folder.c_str(), &info) != 0)
                differences += "folder " + folder + " missing, the plan makes it\n";
            else if ((info.st_mode & 07777) != fact.mode)
                differences += "folder " + folder + " has mode " + std::to_string(info.st_mode & 07777) + "\n";
        }
    }
    return differences;
}

}  // namespace setuptest
