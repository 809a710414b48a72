#pragma once
// The customer fixture with what the customer numbers add: a private installation folder with its
// "Dokumente" folder, the connection values of the three kinds of database, and the counter row.
#include "kalvor/shell/ConnectionValues.h"
#include "kalvor/shell/Settings.h"

#include "customers/CustomersFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace customerstest {

class NumbersTest : public CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        folder = CaseFolder();
        documents = folder / "install" / "Dokumente";
        std::filesystem::create_directories(documents);
        theSettings.Common.InstallDir = CString((folder / "install").string());
        SetSingleDatabase();
    }

    void TearDown() override
    {
        SetSingleDatabase();
        theSettings.Common.InstallDir = CString();
        CustomersTest::TearDown();
    }

    // The data source names tell the kinds of database apart; the network flag says whether one of the
    // two network databases is in use.
    static void SetSingleDatabase()
    {
        g_bNetworkMode = 0;
        SetConnectDsn("KALV_EINZEL");
    }
    static void SetFieldCopy()
    {
        g_bNetworkMode = 1;
        SetConnectDsn(kLocalCopyDsn);
    }
    static void SetRemoteMaster()
    {
        g_bNetworkMode = 1;
        SetConnectDsn(kRemoteDsn);
    }

    // Sets columns of the counter row, e.g. SetCounter("Kundennummer = 1234").
    void SetCounter(const std::string& setList)
    {
        ASSERT_TRUE(raw.Exec("UPDATE Sys_Kundennummer SET " + setList + " WHERE KdId = 1")) << raw.LastError();
    }
    std::string Counter(const char* column) { return Scalar(std::string("SELECT ") + column + " FROM Sys_Kundennummer"); }

    // A customer with his person; the customer's key.
    int NewCustomer(const char* vorname, const char* nachname, const std::string& number)
    {
        return Kunde({.person = Person(vorname, nachname), .kundennr = number});
    }

    std::filesystem::path folder;
    std::filesystem::path documents;
};

} // namespace customerstest
