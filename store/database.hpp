// A thin wrapper over SQLite: a connection, prepared statements with bound
// parameters (values never become SQL text), and a write transaction.
//
//   sql::Connection db(path);
//   sql::Transaction write(db);                        // BEGIN IMMEDIATE
//   sql::Statement insert(db, "INSERT INTO t(a, b) VALUES (?1, ?2)");
//   insert.Bind(1, name).Bind(2, 42).Run();
//   write.Commit();                                    // else rolled back
//
// Every failure throws: a file that is not a database or is damaged is a
// device_service::Refusal, anything else (cannot open, read-only, disk full,
// busy too long) a StoreError; both one line naming the file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace veltra::store::sql {

class Connection {
public:
    // Opens the file for reading and writing, creating it when there is none;
    // a statement waits up to |busyTimeout| for another process's lock.
    Connection(const std::filesystem::path& path, std::chrono::milliseconds busyTimeout);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs statements that take no parameters (schema, pragmas).
    void Execute(std::string_view sql);
    std::int64_t LastInsertId() const;

    // Throws for a SQLite result code other than OK, ROW and DONE.
    void Check(int code) const;
    [[noreturn]] void Fail(int code) const;

    sqlite3* handle() const { return db_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(Connection& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1.
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, double value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindNull(int index);
    template <class T>
    Statement& Bind(int index, const std::optional<T>& value) {
        return value ? Bind(index, *value) : BindNull(index);
    }

    // Steps once: true while there is a row to read.
    bool Step();
    // Steps to the end, for statements that return no rows.
    void Run();
    // Ready to run again; the bindings are cleared.
    void Reset();

    // Columns count from 0.
    bool IsNull(int column) const;
    bool IsText(int column) const;
    std::int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int Type(int column) const;

private:
    Connection& db_;
    sqlite3_stmt* statement_ = nullptr;
};

// BEGIN IMMEDIATE: the write lock is taken at once (waiting out the busy
// timeout), so two writers never deadlock part way. Rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Connection& db_;
    bool open_ = true;
};

}  // namespace veltra::store::sql
