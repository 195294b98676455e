/*
 * Keeps devices, configurations and an audit trail of writes in one SQLite file. Opening the store
 * checks the file's user_version and runs any missing schema steps. Each public call then runs its
 * own statements, and each write runs in its own transaction. A value is stored as two adjacent
 * columns, a type name followed by the value: BindValue writes them and ColumnValue reads them
 * back. NoteDevice returns the device's row id, which configuration and audit rows use as their
 * foreign key. AuditTrail adapts the store to the device service's journal: Sending calls Begin
 * before a frame goes out, and Done hands the id Begin returned to Finish.
 */
#include "store/store.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/identity.hpp"
#include "device_service/refusal.hpp"
#include "device_service/secrets.hpp"
#include "device_service/texts.hpp"
#include "store/database.hpp"
#include "store/variant_types.hpp"

namespace veltra::store {
namespace {

using namespace std::chrono_literals;

// Long enough for another process's save to finish.
constexpr auto kBusyTimeout = 10s;

// The schema, one step a version; a file at version N has had the steps up to N.
struct Migration {
    int version;
    std::string_view sql;
};

// Steps are applied in array order, and only those above the file's user_version run. A file
// already at a version never reruns that step, so a schema change must be a new step appended here
// with kSchemaVersion raised to match.
constexpr Migration kMigrations[] = {
    {1, R"(
CREATE TABLE device (
    id INTEGER PRIMARY KEY,
    manufacturer_id INTEGER NOT NULL,
    device_type INTEGER NOT NULL,
    device_id INTEGER NOT NULL,
    tag TEXT NOT NULL,
    last_seen TEXT NOT NULL,
    UNIQUE (manufacturer_id, device_type, device_id));
CREATE TABLE configuration (
    id INTEGER PRIMARY KEY,
    device INTEGER NOT NULL REFERENCES device (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    tag TEXT NOT NULL,
    taken_at TEXT NOT NULL,
    description_manufacturer_id INTEGER NOT NULL,
    description_device_type INTEGER NOT NULL,
    device_revision INTEGER NOT NULL,
    description_revision INTEGER NOT NULL,
    origin TEXT NOT NULL CHECK (origin IN ('upload', 'offline', 'import')));
CREATE TABLE configuration_value (
    configuration INTEGER NOT NULL REFERENCES configuration (id) ON DELETE CASCADE,
    variable TEXT NOT NULL,
    type TEXT NOT NULL,
    value,
    PRIMARY KEY (configuration, variable)) WITHOUT ROWID;
CREATE TABLE audit (
    id INTEGER PRIMARY KEY,
    at TEXT NOT NULL,
    device INTEGER NOT NULL REFERENCES device (id) ON DELETE CASCADE,
    variable TEXT NOT NULL,
    before_type TEXT, before_value,
    sent_type TEXT, sent_value,
    after_type TEXT, after_value,
    command INTEGER NOT NULL,
    response_code INTEGER,
    refused INTEGER NOT NULL DEFAULT 0,
    answered INTEGER NOT NULL DEFAULT 0,
    os_user TEXT NOT NULL,
    front_end TEXT NOT NULL,
    how TEXT NOT NULL);
)"},
    // A device's history, a variable's history, a device's configurations and
    // a name's newest without reading every row.
    {2, R"(
CREATE INDEX audit_by_device ON audit (device);
CREATE INDEX audit_by_variable ON audit (device, variable);
CREATE INDEX configuration_by_device ON configuration (device);
CREATE INDEX configuration_by_name ON configuration (name);
)"},
};
// This checks only that the count and the last step's version equal kSchemaVersion; the versions
// in between are not checked.
static_assert(std::size(kMigrations) == kSchemaVersion &&
              kMigrations[kSchemaVersion - 1].version == kSchemaVersion);

// OriginNamed searches this list through OriginWord. A new Origin must be added here, in
// OriginWord and in the schema's CHECK on configuration.origin.
constexpr std::array<Origin, 3> kOrigins = {Origin::Upload, Origin::Offline, Origin::Import};

// Returns the first column of the first row, or 0 when there is no row. That 0 is what a fresh
// file's user_version and an empty sqlite_master give.
std::int64_t QueryInt(sql::Connection& db, std::string_view text) {
    sql::Statement query(db, text);
    return query.Step() ? query.Int(0) : 0;
}

// The folders up to |folder| that are missing, made for the user alone.
void MakeFolder(const std::filesystem::path& folder) {
    // The recursion stops at an empty path, such as the parent of a bare file name, or at a folder
    // that exists. Parents are made before children, and folders that already exist keep their
    // modes.
    if (folder.empty() || std::filesystem::exists(folder)) return;
    MakeFolder(folder.parent_path());
    // EEXIST is accepted because the folder may appear between the exists check and mkdir, for
    // example when another process opens a store at the same time.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw StoreError("cannot make the store's folder " + device_service::Shown(folder.string()) + ": " +
                         std::strerror(errno));
    }
}

}  // namespace

DescriptionId ThisDescription() {
    return {.manufacturerId = DEVICE_MANUFACTURER_CODE,
            .deviceType = DEVICE_TYPE_CODE,
            .deviceRevision = identity::kDeviceRevision,
            .descriptionRevision = identity::kDescriptionRevision};
}

std::string_view OriginWord(Origin origin) {
    switch (origin) {
        case Origin::Upload:
            return "upload";
        case Origin::Offline:
            return "offline";
        case Origin::Import:
            return "import";
    }
    // Reached only for a value outside the enum, which is written as an upload.
    return "upload";
}

std::optional<Origin> OriginNamed(std::string_view word) {
    for (const auto origin : kOrigins) {
        if (OriginWord(origin) == word) return origin;
    }
    return std::nullopt;
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // The time is broken down as UTC. The fixed-width format makes text order match time order, so
    // stored times sort correctly as strings.
    gmtime_r(&now, &parts);
    std::array<char, 32> text{};
    // strftime returns 0 if the text does not fit. The 20 characters this format produces fit in
    // 32, so the length is never 0.
    const auto length = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return std::string(text.data(), length);
}

std::string OsUser() {
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    // Looks up the effective uid's passwd entry first. The USER environment variable is used only
    // when the lookup fails or gives no name.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

// Private state behind Store: the file's path for messages, the open connection with its busy
// timeout, and the table of variant type names shared by BindValue and ColumnValue.
struct Store::Impl {
    explicit Impl(const std::filesystem::path& file) : path(file), db(file, kBusyTimeout) {}

    void Open();
    void Migrate();
    std::int64_t NoteDevice(const DeviceKey& key, std::string_view tag, std::string_view seen, bool update);
    std::optional<std::int64_t> DeviceRow(const DeviceKey& key);
    void BindValue(sql::Statement& statement, int typeIndex, const host::Variant& value) const;
    host::Variant ColumnValue(const sql::Statement& statement, int typeColumn) const;
    Configuration ReadConfiguration(sql::Statement& row);

    std::filesystem::path path;
    sql::Connection db;
    VariantTypes types;
};

void Store::Impl::Open() {
    const std::string file = device_service::Shown(path.string());
    db.Execute("PRAGMA foreign_keys = ON");
    // Read before anything is written: a file that is not a store, is damaged
    // or is newer is refused as it is.
    const auto version = QueryInt(db, "PRAGMA user_version");
    const auto objects = QueryInt(db, "SELECT count(*) FROM sqlite_master");
    if (version > kSchemaVersion) {
        throw device_service::Refusal("store " + file + " is of a newer version (" + std::to_string(version) +
                                      "; this program reads up to " + std::to_string(kSchemaVersion) + ")");
    }
    // A brand-new file has version 0 and no objects, so it passes and is built from step 1. A
    // version of 0 with tables present means the tables were not made by these migrations.
    if (version == 0 && objects > 0)
        throw device_service::Refusal("store " + file + " is a database of another program");
    if (version < 0) throw device_service::Refusal("store " + file + " is not a configuration store");
    // Two processes may save at once; readers do not wait for a writer.
    QueryInt(db, "PRAGMA journal_mode = WAL");
    if (version < kSchemaVersion) Migrate();
}

void Store::Impl::Migrate() {
    // All steps and their user_version updates commit together. A failing step leaves the file at
    // its old version. For example, a file at version 1 runs only step 2 and ends at 2.
    sql::Transaction upgrade(db);
    // Another process may have upgraded it meanwhile.
    const auto version = QueryInt(db, "PRAGMA user_version");
    for (const auto& step : kMigrations) {
        if (step.version <= version) continue;
        db.Execute(step.sql);
        // A pragma takes no parameters; the number is the table's own.
        db.Execute("PRAGMA user_version = " + std::to_string(step.version));
    }
    upgrade.Commit();
}

std::int64_t Store::Impl::NoteDevice(const DeviceKey& key, std::string_view tag, std::string_view seen,
                                     bool update) {
    // update: the device was seen now with this tag; else added only when new.
    sql::Statement upsert(db, update ? R"(
INSERT INTO device (manufacturer_id, device_type, device_id, tag, last_seen) VALUES (?1, ?2, ?3, ?4, ?5)
ON CONFLICT (manufacturer_id, device_type, device_id) DO UPDATE SET tag = excluded.tag, last_seen = excluded.last_seen
RETURNING id)"
                                     : R"(
INSERT INTO device (manufacturer_id, device_type, device_id, tag, last_seen) VALUES (?1, ?2, ?3, ?4, ?5)
ON CONFLICT (manufacturer_id, device_type, device_id) DO UPDATE SET id = id
RETURNING id)");
    upsert.Bind(1, std::int64_t{key.manufacturerId})
        .Bind(2, std::int64_t{key.deviceType})
        .Bind(3, std::int64_t{key.deviceId})
        .Bind(4, tag)
        .Bind(5, seen);
    upsert.Step();
    const auto id = upsert.Int(0);
    upsert.Run();
    return id;
}

// Returns none for a device never noted. List and History then return empty without running their
// query.
std::optional<std::int64_t> Store::Impl::DeviceRow(const DeviceKey& key) {
    sql::Statement find(
        db, "SELECT id FROM device WHERE manufacturer_id = ?1 AND device_type = ?2 AND device_id = ?3");
    find.Bind(1, std::int64_t{key.manufacturerId})
        .Bind(2, std::int64_t{key.deviceType})
        .Bind(3, std::int64_t{key.deviceId});
    if (!find.Step()) return std::nullopt;
    return find.Int(0);
}

// A value in two columns: its type's name, then the value (NULL for EMPTY and
// NULL; a NaN as the text "NaN", since SQLite keeps a NaN as NULL).
void Store::Impl::BindValue(sql::Statement& statement, int typeIndex, const host::Variant& value) const {
    statement.Bind(typeIndex, std::string_view(types.NameOf(value)));
    const int at = typeIndex + 1;
    switch (value.type()) {
        case host::VarType::I2:
        case host::VarType::I4:
        case host::VarType::UI1:
            // I2, I4 and UI1 values are exact in a double, so the cast to int64 loses nothing. For
            // example, I2 1 is stored as type "I2" with value 1.
            statement.Bind(at, static_cast<std::int64_t>(value.toDouble()));
            break;
        case host::VarType::Bool:
            statement.Bind(at, std::int64_t{value.as<bool>() ? 1 : 0});
            break;
        // An R4 is stored widened to double; ColumnValue narrows it back to float.
        case host::VarType::R4:
        case host::VarType::R8:
            if (std::isnan(value.toDouble()))
                statement.Bind(at, std::string_view("NaN"));
            else
                statement.Bind(at, value.toDouble());
            break;
        case host::VarType::Str:
            statement.Bind(at, std::string_view(value.as<std::string>()));
            break;
        case host::VarType::Object:
            throw std::invalid_argument("an object is not a value the store keeps");
        default:
            // Empty and Null both store a NULL value. Their type names, written above, tell them
            // apart on reading.
            statement.BindNull(at);
    }
}

host::Variant Store::Impl::ColumnValue(const sql::Statement& row, int typeColumn) const {
    using host::Variant;
    // A NULL type column is read as Empty. This is the case for an audit row's after columns until
    // Finish fills them.
    if (row.IsNull(typeColumn)) return Variant::Empty();
    const auto name = row.Text(typeColumn);
    const auto type = types.Named(name);
    const int at = typeColumn + 1;
    if (!type || *type == host::VarType::Object)
        throw device_service::Refusal("store " + device_service::Shown(path.string()) +
                                      " holds a value of type " + device_service::Shown(name) +
                                      ", which no variable has");
    // A text value in a floating column can only be the "NaN" marker written by BindValue.
    const auto number = [&] { return row.IsText(at) ? std::nan("") : row.Real(at); };
    switch (*type) {
        case host::VarType::I2:
            // The integer casts narrow to the type's width, which matches what BindValue wrote for
            // that type.
            return Variant::I2(static_cast<std::int16_t>(row.Int(at)));
        case host::VarType::I4:
            return Variant::I4(static_cast<std::int32_t>(row.Int(at)));
        case host::VarType::UI1:
            return Variant::UI1(static_cast<std::uint8_t>(row.Int(at)));
        case host::VarType::R4:
            return Variant::R4(static_cast<float>(number()));
        case host::VarType::R8:
            return Variant::R8(number());
        case host::VarType::Bool:
            return Variant::Bool(row.Int(at) != 0);
        case host::VarType::Str:
            return Variant::Str(row.Text(at));
        case host::VarType::Null:
            return Variant::Null();
        default:
            return Variant::Empty();
    }
}

namespace {

// SummaryAt and ReadConfiguration read these columns by position (0 to 12), so the order must not
// change. The trailing space lets a WHERE clause be appended directly.
constexpr std::string_view kConfigurationColumns =
    "SELECT c.id, c.name, d.manufacturer_id, d.device_type, d.device_id, c.tag, c.taken_at, c.origin, "
    "c.description_manufacturer_id, c.description_device_type, c.device_revision, c.description_revision, "
    "(SELECT count(*) FROM configuration_value v WHERE v.configuration = c.id) "
    "FROM configuration c JOIN device d ON d.id = c.device ";

// Reads a DeviceKey from three consecutive columns, starting at first.
DeviceKey KeyAt(const sql::Statement& row, int first) {
    return {.manufacturerId = static_cast<std::uint16_t>(row.Int(first)),
            .deviceType = static_cast<std::uint16_t>(row.Int(first + 1)),
            .deviceId = static_cast<std::uint32_t>(row.Int(first + 2))};
}

ConfigurationSummary SummaryAt(const sql::Statement& row) {
    return {.id = row.Int(0),
            .name = row.Text(1),
            .device = KeyAt(row, 2),
            .tag = row.Text(5),
            .takenAt = row.Text(6),
            .origin = OriginNamed(row.Text(7)).value_or(Origin::Upload),
            .values = static_cast<std::size_t>(row.Int(12))};
}

}  // namespace

// Expects a row positioned on kConfigurationColumns. The values are loaded with a second query on
// the same connection. Variables skipped as secrets by Save are absent from the map.
Configuration Store::Impl::ReadConfiguration(sql::Statement& row) {
    const auto summary = SummaryAt(row);
    Configuration configuration{
        .id = summary.id,
        .name = summary.name,
        .device = summary.device,
        .tag = summary.tag,
        .takenAt = summary.takenAt,
        .description = {.manufacturerId = static_cast<std::uint16_t>(row.Int(8)),
                        .deviceType = static_cast<std::uint16_t>(row.Int(9)),
                        .deviceRevision = static_cast<std::uint8_t>(row.Int(10)),
                        .descriptionRevision = static_cast<std::uint8_t>(row.Int(11))},
        .origin = summary.origin};
    sql::Statement values(db,
                          "SELECT variable, type, value FROM configuration_value WHERE configuration = ?1");
    values.Bind(1, summary.id);
    while (values.Step()) configuration.values.emplace(values.Text(0), ColumnValue(values, 1));
    return configuration;
}

std::filesystem::path Store::DefaultPath() {
    const auto under = [](const std::filesystem::path& data) { return data / "veltra-dd" / "store.sqlite"; };
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored: it would move with the working folder.
    if (data && *data && std::filesystem::path(data).is_absolute()) return under(data);
    const char* home = std::getenv("HOME");
    if (home && *home) return under(std::filesystem::path(home) / ".local" / "share");
    throw device_service::Refusal("no store given, and neither XDG_DATA_HOME nor HOME is set to find one");
}

Store::Store(const std::filesystem::path& path) {
    // The folder is made before the connection opens, because SQLite does not create missing
    // folders. A bare file name has an empty parent, so nothing is made.
    MakeFolder(path.parent_path());
    impl_ = std::make_unique<Impl>(path);
    impl_->Open();
}

Store::~Store() = default;
// A moved-from Store has no Impl, so it may only be destroyed or assigned to.
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;

const std::filesystem::path& Store::path() const { return impl_->path; }

std::int64_t Store::Save(const Configuration& configuration) {
    auto& db = impl_->db;
    const auto now = UtcNow();
    // A configuration without a time is stamped with the save time, and that time is used both for
    // the row and for the device's last_seen.
    const auto takenAt = configuration.takenAt.empty() ? now : configuration.takenAt;
    sql::Transaction save(db);
    const bool upload = configuration.origin == Origin::Upload;
    const auto device =
        impl_->NoteDevice(configuration.device, configuration.tag, upload ? now : takenAt, upload);
    sql::Statement insert(db, R"(
INSERT INTO configuration (device, name, tag, taken_at, description_manufacturer_id, description_device_type,
                           device_revision, description_revision, origin)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))");
    const auto& description = configuration.description;
    insert.Bind(1, device)
        .Bind(2, std::string_view(configuration.name))
        .Bind(3, std::string_view(configuration.tag))
        .Bind(4, std::string_view(takenAt))
        .Bind(5, std::int64_t{description.manufacturerId})
        .Bind(6, std::int64_t{description.deviceType})
        .Bind(7, std::int64_t{description.deviceRevision})
        .Bind(8, std::int64_t{description.descriptionRevision})
        .Bind(9, OriginWord(configuration.origin));
    insert.Run();
    // Read immediately after the insert, so it is this configuration's row id. It is the id that
    // Save returns and that the value rows reference.
    const auto id = db.LastInsertId();
    sql::Statement value(
        db, "INSERT INTO configuration_value (configuration, variable, type, value) VALUES (?1, ?2, ?3, ?4)");
    for (const auto& [variable, held] : configuration.values) {
        // Access codes are skipped, so a stored configuration never holds them. An export from it
        // will lack them too.
        if (device_service::IsSecret(variable)) continue;
        value.Reset();
        value.Bind(1, id).Bind(2, std::string_view(variable));
        // BindValue throws for an Object value, and the exception leaves Save before Commit.
        impl_->BindValue(value, 3, held);
        value.Run();
    }
    save.Commit();
    return id;
}

void Store::Seen(const DeviceKey& device, std::string_view tag) {
    sql::Transaction seen(impl_->db);
    // Passing update = true overwrites the stored tag and sets last_seen to now.
    impl_->NoteDevice(device, tag, UtcNow(), true);
    seen.Commit();
}

std::vector<ConfigurationSummary> Store::List(const std::optional<DeviceKey>& device) const {
    std::vector<ConfigurationSummary> list;
    std::optional<std::int64_t> row;
    if (device) {
        row = impl_->DeviceRow(*device);
        if (!row) return list;
    }
    sql::Statement query(impl_->db, std::string(kConfigurationColumns) +
                                        (row ? "WHERE c.device = ?1 ORDER BY c.id" : "ORDER BY c.id"));
    if (row) query.Bind(1, *row);
    while (query.Step()) list.push_back(SummaryAt(query));
    return list;
}

std::optional<Configuration> Store::Find(std::string_view idOrName) const {
    std::int64_t id = 0;
    const auto* end = idOrName.data() + idOrName.size();
    const auto parsed = std::from_chars(idOrName.data(), end, id);
    // Only a whole, unsigned decimal is taken as an id. For example, "42" finds id 42, while "-3",
    // "42 " and "" are searched as names. A configuration named "7" is therefore reachable only as
    // id 7.
    const bool byId =
        !idOrName.empty() && idOrName.front() != '-' && parsed.ec == std::errc() && parsed.ptr == end;
    sql::Statement query(impl_->db,
                         std::string(kConfigurationColumns) +
                             (byId ? "WHERE c.id = ?1" : "WHERE c.name = ?1 ORDER BY c.id DESC LIMIT 1"));
    if (byId)
        query.Bind(1, id);
    else
        query.Bind(1, idOrName);
    if (!query.Step()) return std::nullopt;
    return impl_->ReadConfiguration(query);
}

std::vector<DeviceSeen> Store::Devices() const {
    std::vector<DeviceSeen> devices;
    sql::Statement query(
        impl_->db, "SELECT manufacturer_id, device_type, device_id, tag, last_seen FROM device ORDER BY id");
    while (query.Step())
        devices.push_back({.key = KeyAt(query, 0), .tag = query.Text(3), .lastSeen = query.Text(4)});
    return devices;
}

namespace {

host::Variant Kept(const std::string& variable, const host::Variant& value) {
    // An Empty value stays Empty, so a missing before or after value of a secret is not shown as
    // if it had been set.
    if (!device_service::IsSecret(variable) || value.is(host::VarType::Empty)) return value;
    return host::Variant::Str(std::string(device_service::kSecretShown));
}

}  // namespace

std::int64_t Store::Begin(const AuditEntry& entry) {
    auto& db = impl_->db;
    sql::Transaction begin(db);
    const auto at = entry.at.empty() ? UtcNow() : entry.at;
    // An unseen device is added with an empty tag. For a device already known, update = false
    // leaves its tag and last_seen untouched.
    const auto device = impl_->NoteDevice(entry.device, "", at, false);
    const auto& write = entry.write;
    // after_type and after_value are left NULL, and answered takes its default 0. If Finish never
    // runs, the row reads back with an Empty after value and answered false.
    sql::Statement insert(db, R"(
INSERT INTO audit (at, device, variable, before_type, before_value, sent_type, sent_value, command, os_user,
                   front_end, how)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11))");
    insert.Bind(1, std::string_view(at)).Bind(2, device).Bind(3, std::string_view(write.variable));
    impl_->BindValue(insert, 4, Kept(write.variable, write.before));
    impl_->BindValue(insert, 6, Kept(write.variable, write.sent));
    insert.Bind(8, std::int64_t{write.command})
        .Bind(9, std::string_view(entry.user))
        .Bind(10, std::string_view(entry.frontEnd))
        .Bind(11, std::string_view(write.how));
    insert.Run();
    const auto id = db.LastInsertId();
    // The row is committed before Begin returns, so it is already on disk when the frame is sent.
    begin.Commit();
    return id;
}

void Store::Finish(std::int64_t id, const device_service::WriteRecord& outcome) {
    auto& db = impl_->db;
    sql::Transaction finish(db);
    sql::Statement update(db, R"(
UPDATE audit SET after_type = ?2, after_value = ?3, response_code = ?4, refused = ?5, answered = 1 WHERE id = ?1)");
    update.Bind(1, id);
    // BindValue fills ?2 and ?3 with the after value's type name and value.
    impl_->BindValue(update, 2, Kept(outcome.variable, outcome.after));
    if (outcome.responseCode)
        update.Bind(4, std::int64_t{*outcome.responseCode});
    else
        update.BindNull(4);
    update.Bind(5, std::int64_t{outcome.refused ? 1 : 0});
    // An id that matches no row updates nothing, and the statement still succeeds.
    update.Run();
    finish.Commit();
}

std::vector<AuditEntry> Store::History(const std::optional<DeviceKey>& device,
                                       const std::optional<std::string>& variable) const {
    std::vector<AuditEntry> history;
    std::optional<std::int64_t> row;
    if (device) {
        row = impl_->DeviceRow(*device);
        if (!row) return history;
    }
    // The filters asked for, each with its own parameter; values are bound, never written into the text.
    std::string text =
        "SELECT a.id, a.at, d.manufacturer_id, d.device_type, d.device_id, a.os_user, a.front_end, "
        "a.variable, "
        "a.before_type, a.before_value, a.sent_type, a.sent_value, a.after_type, a.after_value, a.command, "
        "a.response_code, a.refused, a.answered, a.how FROM audit a JOIN device d ON d.id = a.device WHERE 1";
    if (row) text += " AND a.device = ?1";
    if (variable) text += " AND a.variable = ?2";
    text += " ORDER BY a.id";
    sql::Statement query(impl_->db, text);
    if (row) query.Bind(1, *row);
    if (variable) query.Bind(2, std::string_view(*variable));
    while (query.Step()) {
        AuditEntry entry{.id = query.Int(0),
                         .at = query.Text(1),
                         .device = KeyAt(query, 2),
                         .user = query.Text(5),
                         .frontEnd = query.Text(6),
                         .answered = query.Int(17) != 0};
        auto& write = entry.write;
        write.variable = query.Text(7);
        // Columns 8 to 13 are three type/value pairs in the order before, sent, after, matching
        // ColumnValue's typeColumn and typeColumn + 1 layout.
        write.before = impl_->ColumnValue(query, 8);
        write.sent = impl_->ColumnValue(query, 10);
        write.after = impl_->ColumnValue(query, 12);
        write.command = static_cast<std::int32_t>(query.Int(14));
        // A NULL response_code leaves the optional empty, which is how Finish stores an outcome
        // without a response code.
        if (!query.IsNull(15)) write.responseCode = static_cast<std::uint8_t>(query.Int(15));
        write.refused = query.Int(16) != 0;
        write.how = query.Text(18);
        history.push_back(std::move(entry));
    }
    return history;
}

AuditTrail::AuditTrail(Store& store, DeviceKey device, std::string frontEnd)
    : store_(store), device_(device), frontEnd_(std::move(frontEnd)), user_(OsUser()) {}

std::int64_t AuditTrail::Sending(const device_service::WriteRecord& record) {
    // Each record is stamped with the current time. The returned audit id is the one the journal
    // hands back to Done.
    return store_.Begin(
        {.at = UtcNow(), .device = device_, .user = user_, .frontEnd = frontEnd_, .write = record});
}

void AuditTrail::Done(std::int64_t id, const device_service::WriteRecord& record) {
    store_.Finish(id, record);
}

}  // namespace veltra::store
