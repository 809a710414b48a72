#pragma once
// The embedded engine's own connection behind an ODBC connection of this process. The SQLite driver runs
// on the engine library that this process loads too; the link is caught when the driver opens its
// connection and tells whether anything was written to the database file since a mark without running a
// statement. A driver that brings an engine of its own opens nothing that can be caught: then there is no
// link and the caller asks by statement as before.
#include <atomic>
#include <memory>

struct sqlite3;

class CEmbeddedEngineLink {
public:
    // Catches the engine connection that the driver opens on this thread while the catch lives (around
    // SQLConnect).
    class Catch {
    public:
        Catch();
        ~Catch();
        Catch(const Catch&) = delete;
        Catch& operator=(const Catch&) = delete;
        // The connection opened last while it lived; empty when none was caught.
        std::shared_ptr<CEmbeddedEngineLink> Take() { return std::move(m_caught); }
        void Caught(std::shared_ptr<CEmbeddedEngineLink> link) { m_caught = std::move(link); }

    private:
        std::shared_ptr<CEmbeddedEngineLink> m_caught;
        Catch* m_outer = nullptr;
    };

    explicit CEmbeddedEngineLink(sqlite3* db) : m_db(db) {}
    // The engine's count of changes to the main database file, by this connection and by any other, as of
    // this connection's last read of it (the last statement's). False once the driver closed the
    // connection.
    bool DataVersion(unsigned& version) const;
    // Called by the engine as it closes the connection: from then on the link answers nothing.
    void Forget() { m_db.store(nullptr); }

private:
    std::atomic<sqlite3*> m_db;
};
