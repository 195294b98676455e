// --store PATH, on every subcommand that keeps configurations or writes to a
// device, and the store it names (the user's own when not given).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "device_service/journal.hpp"
#include "device_service/upload.hpp"
#include "link/master.hpp"
#include "store/store.hpp"

namespace CLI {
class App;
}

namespace veltra::ddhost {

void AddStoreOption(CLI::App& command, std::optional<std::string>& path);

// The store at |path|, else at store::Store::DefaultPath(). A Refusal or a
// store::StoreError (one line each) when it cannot be opened.
store::Store OpenStore(const std::optional<std::string>& path);

// The device's key in the store, from the identity command 0 gave.
store::DeviceKey KeyOf(const link::Identity& identity);

// "device 0x01A2B3": a device as people tell it from its sister meters.
std::string DeviceText(const store::DeviceKey& device);

// A configuration named on the command line, and the exchange file it was read
// from (none: it is in the store, under its id).
struct NamedConfiguration {
    store::Configuration configuration;
    std::optional<std::filesystem::path> file;
};
// A path to a file that exists names an exchange file; anything else an id or
// a name in the store. A Refusal when there is none, and for a configuration of
// another device type or description revision: its values would mean other
// things here.
NamedConfiguration FindConfiguration(const std::string& what, const std::optional<std::string>& path);

// What an upload read, as a configuration to keep: every value but the
// secrets (the access codes are not kept anywhere), the tag, the time now.
store::Configuration UploadedConfiguration(const link::Identity& identity,
                                           const device_service::UploadReport& upload, std::string name);

// The values as a configuration keeps them: without the secrets (the access
// codes are not kept anywhere), and the tag taken from among them.
void DropSecretsAndTakeTag(store::Configuration& configuration);

// The audit trail of the store at |path| (the user's own when none), opened
// at the first write: work that only reads never touches the store. A store
// that cannot be opened throws from Sending, so nothing is sent. The device
// service tells a secret's values (an access code) masked already.
class AuditOnWrite final : public device_service::WriteJournal {
public:
    AuditOnWrite(std::optional<std::string> path, std::string frontEnd);
    // The device written to from now on (after it was identified).
    void SetDevice(const store::DeviceKey& device);
    // The store opened now, so that one that cannot be opened is said before any work.
    void Open();

    std::int64_t Sending(const device_service::WriteRecord& record) override;
    void Done(std::int64_t id, const device_service::WriteRecord& record) override;

private:
    std::optional<std::string> path_;
    std::string frontEnd_;
    store::DeviceKey device_;
    std::optional<store::Store> store_;
    std::optional<store::AuditTrail> trail_;
};

// The audit trail could not keep a write: before its frame nothing was sent,
// after it the write was made and its outcome is not on record.
struct TrailProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An audit trail whose failures are told apart from the device's: what it
// throws (a store that cannot be opened or written) reaches the front end as
// a TrailProblem, so that a write it cannot keep is not sent.
class TrailKept final : public device_service::WriteJournal {
public:
    explicit TrailKept(device_service::WriteJournal& trail) : trail_(trail) {}
    std::int64_t Sending(const device_service::WriteRecord& record) override;
    void Done(std::int64_t id, const device_service::WriteRecord& record) override;

private:
    device_service::WriteJournal& trail_;
};

}  // namespace veltra::ddhost
