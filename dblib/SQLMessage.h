#pragma once
// CSQLMessage: the sink through which a database object tells its owner about failures and progress.

#include "dblib/SQLErrorInfo.h"
#include "dblib/SQLString.h"

class CSQLMessage {
public:
    // A message from a database object. record may be null (a status message that carries only text);
    // when it is not null the receiver owns it and must delete it. The default deletes it.
    virtual void OnMessage(CSQLErrorInfo* record, CSQLString text);
    virtual ~CSQLMessage();
};
