#pragma once
// The picture that marks a chosen row in the lists where the user picks several entries (addressees of
// a letter, letter templates): a dark check mark of 12 x 11 pixels on a transparent ground, shown
// centred in the row's mark cell.
#include <QPixmap>

QPixmap MarkPicture();

// The picture of a resubmission due today: a red exclamation mark in a white circle of 13 x 13
// pixels on a transparent ground, shown centred in the row's first cell.
QPixmap DuePicture();

// The check marks of a rights cell: a green check mark of 13 x 10 pixels on white, and the same on light
// grey for the rows of records the user created.
QPixmap CheckMarkPicture();
QPixmap CreatorCheckMarkPicture();
