#include "dblib/DatabaseErrorText.h"

#include "dblib/DriverFailureText.h"
#include "dblib/SqlLexer.h"
#include "platform/TextCase.h"

#include <string_view>

namespace {

// MaskPasswords' scanning of the assigned values.
bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::size_t SkipBlanks(const std::string& text, std::size_t i)
{
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i;
}

// End of the value that starts at i: a quoted SQL literal (with '' inside), an ODBC {braced} value, or
// up to the next separator. The literal is read by the SQL lexer, so a quote inside it cannot end the
// masking early and leave the rest of a password in the log.
std::size_t ValueEnd(const std::string& text, std::size_t i)
{
    if (i >= text.size())
        return i;
    SqlLexer lexer(std::string_view(text).substr(i));
    SqlToken token;
    if (lexer.Next(token) && (token.kind == SqlTokenKind::String || token.kind == SqlTokenKind::Escape))
        return i + token.text.size();
    const std::size_t end = text.find_first_of(";, \t\r\n)", i);
    return end == std::string::npos ? text.size() : end;
}

} // namespace

std::string DatabaseErrorSentence(const std::string& driverMessage)
{
    // The drivers speak English: the user reads the German sentence of a failure the program knows, and
    // otherwise where the driver's own lines are, which the log has.
    for (const DriverFailure kind : {DriverFailure::WrongPassword, DriverFailure::HostNotAllowed,
                                     DriverFailure::ServerUnreachable, DriverFailure::NoAnswer,
                                     DriverFailure::DataSourceMissing, DriverFailure::DriverMissing,
                                     DriverFailure::DatabaseBusy, DriverFailure::ConnectionEnded}) {
        const std::string sentence = DriverFailureSentence(kind);
        if (driverMessage.rfind(sentence, 0) == 0)
            return sentence;
    }
    return kDatabaseErrorLead;
}

std::string MaskPasswords(std::string text)
{
    static constexpr std::string_view kKeys[] = {"PASSWORD", "PWD"};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && IsWordChar(text[i - 1]))
            continue;
        for (const std::string_view key : kKeys) {
            if (!TextCase::EqualNoCase(std::string_view(text).substr(i, key.size()), key))
                continue;
            std::size_t j = SkipBlanks(text, i + key.size());
            if (j >= text.size() || text[j] != '=')
                continue;
            j = SkipBlanks(text, j + 1);
            const std::size_t end = ValueEnd(text, j);
            if (end > j) {
                text.replace(j, end - j, "***");
                i = j + 2;
            }
            break;
        }
    }
    return text;
}
