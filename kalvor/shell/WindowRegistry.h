#pragma once
// The windows of one subsystem that another one opens. A subsystem never includes another one's windows:
// it fills a small request (declared here, where every caller sees it) and runs it; the subsystem that owns
// the window registers a handler for that request at start (its Register...Parts(), called by main).
//
// A request that nobody has registered shows the notice that the function is not available yet and
// answers kNotRegistered, so a program built without a part still runs.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

class CKundenPage;
class QWidget;

// The company dialog: below 1 the other companies, 1 or more the insurers; company fid is shown when it is
// above 0. Answers 1 (QDialog::Accepted) after "OK", else 0.
struct FirmenDlgRequest {
    int mode = -1;
    int fid = -1;
};

// The outgoing-mail entry kdIn (-1: a new entry of customer kdId) over the parent window. Answers 1 after
// "OK" (the entry was saved), else 0.
struct PostausgangDlgRequest {
    QWidget* parent = nullptr;
    int kdIn = -1;
    int kdId = -1;
};

// The resubmission wdId (-1: a new one) over the parent window. kdId is the customer's id (-1: none; above 0
// a new resubmission gets his current customer number); mode 1 when opened from that customer's own list,
// which keeps the customer number read-only. Answers 1 after "OK" (the resubmission was saved), else 0.
struct WiedervorlageDlgRequest {
    QWidget* parent = nullptr;
    int wdId = -1;
    int kdId = -1;
    int mode = -1;
};

// One addressee of a letter: person pid (0: none), company fid (0: a private letter) and the address id.
struct SBriefEmpfaenger {
    int pid = 0;
    int fid = 0;
    int id = 0;
};

// Letters to the addressees: they are written into the letter-template database as the merge records, then
// the template is chosen. When a record cannot be written, none is kept, the failure is shown over parent
// and the answer is 0; else the template dialog's result.
struct BriefauswahlRequest {
    QWidget* parent = nullptr;
    std::vector<SBriefEmpfaenger> empfaenger;
};

// The person whom a contract covers besides the applicant (a row of Mitversicherte): the contract vtId,
// its life row lbId (-1 for a health contract), the health slot's row mtId (-1: none), the customer and
// policy numbers and, for a health slot, the person's names. After "OK" (answer 1) the row's key and the
// names are written to *result when it is given. Answers 1 after "OK", else 0.
struct SMitversichertePersonResult {
    int mtId = -1;
    std::string vorname{};
    std::string namenszusatz{};
    std::string nachname{};
};

struct MitversichertePersonRequest {
    int vtId = -1;
    int kdId = -1; // the contract's customer
    int lbId = -1;
    int mtId = -1;
    std::string kundennr{};
    std::string versnummer{};
    std::string vorname{};
    std::string namenszusatz{};
    std::string nachname{};
    SMitversichertePersonResult* result = nullptr;
};

// The person-and-address dialog for person pid (-1: a new person) over the parent window. After "OK" (answer
// 1) the stored person's key (-1: none, as after the person was deleted) and names are written to *result
// when it is given. Answers 1 after "OK" or "Löschen", else 0.
struct SAdressdatenResult {
    int pid = -1;
    std::string vorname{};
    std::string nachname{};
    std::string namenszusatz{};
};

struct AdressdatenDlgRequest {
    QWidget* parent = nullptr;
    int pid = -1;
    SAdressdatenResult* result = nullptr;
};

// The phone book over the parent window, showing person pid first (-1: none). Answers the dialog's result.
struct TelefonbuchRequest {
    QWidget* parent = nullptr;
    int pid = -1;
};

// The documents of a customer: the folder (its full path) over the parent window. Answers the dialog's
// result.
struct VertragsverwaltungRequest {
    QWidget* parent = nullptr;
    std::string folder{};
};

namespace windowregistry {

// The answer of a request whose window is not part of this program (yet).
inline constexpr int kNotRegistered = -1;

using Handler = std::function<int(const void*)>;

void Register(std::type_index request, Handler handler);
// The handler's answer, or kNotRegistered after the notice.
int Run(std::type_index request, const void* values);

} // namespace windowregistry

// Registers the window that answers requests of type Request (a later registration replaces an earlier).
template <class Request>
void RegisterDialog(std::function<int(const Request&)> run)
{
    windowregistry::Register(typeid(Request), [run = std::move(run)](const void* values) {
        return run(*static_cast<const Request*>(values));
    });
}

// Runs the window registered for the request; its answer, or windowregistry::kNotRegistered.
template <class Request>
int RunDialog(const Request& request)
{
    return windowregistry::Run(typeid(Request), &request);
}

// Pages that other parts of the program put into the customer window (and the resubmission window), by
// the caption of their tab. A name that nobody has registered gets its stand-in (MakePlaceholderPage).
inline constexpr const char* kVertraegePage = "Verträge";
inline constexpr const char* kWiedervorlagePage = "Wiedervorlage";
// The outgoing-mail list; the outgoing-mail book hosts it with SetKunde(-1, 0), which lists every customer's
// entries.
inline constexpr const char* kKundeninfoPage = "Kundeninfo";

using PageFactory = std::function<std::unique_ptr<CKundenPage>()>;

// Registers the page made for the name (a later registration replaces an earlier).
void RegisterPage(const std::string& name, PageFactory factory);
// A new page object of the name (its window is made by its Create).
std::unique_ptr<CKundenPage> MakePage(const std::string& name);
