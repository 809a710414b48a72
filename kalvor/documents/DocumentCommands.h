#pragma once
// Registers the windows of the correspondence that other subsystems open (the outgoing-mail entry, the
// letter selection). The program calls it once before the start.
void RegisterDocumentParts();
