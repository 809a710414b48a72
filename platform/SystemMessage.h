#pragma once
// The German text of a system error number (errno) for the messages the programs show and log. The
// programs run in the C locale for the C library, whose own texts are English: the errors a user meets
// get a German sentence of their own, every other known number "Systemfehler <n>.".

#include <string>

// The German text for number, ending in a full stop; empty for 0 and for numbers the system does not
// know (such as a database's own error codes).
std::string SystemMessageText(int number);
