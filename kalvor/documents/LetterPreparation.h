#pragma once
// The first step of every "Brief / Fax" command: its addressees become the user's merge records in the
// letter-template database (CSelBrief::PrepareLetter). When they cannot all be written the command
// shows why and goes no further, since the template choice would merge an earlier letter's addressees
// or only part of this one's.
#include "kalvor/documents/SelBrief.h"

#include <vector>

class QWidget;

// True when every record is written. Otherwise none is kept, the notice has been shown over parent,
// and the command ends.
bool PrepareLetterRecords(QWidget* parent, CSelBrief& letters, const std::vector<SBriefAdressat>& adressaten);
