// The configuration store: one SQLite file of the devices seen, the
// configurations kept of them (snapshots of their values), and the audit
// trail of every write made to them.
//
//   store::Store store(store::Store::DefaultPath());
//   const auto id = store.Save(configuration);          // whole or not at all
//   store::AuditTrail trail(store, key, "connect");      // a device_service::WriteJournal
//   device.SetJournal(&trail);
//
// The file is opened in WAL mode with foreign keys on and a busy timeout, so
// two processes can save into it at once. Its schema carries a version: an
// older file is upgraded when opened, a newer one refused.
//
// Errors: a file that is not a store, a damaged one, or one of a newer
// version is bad input (device_service::Refusal, one line); a store that
// cannot be read or written (a read-only folder, a full disk) is a
// StoreError. Either way the file is as it was.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "device_service/journal.hpp"
#include "host/variant.hpp"

namespace veltra::store {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The schema this program writes; a file of a newer one is refused.
inline constexpr int kSchemaVersion = 2;

// A device as HART identifies it (command 0).
struct DeviceKey {
    std::uint16_t manufacturerId = 0;
    std::uint16_t deviceType = 0;
    std::uint32_t deviceId = 0;
    auto operator<=>(const DeviceKey&) const = default;
};

// The description a configuration was read with.
struct DescriptionId {
    std::uint16_t manufacturerId = 0;
    std::uint16_t deviceType = 0;
    std::uint8_t deviceRevision = 0;
    std::uint8_t descriptionRevision = 0;
    auto operator<=>(const DescriptionId&) const = default;
};
// This component's.
DescriptionId ThisDescription();

enum class Origin { Upload, Offline, Import };
std::string_view OriginWord(Origin origin);  // "upload", "offline", "import"
std::optional<Origin> OriginNamed(std::string_view word);

struct Configuration {
    std::int64_t id = 0;  // in the store; 0 when not stored
    std::string name;     // "" for an automatic snapshot
    DeviceKey device;
    std::string tag;      // the device's tag when it was taken
    std::string takenAt;  // UTC, "2026-12-14T18:30:05Z"
    DescriptionId description;
    Origin origin = Origin::Upload;
    // Every variable an upload read, its value as the device sent it.
    std::map<std::string, host::Variant> values;
};

struct ConfigurationSummary {
    std::int64_t id = 0;
    std::string name;
    DeviceKey device;
    std::string tag;
    std::string takenAt;
    Origin origin = Origin::Upload;
    std::size_t values = 0;
};

struct DeviceSeen {
    DeviceKey key;
    std::string tag;
    std::string lastSeen;  // UTC
};

struct AuditEntry {
    std::int64_t id = 0;
    std::string at;  // UTC, when the write was about to be sent
    DeviceKey device;
    std::string user;      // the OS user
    std::string frontEnd;  // "connect", "run", "session", "restore", "web"
    device_service::WriteRecord write;
    bool answered = false;  // Done was recorded; otherwise the outcome is not known
};

// Now, in UTC, as the store writes times.
std::string UtcNow();
// The user the process runs as; "" when the system does not say.
std::string OsUser();

// One Store is used by one thread at a time; each process opens its own.
class Store {
public:
    // $XDG_DATA_HOME/veltra-dd/store.sqlite, else ~/.local/share/veltra-dd/store.sqlite;
    // a Refusal when neither variable is set.
    static std::filesystem::path DefaultPath();

    // Opens the store, creating it (and its folder) when there is none, and
    // upgrading an older schema.
    explicit Store(const std::filesystem::path& path);
    ~Store();
    Store(Store&&) noexcept;
    Store& operator=(Store&&) noexcept;

    const std::filesystem::path& path() const;

    // Keeps the configuration, whole or not at all, and its id. An upload's
    // notes the device as seen now with its tag; any other origin adds the
    // device when the store has not seen it. Secrets (the access codes) are
    // not kept.
    std::int64_t Save(const Configuration& configuration);
    // Notes the device as seen now with its tag.
    void Seen(const DeviceKey& device, std::string_view tag);

    // Oldest first; one device's only when asked.
    std::vector<ConfigurationSummary> List(const std::optional<DeviceKey>& device = {}) const;
    // By id (all digits) or by name (the newest of that name); none when there is none.
    std::optional<Configuration> Find(std::string_view idOrName) const;
    std::vector<DeviceSeen> Devices() const;

    // The audit trail, a row each, written at once (its own transaction). A
    // secret's values are kept as the secret's mark ("****").
    std::int64_t Begin(const AuditEntry& entry);
    void Finish(std::int64_t id, const device_service::WriteRecord& outcome);
    // Oldest first; filtered by device and variable when asked.
    std::vector<AuditEntry> History(const std::optional<DeviceKey>& device = {},
                                    const std::optional<std::string>& variable = {}) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The journal a front end gives the device service: each write goes into the
// store's audit trail before its frame is sent, and its outcome once answered.
class AuditTrail final : public device_service::WriteJournal {
public:
    AuditTrail(Store& store, DeviceKey device, std::string frontEnd);
    std::int64_t Sending(const device_service::WriteRecord& record) override;
    void Done(std::int64_t id, const device_service::WriteRecord& record) override;

private:
    Store& store_;
    DeviceKey device_;
    std::string frontEnd_;
    std::string user_;
};

}  // namespace veltra::store
