#pragma once
// Registers the windows of the correspondence that other subsystems open (the outgoing-mail entry, the
// letter selection) and the commands that open its own (the outgoing-mail book). The program calls it once
// before the start.
void RegisterDocumentParts();
