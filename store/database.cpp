/*
 * Wraps the SQLite C interface in owning objects whose failures all end in Connection::Fail. A
 * Connection owns the handle; a Statement and a Transaction keep a reference to their Connection,
 * use its handle and report through its Check and Fail, so the connection must outlive both. A
 * Transaction begins when constructed and rolls back when destroyed unless Commit succeeded.
 */
#include "store/database.hpp"

#include <sqlite3.h>

#include "device_service/refusal.hpp"
#include "device_service/texts.hpp"
#include "store/store.hpp"

namespace veltra::store::sql {

Connection::Connection(const std::filesystem::path& path, std::chrono::milliseconds busyTimeout)
    : path_(path) {
    // NOMUTEX opens the connection without SQLite's own per-connection lock, so one Connection
    // must not be used by two threads at once.
    const int opened = sqlite3_open_v2(
        path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        // The handle holds the message; it is closed before throwing.
        try {
            // Fail always throws; a constructor that throws never runs the destructor, so the
            // handle is closed here before the exception goes on.
            Fail(opened);
        } catch (...) {
            sqlite3_close(db_);
            db_ = nullptr;
            throw;
        }
    }
    // Extended codes are finer, e.g. SQLITE_CORRUPT_VTAB; Fail masks them with 0xFF back to the
    // primary code.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
}

Connection::~Connection() { sqlite3_close(db_); }

void Connection::Execute(std::string_view sql) {
    // Copied because a string_view need not end in a zero byte and sqlite3_exec reads up to one.
    const std::string text(sql);
    Check(sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr));
}

std::int64_t Connection::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

void Connection::Check(int code) const {
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) Fail(code);
}

void Connection::Fail(int code) const {
    const std::string file = device_service::Shown(path_.string());
    // The handle's message is the most specific; without a handle only the code's generic text is
    // at hand.
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    switch (code & 0xFF) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            throw device_service::Refusal("store " + file + " is not a configuration store or is damaged (" +
                                          message + ")");
        default:
            throw StoreError("store " + file + ": " + message);
    }
}

Statement::Statement(Connection& db, std::string_view sql) : db_(db) {
    db_.Check(sqlite3_prepare_v3(db.handle(), sql.data(), static_cast<int>(sql.size()),
                                 SQLITE_PREPARE_PERSISTENT, &statement_, nullptr));
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::Bind(int index, std::int64_t value) {
    db_.Check(sqlite3_bind_int64(statement_, index, value));
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    db_.Check(sqlite3_bind_double(statement_, index, value));
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    db_.Check(
        sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::BindNull(int index) {
    db_.Check(sqlite3_bind_null(statement_, index));
    return *this;
}

bool Statement::Step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // Any other code throws, so control never falls off the end.
    db_.Fail(code);
}

void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    sqlite3_reset(statement_);
    // Without clearing, the last run's values would stay bound for the next run.
    sqlite3_clear_bindings(statement_);
}

bool Statement::IsNull(int column) const { return Type(column) == SQLITE_NULL; }
bool Statement::IsText(int column) const { return Type(column) == SQLITE_TEXT; }
std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(statement_, column); }
double Statement::Real(int column) const { return sqlite3_column_double(statement_, column); }
std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    // Asked after the text, the byte count is that of the UTF-8 form just returned, and it keeps
    // any zero bytes inside the text; a NULL column gives a null pointer and so an empty string.
    const int bytes = sqlite3_column_bytes(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes))
                : std::string();
}
int Statement::Type(int column) const { return sqlite3_column_type(statement_, column); }

Transaction::Transaction(Connection& db) : db_(db) { db_.Execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    // Nothing of a failed call stays; a rollback that fails leaves SQLite's own
    // recovery to undo the journal when the file is next opened.
    if (open_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
    db_.Execute("COMMIT");
    // Cleared only once COMMIT succeeded; if COMMIT throws, the destructor still rolls back.
    open_ = false;
}

}  // namespace veltra::store::sql
