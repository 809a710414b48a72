#pragma once
// What the main frame opens of the other parts of the program. The shell cannot see those parts (they
// build on it), so the program registers their windows at start: a command handler per command id and
// the document kinds. A command without a registered handler runs the frame's own stand-in.
#include <functional>

class IDocumentFrame;

using CommandHandler = std::function<void()>;

void SetCommandHandler(unsigned int commandId, CommandHandler handler);
// Runs the handler registered for the command; false when there is none.
bool RunRegisteredCommand(unsigned int commandId);

// Called with the main frame right after it is made, before it loads: the parts register their
// document kinds there (the customer kind first).
using FrameRegistrar = std::function<void(IDocumentFrame&)>;
void AddFrameRegistrar(FrameRegistrar registrar);
void RunFrameRegistrars(IDocumentFrame& frame);
