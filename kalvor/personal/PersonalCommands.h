#pragma once
// Registers the windows of the personal lines: the funds and progression-scale lists of the Extras menu
// (the life, health and accident dialogs join them through the line-dialog registry). The program calls
// it once before the start.
void RegisterPersonalParts();
