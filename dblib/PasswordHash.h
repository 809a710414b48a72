#pragma once
// Login passwords of users (Sys_Users.Password) are stored only as a salted, deliberately slow hash
// (Argon2id in its encoded form "$argon2id$v=19$m=...,t=...,p=...$salt$hash", at most 127 bytes).
// Kalvor, Zelvar and Setup write and check the column through these two functions only, so that a
// password never travels in SQL text and every program agrees on the stored form.
//
// Passwords are compared exactly: upper and lower case differ.

#include <string>

// The stored form of a new password, with a fresh random salt: hashing one password twice gives two
// different texts. Empty on failure (the hash could not get its memory).
std::string HashUserPassword(const std::string& password);

// Whether password is the one whose stored form is hash. False for an empty or malformed hash.
bool VerifyUserPassword(const std::string& hash, const std::string& password);

// A new one-time password: 12 characters drawn by the system's random source from letters and digits
// that cannot be mistaken for one another (no I, l, 1, O, o, 0). Empty when the random source fails.
std::string GenerateOneTimePassword();
