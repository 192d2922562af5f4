/*
 * Runs SQL on a single SQLite connection and hands the results back as optional texts. query and
 * execute both go through run, which binds parameters and collects rows; ensureSchema and
 * transaction use runScript for plain scripts. They share m_database under m_mutex, and open must
 * have succeeded first, or they throw.
 */
#include "backend/Store.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace backend {

namespace {

// How long a statement waits for another process holding the file.
constexpr int kBusyTimeoutMs = 5000;

// sqlite3_errmsg describes the connection's latest failure, so this must be called before the lock
// is released or another SQLite call is made.
[[noreturn]] void fail(sqlite3* _database, const std::string& _sql)
{
    throw std::runtime_error("SQLite failed on \"" + _sql + "\": " + sqlite3_errmsg(_database));
}

} // namespace

Store::~Store()
{
    close();
}

bool Store::open(const std::string& _path, std::string& _error)
{
    std::lock_guard lock(m_mutex);
    // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection, which leaves m_mutex
    // as what keeps threads apart.
    if (sqlite3_open_v2(_path.c_str(), &m_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        _error = m_database != nullptr ? sqlite3_errmsg(m_database) : "out of memory";
        // A failed open can still leave a handle that has to be closed, and its message is copied
        // before that. The null pointer makes later statements throw.
        sqlite3_close(m_database);
        m_database = nullptr;
        return false;
    }
    sqlite3_busy_timeout(m_database, kBusyTimeoutMs);
    char* message = nullptr;
    if (sqlite3_exec(m_database, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, &message) !=
        SQLITE_OK) {
        _error = message != nullptr ? message : "cannot switch to the write-ahead log";
        sqlite3_free(message);
        sqlite3_close(m_database);
        m_database = nullptr;
        return false;
    }
    return true;
}

void Store::close()
{
    std::lock_guard lock(m_mutex);
    sqlite3_close(m_database);
    m_database = nullptr;
}

std::vector<Store::Row> Store::query(const std::string& _sql, const std::vector<Value>& _parameters)
{
    return run(_sql, _parameters, nullptr);
}

// The row id is the connection's last insert, so it means something just after an INSERT that
// added a row.
int64_t Store::execute(const std::string& _sql, const std::vector<Value>& _parameters)
{
    int64_t rowId = 0;
    run(_sql, _parameters, &rowId);
    return rowId;
}

void Store::ensureSchema(const std::string& _sql)
{
    std::lock_guard lock(m_mutex);
    runScript(_sql);
}

void Store::transaction(const std::function<void()>& _work)
{
    // The mutex is recursive, so _work can call query and execute on this thread while others
    // wait. A transaction inside _work fails, as SQLite refuses a second BEGIN.
    std::lock_guard lock(m_mutex);
    runScript("BEGIN IMMEDIATE");
    try {
        _work();
        runScript("COMMIT");
    } catch (...) {
        // The result is ignored, since SQLite may have rolled back by itself and the first
        // exception is the one to report.
        sqlite3_exec(m_database, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Store::runScript(const std::string& _sql)
{
    if (m_database == nullptr)
        throw std::runtime_error("SQLite database is not open for \"" + _sql + "\"");
    char* message = nullptr;
    if (sqlite3_exec(m_database, _sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string reason = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("SQLite failed on \"" + _sql + "\": " + reason);
    }
}

std::vector<Store::Row> Store::run(const std::string& _sql, const std::vector<Value>& _parameters,
                                   int64_t* _lastRowId)
{
    std::lock_guard lock(m_mutex);
    if (m_database == nullptr)
        throw std::runtime_error("SQLite database is not open for \"" + _sql + "\"");
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_database, _sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        fail(m_database, _sql);
    // Declared after the lock, so the statement is finalized before the lock is released, also
    // when fail throws.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    for (std::size_t i = 0; i < _parameters.size(); ++i) {
        const int index = static_cast<int>(i + 1);
        // Numbers are bound as text too; a column declared INTEGER turns "42" into 42 when storing
        // or comparing.
        const int bound = _parameters[i] ? sqlite3_bind_text(raw, index, _parameters[i]->data(),
                                                             static_cast<int>(_parameters[i]->size()), SQLITE_TRANSIENT)
                                         : sqlite3_bind_null(raw, index);
        if (bound != SQLITE_OK)
            fail(m_database, _sql);
    }
    std::vector<Row> rows;
    for (;;) {
        const int step = sqlite3_step(raw);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            fail(m_database, _sql);
        Row row;
        for (int column = 0; column < sqlite3_column_count(raw); ++column) {
            if (sqlite3_column_type(raw, column) == SQLITE_NULL)
                row.emplace_back();
            else
                row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, column)));
        }
        rows.push_back(std::move(row));
    }
    // Read under the same lock as the statement, so no other thread's insert can come between.
    if (_lastRowId != nullptr)
        *_lastRowId = sqlite3_last_insert_rowid(m_database);
    return rows;
}

} // namespace backend
