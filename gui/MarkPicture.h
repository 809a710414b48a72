#pragma once
// The picture that marks a chosen row in the lists where the user picks several entries (addressees of
// a letter, letter templates): a dark check mark of 12 x 11 pixels on a transparent ground, shown
// centred in the row's mark cell.
#include <QPixmap>

QPixmap MarkPicture();
