#include "dblib/EmbeddedEngineLink.h"

#include <sqlite3.h>

namespace {

thread_local CEmbeddedEngineLink::Catch* t_catch = nullptr;

// A function of the connection that nobody calls: the engine drops it, and calls its destructor, when the
// connection closes, so that the link never outlives the connection it points to.
constexpr const char* kWatchFunction = "kalvor_engine_link";

void WatchFunction(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_null(context);
}

void ConnectionClosed(void* holder)
{
    auto* link = static_cast<std::shared_ptr<CEmbeddedEngineLink>*>(holder);
    (*link)->Forget();
    delete link;
}

int ConnectionOpened(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    CEmbeddedEngineLink::Catch* catcher = t_catch;
    if (!catcher)
        return SQLITE_OK;
    auto link = std::make_shared<CEmbeddedEngineLink>(db);
    // The engine calls the destructor also when it cannot add the function: then the link is forgotten
    // at once and nothing is caught.
    if (sqlite3_create_function_v2(db, kWatchFunction, 0, SQLITE_UTF8, new std::shared_ptr<CEmbeddedEngineLink>(link),
                                   WatchFunction, nullptr, nullptr, ConnectionClosed) == SQLITE_OK)
        catcher->Caught(std::move(link));
    return SQLITE_OK;
}

} // namespace

CEmbeddedEngineLink::Catch::Catch()
{
    // Every connection the engine opens in this process from now on passes ConnectionOpened; only one
    // opened while a catch lives on the same thread is kept.
    static const int registered = sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&ConnectionOpened));
    (void)registered;
    m_outer = t_catch;
    t_catch = this;
}

CEmbeddedEngineLink::Catch::~Catch()
{
    t_catch = m_outer;
}

bool CEmbeddedEngineLink::DataVersion(unsigned& version) const
{
    sqlite3* db = m_db.load();
    return db && sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version) == SQLITE_OK;
}
