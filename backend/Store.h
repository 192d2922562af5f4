#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace backend {

// The backend's state in one SQLite database file (write-ahead log), so players
// and tokens survive a restart. One connection serves every request thread: each
// statement runs under the store's lock, and a transaction holds it throughout.
class Store {
public:
    // One value of a statement's parameters or result: text, integer or null.
    using Value = std::optional<std::string>;
    using Row = std::vector<Value>;

    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens or creates the file and its tables; false with the reason in _error.
    bool open(const std::string& _path, std::string& _error);
    void close();

    // Runs one statement with "?" parameters and returns its rows (columns as
    // text, null as nothing). Throws std::runtime_error naming the SQL on failure.
    std::vector<Row> query(const std::string& _sql, const std::vector<Value>& _parameters = {});
    // The same for a statement without rows; returns the last inserted row id.
    int64_t execute(const std::string& _sql, const std::vector<Value>& _parameters = {});
    // Creates tables of an endpoint set ("CREATE TABLE IF NOT EXISTS ...").
    void ensureSchema(const std::string& _sql);
    // Runs _work (query and execute calls) as one transaction that holds the write
    // lock from its start, so no other thread or process changes what it read
    // before it writes; an exception rolls it back and is thrown on.
    void transaction(const std::function<void()>& _work);

private:
    // Statements without parameters or rows, under the lock.
    void runScript(const std::string& _sql);
    std::vector<Row> run(const std::string& _sql, const std::vector<Value>& _parameters, int64_t* _lastRowId);

    sqlite3* m_database = nullptr;
    std::recursive_mutex m_mutex;
};

} // namespace backend
