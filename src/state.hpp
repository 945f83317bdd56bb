#pragma once
// AppState: the one application state (vault and the one connection), and
// lock_db, the single way to take the connection.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "crypto.hpp"
#include "database/db.hpp"
#include "error.hpp"

namespace orvanta {

class DbMutex;

// Holds the connection for one operation. If an exception unwinds through
// the holder, the lock is poisoned for the rest of the process.
class DbGuard {
public:
    DbGuard(DbGuard&& other) noexcept;
    DbGuard& operator=(DbGuard&&) = delete;
    ~DbGuard();

    db::Connection& operator*() const { return *m_connection; }
    db::Connection* operator->() const { return m_connection; }

private:
    friend class DbMutex;
    DbGuard(DbMutex& owner, std::unique_lock<std::mutex> lock, db::Connection& connection);
    DbMutex* m_owner;
    std::unique_lock<std::mutex> m_lock;
    db::Connection* m_connection;
    int m_exceptions_at_entry;
};

class DbMutex {
public:
    explicit DbMutex(std::unique_ptr<db::Connection> connection) : m_connection(std::move(connection)) {}
    Result<DbGuard> lock();
    void poison() { m_poisoned = true; }
    bool poisoned() const { return m_poisoned; }

private:
    std::mutex m_mutex;
    std::atomic<bool> m_poisoned = false;
    std::unique_ptr<db::Connection> m_connection;
};

struct AppState {
    AppState(CredentialVault vault_, std::unique_ptr<db::Connection> connection, std::filesystem::path data_dir_)
        : vault(vault_), db(std::move(connection)), data_dir(std::move(data_dir_))
    {
    }
    CredentialVault vault;
    DbMutex db;
    // The application data directory; the shell's path facility resolves the same folder.
    std::filesystem::path data_dir;
    // What the seller must be told as the window opens: a staged restore
    // that this start did not take over.
    std::optional<std::string> start_notice;
};

inline Result<DbGuard> lock_db(DbMutex& db) { return db.lock(); }

// What a long operation does after a whole batch, with the connection
// unlocked while the commands that waited behind it ran: go on, or stop
// there because the program is ending.
enum class BatchTurn { Continue, Stop };

}  // namespace orvanta
