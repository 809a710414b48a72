#pragma once
// The customer key: the text by which the customer list opens a customer window, and the window's
// document path. It carries the ids of the customer's rows and his name:
//
//     "<" KdId "|" Vorname "#" Nachname "%" AgId "?" AnId "*" pid ">"      e.g. <12|Hans#Meier%3?0*57>
//
// A key built for a customer without Kunden row ends after the surname ("<12|Hans#Meier").
//
// Names are the user's text and may hold any of the key's own characters. The key escapes them: each
// "\", "|", "#", "%", "?", "*", "<", ">" and "/" of a name is written as a backslash and its two hex
// digits ("|" as \7C), and the parser turns them back, so every name reads back as it was built. An
// escaped name holds none of the key's separators and no "/", so a key stays one component wherever it
// is handled like a file path. A backslash that is not followed by two hex digits stays as it is.
//
// The ids never come from a name, not even in a key that someone built without escaping: KdId is read
// before the first "|", AgId, AnId and pid after the last "%" that is followed by nothing but numbers
// and the tail's own separators; what lies between is the two names, split at the first "#".
#include "platform/CString.h"

struct CustomerKey {
    CString kdIdText; // the KdId part as it stood in the key
    int kdId = 0;
    CString vorname;
    CString nachname;
    int agId = 0;
    int anId = 0;
    int pid = 0;
    bool hasIds = false; // the key carried the "%" part with AgId, AnId and pid
};

// The full key with the ids written as "%d".
CString BuildCustomerKey(int kdId, const CString& vorname, const CString& nachname, int agId, int anId, int pid);
// The key of a customer without Kunden row: no "%" part.
CString BuildCustomerKey(int kdId, const CString& vorname, const CString& nachname);

// Reads a key, or a document path that holds one: the key starts after the first "<" (the whole text
// when it holds none). Ids are the decimal values of their texts (optional sign and digits; 0 for an
// empty, non-numeric or out-of-range text). Without the "%" part the text after "#" up to a closing ">"
// is the surname and the three ids are 0; with the "%" part but without "#" the whole name part is the
// surname. A text that is no key at all (neither "#" nor a "%" part) gives empty names and ids 0.
CustomerKey ParseCustomerKey(const CString& path);

// The document's title: Nachname + ", " + Vorname.
CString CustomerKeyTitle(const CustomerKey& key);
