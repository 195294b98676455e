/*
 * Opens the configuration store that --store names and turns devices, uploads and named
 * configurations into what the store keeps. FindConfiguration looks for a file on disk first and
 * only then in the store, and it refuses a stored configuration whose description differs from
 * this build's. UploadedConfiguration and DropSecretsAndTakeTag shape values before they are kept.
 * AuditOnWrite opens the store only at the first write and makes its trail for the device last
 * given to SetDevice. TrailKept wraps any journal so that the trail's own failures come out as
 * TrailProblem, saying whether the frame was sent.
 */
#include "store_option.hpp"

#include <CLI/CLI.hpp>
#include <stdexcept>
#include <utility>

#include "command_line.hpp"
#include "device_service/refusal.hpp"
#include "device_service/secrets.hpp"
#include "device_service/texts.hpp"
#include "store/exchange.hpp"

namespace veltra::ddhost {

// Binds straight to |path|, which stays empty unless --store is given; that empty value is what
// lets OpenStore pick the default path.
void AddStoreOption(CLI::App& command, std::optional<std::string>& path) {
    command.add_option("--store", path,
                       "the configuration store (default: $XDG_DATA_HOME/veltra-dd/store.sqlite)");
}

// A new Store on every call; a caller that needs one store across several calls has to hold it, as
// AuditOnWrite does in store_.
store::Store OpenStore(const std::optional<std::string>& path) {
    return store::Store(path ? std::filesystem::path(*path) : store::Store::DefaultPath());
}

store::DeviceKey KeyOf(const link::Identity& identity) {
    return {.manufacturerId = identity.manufacturerId,
            .deviceType = identity.deviceType,
            .deviceId = identity.deviceId};
}

// Only the device id goes into the text, as six hex digits; manufacturer and device type are left
// out.
std::string DeviceText(const store::DeviceKey& device) {
    return "device " + device_service::HexNumber(device.deviceId, 6);
}

// A regular file wins over a store entry of the same name, so a file in the working directory
// named like a stored id shadows that entry. The error_code overload keeps a path that cannot be
// inspected from throwing, and such a path is then looked up in the store.
NamedConfiguration FindConfiguration(const std::string& what, const std::optional<std::string>& path) {
    NamedConfiguration found;
    std::error_code error;
    if (std::filesystem::is_regular_file(what, error)) {
        // Only this branch sets |file|; a configuration found in the store leaves it empty.
        found.file = what;
        found.configuration = store::ReadFile(what);  // refuses another description's
        return found;
    }
    auto stored = OpenStore(path).Find(what);
    if (!stored) throw Refusal("no configuration " + Shown(what) + " in the store, and no such file");
    const auto ours = store::ThisDescription();
    const auto& theirs = stored->description;
    // Any difference in the description refuses. The message names the manufacturer and device
    // type when either of them differs, and otherwise names the two revisions, e.g. deviceRevision
    // 2 and descriptionRevision 3 read "another description revision (2.3)".
    if (theirs != ours) {
        const bool otherType =
            theirs.manufacturerId != ours.manufacturerId || theirs.deviceType != ours.deviceType;
        throw Refusal("configuration " + Shown(what) + " is of " +
                      (otherType
                           ? "another device type (manufacturer " +
                                 device_service::HexNumber(theirs.manufacturerId, 2) + ", device type " +
                                 device_service::HexNumber(theirs.deviceType, 2) + ")"
                           : "another description revision (" + std::to_string(theirs.deviceRevision) + "." +
                                 std::to_string(theirs.descriptionRevision) + ")"));
    }
    found.configuration = std::move(*stored);
    return found;
}

// The name is taken by value and moved in, and the time is the time of this call.
store::Configuration UploadedConfiguration(const link::Identity& identity,
                                           const device_service::UploadReport& upload, std::string name) {
    store::Configuration configuration{.name = std::move(name),
                                       .device = KeyOf(identity),
                                       .takenAt = store::UtcNow(),
                                       .description = store::ThisDescription(),
                                       .origin = store::Origin::Upload};
    // The report is const, so its values are copied here and only the copy loses its secrets.
    configuration.values = upload.values;
    DropSecretsAndTakeTag(configuration);
    return configuration;
}

// Secrets are erased before the tag is looked at, so a value that IsSecret can never become the
// tag. A "tag" value that is not a string leaves configuration.tag as it was and stays among the
// values.
void DropSecretsAndTakeTag(store::Configuration& configuration) {
    std::erase_if(configuration.values,
                  [](const auto& value) { return device_service::IsSecret(value.first); });
    if (const auto tag = configuration.values.find("tag");
        tag != configuration.values.end() && tag->second.is(host::VarType::Str)) {
        configuration.tag = tag->second.as<std::string>();
    }
}

AuditOnWrite::AuditOnWrite(std::optional<std::string> path, std::string frontEnd)
    : path_(std::move(path)), frontEnd_(std::move(frontEnd)) {}

// A new device drops the trail, so the next Sending makes a fresh one for that device; the open
// store is kept.
void AuditOnWrite::SetDevice(const store::DeviceKey& device) {
    device_ = device;
    trail_.reset();
}

// Calling it again does nothing once the store is open, so Sending can call it on every write.
void AuditOnWrite::Open() {
    if (!store_) store_.emplace(OpenStore(path_));
}

// The store and the trail are both made on the first write and kept afterwards. Any runtime_error
// from opening or recording is rethrown as a StoreError that names the variable.
std::int64_t AuditOnWrite::Sending(const device_service::WriteRecord& record) {
    try {
        Open();
        if (!trail_) trail_.emplace(*store_, device_, frontEnd_);
        return trail_->Sending(record);
    } catch (const std::runtime_error& error) {  // a Refusal or a StoreError
        throw store::StoreError("the audit trail cannot be kept, so " + record.variable +
                                " was not written: " + error.what());
    }
}

// Does nothing when there is no trail, for instance before any Sending or after SetDevice has
// reset it.
void AuditOnWrite::Done(std::int64_t id, const device_service::WriteRecord& record) {
    if (trail_) trail_->Done(id, record);
}

namespace {

// The message gives the reason first and ends with what became of the write, e.g. "...: <why>;
// nothing sent".
TrailProblem NotKept(std::string_view what, std::string_view why) {
    return TrailProblem(std::string("the audit trail cannot keep the write of this value: ") + std::string(why) +
                        "; " + std::string(what));
}

}  // namespace

// Only a Refusal or a StoreError becomes a TrailProblem; any other exception passes through
// unchanged.
std::int64_t TrailKept::Sending(const device_service::WriteRecord& record) {
    try {
        return trail_.Sending(record);
    } catch (const device_service::Refusal& problem) {
        throw NotKept("nothing sent", problem.what());
    } catch (const store::StoreError& problem) {
        throw NotKept("nothing sent", problem.what());
    }
}

// By the time of this call the write has reached the device, hence the different wording from
// Sending.
void TrailKept::Done(std::int64_t id, const device_service::WriteRecord& record) {
    try {
        trail_.Done(id, record);
    } catch (const device_service::Refusal& problem) {
        throw NotKept("written, but its outcome is not on record", problem.what());
    } catch (const store::StoreError& problem) {
        throw NotKept("written, but its outcome is not on record", problem.what());
    }
}

}  // namespace veltra::ddhost
