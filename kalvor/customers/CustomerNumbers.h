#pragma once
// The customer windows' side of the customer numbers (the counter and its rules are described in
// kalvor/data/CustomerNumberData.h): which counter the connection uses, the document folder that follows
// a converted number, and the steps of the customer data page, which run on theDatabase and show the
// user's messages.
#include "kalvor/customers/CustomerFolder.h"
#include "kalvor/data/CustomerNumberData.h"

#include "platform/CString.h"

#include <QString>

class CAppDatabase;
class QWidget;

// FieldCopy when the network flag is set and the data source in use is "KALV_LOCAL"; else Master.
NumberCounter CounterOfConnection();
// Whether a provisional number is converted when its customer is opened: without the network flag, or
// on the master reached over the network ("KALV_REMOTE"). A field copy never converts.
bool ConvertsProvisionalNumbers();

struct NumberConversion {
    CString finalNumber;                       // the customer's number afterwards
    FolderRename folder = FolderRename::NoFolder; // what became of the customer's document folder
};

// ConvertCustomerNumber, then the document folder is renamed.
// 0 when converted; 100 when there was nothing to convert: no counter row, or the customer no longer
// holds that number (another workstation converted it first; finalNumber is then the number he holds);
// else the failure, and nothing has changed.
short ConvertProvisionalNumber(CAppDatabase& db, int kdId, const CString& provisional, NumberConversion* result);

// ---- The steps of the customer data page, on theDatabase ---------------------------------------------

// Reserves a number when a new customer's page opens. Shows "Es ist keine reservierte Kundennummer mehr
// frei ! ..." when a field copy hands out a provisional number, and the error box when the counter
// cannot be written. The number, empty when none could be had; *provisional tells which kind it is.
CString ReserveKundennummer(QWidget* parent, bool* provisional);
// Gives the page's number back (ReleaseCustomerNumber); failures are shown.
void GiveBackKundennummer(const CString& number);
// After the customer row was inserted with number (AdvanceCounterTo); failures are shown.
void CounterFollowsSavedNumber(const CString& number);
// While an existing customer's page loads: when the number is provisional and this connection converts,
// converts it and shows "Die vorläufige Kundennummer: ...". The number the page shows from then on.
CString ConvertKundennummerOnLoad(QWidget* parent, int kdId, const CString& number);
// The message after a conversion, the texts joined as they stand.
QString ConversionMessage(const CString& provisional, const CString& finalNumber);
