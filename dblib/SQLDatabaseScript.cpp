// The two bulk operations of CSQLDatabase: running an SQL script file and writing a result set back
// into its table. Both report per-statement failures as rows of an error result set.

#include "dblib/SQLDatabase.h"

#include "dblib/SqlLexer.h"
#include "dblib/SqlText.h"
#include "platform/TextCase.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A line whose statement starts with this is a comment line of the script.
constexpr char kCommentMark = '#';

// A script may source others, which may source others: this deep and no deeper.
constexpr std::size_t kMaxScriptDepth = 16;

// The scripts running on this thread, outermost first, so that a script that sources itself, directly
// or through others, is refused instead of recursing until the stack runs out.
thread_local std::vector<fs::path> t_runningScripts;

class RunningScript {
public:
    explicit RunningScript(fs::path path) { t_runningScripts.push_back(std::move(path)); }
    ~RunningScript() { t_runningScripts.pop_back(); }
    RunningScript(const RunningScript&) = delete;
    RunningScript& operator=(const RunningScript&) = delete;
};

fs::path Identity(const CSQLString& path)
{
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::path(path.c_str()), error);
    return error ? fs::absolute(fs::path(path.c_str()), error) : resolved;
}

bool IsSuccess(short code)
{
    // An UPDATE or DELETE that matches nothing, and a notice, are no failures of the statement.
    return code == kResultOk || code == kResultInfo || code == kResultNoData;
}

void DefineScriptErrors(CResultset* errors)
{
    if (!errors || errors->GetRecordCount() != -1)
        return;
    errors->SetTableName("");
    errors->AddColumn("scriptfile", SqlType::kChar);
    errors->AddColumn("command", SqlType::kChar);
    errors->AddColumn("nativecode", SqlType::kBigInt);
    errors->AddColumn("sqlstate", SqlType::kChar);
    errors->AddColumn("errortext", SqlType::kChar);
}

// One error row; the first column is "scriptfile" or "table". A null command stays NULL.
void AddScriptErrorRow(CResultset* errors, const char* firstColumn, const CSQLString& first, const CSQLString* command,
                 long nativeCode, const CSQLString& sqlState, const CSQLString& text)
{
    if (!errors || !errors->AddRow())
        return;
    errors->MoveTo(errors->GetRecordCount());
    errors->SetString(firstColumn, first);
    if (command)
        errors->SetString("command", *command);
    errors->SetLong("nativecode", nativeCode);
    errors->SetString("sqlstate", sqlState);
    errors->SetString("errortext", text);
}

void TrimLeadingBlanks(std::string& text)
{
    text.erase(0, text.find_first_not_of(' '));
}

// Floating values go out with every significant digit ("%.17g" for doubles, "%.9g" for floats),
// so that they read back as the same number. to_chars ignores the locale, which may well use a
// decimal comma.
CSQLString ScriptFloatingLiteral(double value, int digits)
{
    if (!std::isfinite(value))
        return "NULL";
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits).ptr;
    return CSQLString(std::string(buffer, end));
}

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Bytes of another type hold a wide text as the original platform wrote it: UTF-16 in 2-byte
// little-endian units (wchar_t here is 4 bytes, so the units are read one by one). The text ends
// at a zero unit; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const unsigned char* bytes, int count)
{
    std::string text;
    for (int i = 0; i + 1 < count; i += 2) {
        char32_t unit = static_cast<char32_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < count) {
            const char32_t low = static_cast<char32_t>(bytes[i + 2] | (bytes[i + 3] << 8));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(text, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
    return text;
}

// The literal of the cell under data's cursor; column is its number.
CSQLString ScriptCellLiteral(CResultset* data, int column)
{
    if (!data->GetCurrentValuePtr())
        return "NULL";
    switch (data->GetCurrentColumnType()) {
    case SqlType::kChar:
    case SqlType::kVarChar:
    case SqlType::kLongVarChar: {
        // SqlLiteral makes NULL of an empty text; a stored empty text is not NULL.
        return CSQLString(SqlQuoted(data->GetString(column, "")));
    }
    case SqlType::kBit:
        return CSQLString(std::to_string(static_cast<unsigned>(data->GetBool(column, 0))));
    case SqlType::kTinyInt:
        return CSQLString(std::to_string(static_cast<int>(static_cast<signed char>(data->GetChar(column, 0)))));
    case SqlType::kSmallInt:
        return CSQLString(std::to_string(data->GetShort(column, 0)));
    case SqlType::kInteger:
        return CSQLString(std::to_string(data->GetInt(column, 0)));
    case SqlType::kBigInt:
        return CSQLString(std::to_string(data->GetLong(column, 0)));
    case SqlType::kReal:
        return ScriptFloatingLiteral(data->GetFloat(column, 0.0f), 9);
    case SqlType::kFloat:
    case SqlType::kDouble:
        return ScriptFloatingLiteral(data->GetDouble(column, 0.0), 17);
    case SqlType::kTimestamp: {
        // The engine step turns the literal into the connected engine's form.
        const COleDateTime value = data->GetDateTime(column, COleDateTime());
        if (value.GetStatus() != COleDateTime::valid)
            return "NULL";
        return CSQLString(value.Format("#%m/%d/%Y %H:%M:%S#"));
    }
    default: {
        const auto* bytes = static_cast<const unsigned char*>(data->GetValuePtr(column));
        return SqlLiteral(CSQLString(Utf16ToUtf8(bytes, data->GetValueSize(column))));
    }
    }
}

} // namespace

short CSQLDatabase::ExecuteScript(CSQLString path, bool stopOnError, CResultset* errors)
{
    if (!m_bConnected)
        return NotConnected("EXECUTE SCRIPT");
    DefineScriptErrors(errors);

    const fs::path identity = Identity(path);
    const char* refusal = nullptr;
    for (const fs::path& running : t_runningScripts)
        if (running == identity)
            refusal = "Script sources itself";
    if (!refusal && t_runningScripts.size() >= kMaxScriptDepth)
        refusal = "Scripts nested too deeply";

    std::string content;
    if (!refusal) {
        std::error_code error;
        std::ifstream file(path.c_str(), std::ios::binary);
        if (file && !fs::is_directory(identity, error))
            content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (!file || file.bad() || fs::is_directory(identity, error))
            refusal = "Cannot open file";
    }
    if (refusal) {
        AddScriptErrorRow(errors, "scriptfile", path, nullptr, kResultRefused, "0", refusal);
        return RecordError(kResultRefused, "EXECUTE SCRIPT", CSQLString(refusal) + ": " + path);
    }
    RunningScript running(identity);

    m_nRowCount = 0;
    int succeeded = 0;
    int failed = 0;
    // Every exit leaves the number of statements that ran without failure as the row count.
    auto finish = [&](short code) {
        m_nRowCount = succeeded;
        return code;
    };

    // The script is read token by token, so that a ";" or a line end inside a text, a quoted name, an
    // escape or a comment is no statement end and no blank. Tokens are kept as written; only the blanks
    // between them are squeezed: tabs and carriage returns are dropped, a run of blanks becomes one, and
    // a line end only cuts the blanks at the statement's start. Comments are read as one blank.
    std::string statement;
    SqlLexer lexer(content);
    SqlToken token;
    auto addBlank = [&] {
        if (statement.empty() || statement.back() != ' ')
            statement += ' ';
    };
    while (lexer.Next(token)) {
        if (token.text.front() == kCommentMark && statement.find_first_not_of(' ') == std::string::npos) {
            // A line whose statement starts with the mark is a comment, whatever it holds.
            statement.clear();
            const std::size_t lineEnd = content.find('\n', token.offset);
            lexer.SkipTo(lineEnd == std::string::npos ? content.size() : lineEnd + 1);
            continue;
        }
        if (token.kind == SqlTokenKind::Comment) {
            addBlank();
            continue;
        }
        if (token.kind == SqlTokenKind::Space) {
            for (char ch : token.text) {
                if (ch == '\n')
                    TrimLeadingBlanks(statement);
                else if (ch == ' ')
                    addBlank();
                else if (ch != '\t' && ch != '\r')
                    statement += ch;
                // Tabs and carriage returns are dropped, not turned into a blank: words on both
                // sides of a line break run together unless a blank stands at the end or the start
                // of a line.
            }
            continue;
        }
        if (!token.IsPunct(";")) {
            statement += token.text;
            continue;
        }
        TrimLeadingBlanks(statement);
        std::string text;
        text.swap(statement);
        if (text.empty())
            continue;
        if (text.size() > 6 && TextCase::EqualNoCase(std::string_view(text).substr(0, 6), "SOURCE")) {
            CSQLString sourced(text.substr(7));
            sourced.Trim(" ");
            const short code = ExecuteScript(sourced, stopOnError, errors);
            if (code != kResultOk) {
                ++failed;
                if (code == kResultRefused)
                    return finish(kResultRefused);
                if (stopOnError)
                    return finish(code);
            }
            succeeded += GetRowCount();
            continue;
        }
        const CSQLString sql(std::move(text));
        const short code = ExecuteSQL(sql);
        if (IsSuccess(code)) {
            ++succeeded;
            continue;
        }
        ++failed;
        CSQLErrorInfo record;
        if (LoadDiagnostics(&record))
            AddScriptErrorRow(errors, "scriptfile", path, &sql, record.code, record.command, record.text);
        if (stopOnError)
            return finish(code);
    }
    // Text after the last ";" is no statement.
    return finish(failed > 0 ? kResultOdbcError : kResultOk);
}

short CSQLDatabase::SetData(CResultset* data, CSQLString key, int flags, CResultset* errors)
{
    if (errors) {
        errors->SetTableName("");
        errors->DefineColumns("table, command, nativecode, sqlstate, errortext", "string, string, long, string, string");
    }
    if (!data || !data->IsWritable())
        return RecordError(kResultNotWritable, "SETDATA",
                           "Der Ergebnissatz kann nicht geschrieben werden. Flag ist false.");
    const CSQLString table = data->GetTableName();

    if (!key.empty() && (flags & kInsertIfMissing)) {
        if (SelectTest(table, "*", key))
            return kResultOk;
        key = "";
    }

    // The diagnostics of the failed call, or the no-details record when there are none.
    auto addFailure = [&](const CSQLString& command) {
        CSQLErrorInfo record;
        LoadDiagnostics(&record);
        AddScriptErrorRow(errors, "table", table, &command, record.code, record.command, record.text);
    };

    data->ResetCursor();
    while (data->MoveNext()) {
        std::vector<CSQLString> names, values;
        data->ResetColumn();
        for (int column = 1; data->NextColumn(); ++column) {
            names.push_back(data->GetCurrentColumnName());
            // The getters address the column by its number, which leaves the cursor where it was.
            values.push_back(ScriptCellLiteral(data, column));
        }

        if (!key.empty()) {
            CSQLString setList;
            if (BuildAssignmentList(names, values, flags, setList)) {
                const short code = Update(table, setList, key);
                if (Succeeded(code))
                    continue;
                if (code != kResultNoData) {
                    addFailure(setList);
                    continue;
                }
            } else {
                const CSQLString none;
                AddScriptErrorRow(errors, "table", table, &none, -6, "SETDATA", "Der Update String kann nicht erzeugt werden.");
            }
        }

        CSQLString columns, valueList;
        if (!BuildValueLists(names, values, flags, columns, valueList)) {
            const CSQLString none;
            AddScriptErrorRow(errors, "table", table, &none, -7, "SETDATA", "Der Insert String kann nicht erzeugt werden.");
        }
        const short code = Insert(table, columns, valueList);
        if (code != kResultOk && code != kResultInfo)
            addFailure(columns + ":" + valueList);
    }
    return kResultOk;
}
