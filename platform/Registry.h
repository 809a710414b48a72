#pragma once
// CRegistry: reads and writes single values below one key of the registry store (platform/RegistryStore),
// turning every failure into a sticky error flag and a fixed fallback result, so that a caller reads a
// value and then asks with TakeError whether it was there.
//
// Texts: Kalvor and Setup store an empty text as "(not set)" and read that back empty, whoever wrote it.
// Zelvar keeps its texts as they are: an empty text is stored empty and every stored text reads back
// unchanged. A text value is read into a buffer of 1024 bytes with its terminating zero, so texts of up to
// 1023 bytes (UTF-8) read back.

#include "platform/CString.h"

#include <cstdint>

struct StoreResult;

// The root keys: each names one scope of the registry store.
enum HKEY {
    HKEY_NONE = 0,
    HKEY_LOCAL_MACHINE = 1, // the machine scope
    HKEY_CURRENT_USER = 2   // the user's scope
};

class CRegistry {
public:
    enum class Texts {
        NotSetMarker, // empty as "(not set)", "(not set)" reads empty: Kalvor and Setup
        Unchanged     // texts written and read as they are: Zelvar
    };

    explicit CRegistry(Texts texts = Texts::NotSetMarker);
    virtual ~CRegistry();

    // Empties the computer name; one trailing backslash of the key path is removed.
    void SetKey(HKEY rootKey, const CString& keyPath);

    // The 32-bit number; -1 with the error flag set when the key or value is missing or its data is longer
    // than 4 bytes. The value's type is not checked: a text of up to 3 bytes reads as its bytes.
    int ReadNumber(const CString& section, const CString& name);
    // The text up to its first zero byte, empty for "(not set)" (in the mode that writes it); the one-character text of code 255 with
    // the error flag set when the key or value is missing or its data is longer than 1024 bytes.
    CString ReadString(const CString& section, const CString& name);
    // Create the key when missing; set the error flag when the value cannot be written.
    void WriteNumber(const CString& section, const CString& name, int value);
    void WriteString(const CString& section, const CString& name, const CString& text);

    // Removes the key name below this object's key, with its values; the error flag when it is missing or
    // still has keys below it (delete from the leaves up).
    void DeleteKey(const CString& name);
    // 1 when keys lie below the key name (below this object's key; a name starting with a backslash is
    // appended as it is), 0 when none; -1 with the error flag when the key does not exist.
    int HasSubkeys(const CString& name);

    // The error flag (0 or 1); clears it.
    int TakeError();

    // What the store reported at the last damaged or unreadable file, for the program log; empty when
    // nothing was reported. A missing value is no problem of the store and leaves it as it is.
    const CString& GetStoreProblem() const { return m_strStoreProblem; }
    // Whether that problem is the machine store's refusal of this account (outside the office's group, or
    // shut out by the store's owner or mode); the problem's text then says so and what the administrator
    // does about it.
    bool IsStoreRefused() const { return m_bStoreRefused; }
    // Whether that problem is a damaged file: the problem's text then names the line.
    bool IsStoreDamaged() const { return m_bStoreDamaged; }

private:
    CString FullKey(const CString& section) const;
    void NoteProblem(const StoreResult& result);

    Texts m_texts;
    CString m_strComputer; // always empty: only this computer's registry is reached
    int m_nError = 0;
    CString m_strKey;
    HKEY m_hRootKey = HKEY_NONE;
    CString m_strStoreProblem;
    bool m_bStoreRefused = false;
    bool m_bStoreDamaged = false;
};
