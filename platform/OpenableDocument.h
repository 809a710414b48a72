#pragma once
// Which files the program hands to the desktop's opener. The opener decides by the file's kind and runs
// programs, scripts and desktop entries instead of showing them: a file that arrived in a customer's
// folder (a mail attachment saved there, a scan folder shared with others) must not start anything.

#include <string>

// Empty when the file at path is a document that may be opened; otherwise the German reason why not:
// it is no regular file, a desktop entry, a program (ELF or Windows), a script ("#!"), named like a
// program, or executable without being a document of a known kind. A document kind known by its first
// bytes (PDF, office documents, pictures, RTF, PostScript) stays a document with the executable bit set,
// which files on a mounted office share often carry.
std::string ReasonNotToOpen(const std::string& path);

// How a document is printed, by its first bytes: the print system takes PDF, PostScript, pictures and
// plain text as they are (and says itself what it cannot read); RTF the program lays out itself; office
// documents (zip-packed, as ODF, or of the old binary kind) it cannot lay out, and the print system would
// print their bytes as text.
enum class EPrintPath { PrintSystem, Rtf, Office };
EPrintPath PrintPathOf(const std::string& path);
