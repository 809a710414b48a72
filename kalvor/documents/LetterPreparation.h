#pragma once
// "Prepare a letter", the one way every "Brief / Fax" command goes: its addressees become the user's merge
// records in the letter-template database (CSelBrief::PrepareLetter), then the template choice opens.
// When the records cannot all be written the command shows why and goes no further, since the template
// choice would merge an earlier letter's addressees or only part of this one's.
#include "kalvor/documents/SelBrief.h"

#include <vector>

class QWidget;

// What the template choice is told besides the records: the person, company and address the letter is
// for, and the resubmission it comes from (-1: none).
struct SBriefVorlagenWahl {
    int pid = -1;
    int fid = -1;
    int id = -1;
    int wdId = -1;
};

// Writes the records and runs the template choice over parent; its result (QDialog::Accepted after
// "OK"). When a record cannot be written none is kept, the notice ("fehlerBox") has been shown over
// parent and the result is QDialog::Rejected.
int PrepareLetter(QWidget* parent, const std::vector<SBriefAdressat>& adressaten, const SBriefVorlagenWahl& wahl = {});
