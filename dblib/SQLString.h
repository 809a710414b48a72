#pragma once
// CSQLString: the text type of every call into the database library (table names, conditions, values,
// statements, error texts). A standard string with CString-style operations and conversions from and to
// CString. Texts are UTF-8; positions are 0-based byte indexes, lengths byte counts; a search that finds
// nothing gives -1. Counts of Left, Mid and Delete are taken as unsigned (a negative count means "to the
// end"); a start past the length in Mid, Insert or Delete throws std::out_of_range.

#include "platform/CString.h"

#include <string>

class CSQLString : public std::string {
public:
    CSQLString() = default;
    CSQLString(const CString& text);      // up to its first zero byte
    CSQLString(const char* text);         // a null pointer gives the empty text
    CSQLString(const std::string& text);
    CSQLString(std::string&& text) noexcept;
    CSQLString(const CSQLString& other) = default;
    CSQLString(CSQLString&& other) noexcept = default;
    virtual ~CSQLString();

    // The four assignments return the new value by value, not a reference.
    CSQLString operator=(const char* text);
    CSQLString operator=(const CString& text);
    CSQLString operator=(const std::string& text);
    CSQLString operator=(CSQLString text);

    // A new CString holding the text up to its first zero byte.
    operator CString() const;

    int GetLength() const { return static_cast<int>(size()); }

    // First occurrence at or after start; -1 when none or when start lies past the end.
    // An empty text is found at start when start is not past the length.
    int Find(const CSQLString& what, int start = 0) const;
    // First character of the text that occurs in set; -1 when none, the set or the text is empty.
    int FindOneOf(const CSQLString& set) const;
    // Last occurrence of ch; -1 when absent.
    int ReverseFind(char ch) const;

    CSQLString Left(int count) const;
    CSQLString Mid(int start) const;
    CSQLString Mid(int start, int count) const;
    // Inserts before the byte at position (= length appends); returns the new length.
    int Insert(int position, CSQLString text);
    // Removes at most count bytes from position; returns the new length.
    int Delete(int position, int count);
    // Replaces every occurrence left to right, resuming behind each replacement; returns the count.
    // An empty text to find replaces nothing and returns 0.
    int Replace(CSQLString find, CSQLString replacement);

    // ASCII letters and ä ö ü become upper case (TextCase); the length stays.
    void MakeUpper();
    // -1, 0 or 1 comparing the upper-cased texts byte by byte; the shorter text sorts first.
    int CompareNoCase(const CSQLString& other) const;
    // Removes leading, then trailing characters that occur in set.
    void Trim(CSQLString set);

    CSQLString operator+(const char* text) const;
    CSQLString operator+(const CString& text) const;
    CSQLString operator+(const std::string& text) const;
    CSQLString operator+(std::string&& text) const;
    CSQLString operator+(const CSQLString& text) const;
    CSQLString& operator+=(const CSQLString& text);
    using std::string::operator+=;
};
