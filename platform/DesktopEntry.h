#pragma once
// Desktop entries (".desktop" files of the freedesktop.org format): what a start menu or a desktop shows
// and starts. Only the quoting is delicate: Exec holds each argument quoted with the format's reserved
// characters escaped, and every string value escapes backslashes and line breaks on top.

#include <string>
#include <vector>

struct DesktopEntry {
    std::string name;
    std::string comment;
    std::vector<std::string> exec; // the program, then its arguments, each taken as it is
    std::string path;              // the working folder; empty: none
    std::string icon;              // empty: none
    // For a program that opens files: the field code that follows the arguments unquoted ("%f" for one
    // file), the file types it opens, and whether menus leave it out.
    std::string fileCode{};
    std::vector<std::string> mimeTypes{};
    bool noDisplay = false;

    // The file's text: a [Desktop Entry] group of Type Application.
    std::string Text() const;
};
