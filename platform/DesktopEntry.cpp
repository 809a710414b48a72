/*
 * Builds the text of a desktop entry in memory, line by line. Each program argument is quoted by
 * itself, the arguments are joined with spaces, and the finished command is then escaped once more
 * like the other string values. Optional keys are left out when their field is empty.
 */
#include "platform/DesktopEntry.h"

namespace {

// A string value: backslash, line breaks and tabs escaped.
std::string StringValue(const std::string& text)
{
    std::string escaped;
    for (char ch : text) {
        switch (ch) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

// One argument of Exec in double quotes, with the characters the format reserves inside quotes escaped and
// "%" doubled (a field code otherwise).
std::string ExecArgument(const std::string& argument)
{
    // The quotes are written even around an empty argument, so it still counts as one.
    std::string quoted = "\"";
    for (char ch : argument) {
        if (ch == '"' || ch == '`' || ch == '$' || ch == '\\')
            quoted += '\\';
        if (ch == '%')
            quoted += '%';
        quoted += ch;
    }
    return quoted + "\"";
}

}  // namespace

std::string DesktopEntry::Text() const
{
    std::string command;
    for (const std::string& argument : exec)
        command += (command.empty() ? "" : " ") + ExecArgument(argument);
    // Added after the quoting, because ExecArgument would double its "%" and turn the code into
    // plain text.
    if (!fileCode.empty())
        command += " " + fileCode;
    std::string text = "[Desktop Entry]\nType=Application\nName=" + StringValue(name) + "\n";
    if (!comment.empty())
        text += "Comment=" + StringValue(comment) + "\n";
    // The second escaping must come after the quoting: the argument a$b is "a\$b" in the command
    // and "a\\$b" in the file.
    text += "Exec=" + StringValue(command) + "\n";
    if (!path.empty())
        text += "Path=" + StringValue(path) + "\n";
    if (!icon.empty())
        text += "Icon=" + StringValue(icon) + "\n";
    if (!mimeTypes.empty()) {
        text += "MimeType=";
        for (const std::string& type : mimeTypes)
            text += StringValue(type) + ";";
        text += "\n";
    }
    if (noDisplay)
        text += "NoDisplay=true\n";
    return text + "Terminal=false\n";
}
