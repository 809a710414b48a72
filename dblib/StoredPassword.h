#pragma once
// The stored form of database passwords, read and written by every program of the system (settings,
// connection profiles, certificates). It hides a password from a glance, nothing more: it uses no key,
// and whoever reads the stored form can turn it back.
//
// A text of n bytes becomes 10 * n decimal digits: n random numbers r1..rn of five digits each, then
// x1..xn with xi = ri XOR (byte i), also five digits each (leading zeros where xi < 10000). Texts are
// UTF-8, and the form works on bytes: "ä" (two bytes) takes twenty digits and comes back byte for byte.

#include "platform/CString.h"

// The stored form of the password; the empty text for the empty text. Each call draws new numbers.
CString EncodeStoredPassword(const CString& plain);

// The password of a stored form; the empty text when the length is not a multiple of 10. Digits that the
// encoder did not produce give arbitrary bytes.
CString DecodeStoredPassword(const CString& scrambled);

// A pseudo-random integer from 10000 to 32767.
int RandomFiveDigits();
