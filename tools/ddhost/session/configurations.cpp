/*
 * Serves a session that edits a stored configuration with no device, and saving from any session.
 * OpenConfiguration puts the configuration's values and device identity into the host and shows
 * what is being edited; Snapshot builds a configuration from the values read or loaded, with the
 * offline edits in pending_ laid over them; Save writes that snapshot to the configuration's file
 * or to the configuration store. NoDevice is the guard the device commands call first, and
 * OpenedStore opens the store only when it is first needed.
 */
#include <filesystem>

#include "common/device_codes.hpp"
#include "device_service/texts.hpp"
#include "store/exchange.hpp"
#include "tools/ddhost/session/terminal_session.hpp"
#include "tools/ddhost/store_option.hpp"

namespace veltra::ddhost {
namespace {

// `configuration 12 "before trim"`, or `configuration 12`.
std::string StoredName(const store::Configuration& configuration) {
    std::string text = "configuration " + std::to_string(configuration.id);
    if (!configuration.name.empty()) text += ' ' + Shown(configuration.name);
    return text;
}

}  // namespace
}  // namespace veltra::ddhost

namespace veltra::ddhost::terminal {

using namespace device_service;

void TerminalSession::OpenConfiguration() {
    const store::Configuration& configuration = configuration_->configuration;
    for (const auto& [name, value] : configuration.values) {
        // Every stored name must be a registered variable; a refusal names --config as the source.
        RequireRegistered(device_.host(), name, host::kKindVariable, "--config");
        device_.host().SetValue(name, value);
    }
    // No device guards a stored configuration: it is edited at service
    // access, whatever state of access it was taken in (which it keeps).
    device_.host().SetValue("HMISTATELOCKING", host::Variant::I2(codes::kService));
    // The identity comes from the configuration, so a later snapshot and the audit name the device
    // it was taken from.
    identity_.manufacturerId = configuration.device.manufacturerId;
    identity_.deviceType = configuration.device.deviceType;
    identity_.deviceId = configuration.device.deviceId;
    out_ << "offline, no device: " << Where() << " of " << DeviceText(configuration.device);
    if (!configuration.tag.empty()) out_ << " (" << ShownLine(configuration.tag) << ")";
    out_ << ", taken " << ShownLine(configuration.takenAt) << "; edits are kept until save\n";
    UpdateHeader();
    // Recomputed after the values are in, so arrays, collections and code tables reflect the
    // configuration.
    device_.Recompute();
}

bool TerminalSession::NoDevice(std::string_view what) {
    if (!configuration_) return false;
    out_ << what << ": no device in this session; it edits " << Where() << '\n';
    return true;
}

std::string TerminalSession::Where() const {
    // With a device the place is the channel's name; offline it is the file given, or else the
    // stored configuration's id and name.
    if (!configuration_) return ShownLine(channel_->Name());
    if (configuration_->file) return ShownLine(configuration_->file->string());
    return ShownLine(StoredName(configuration_->configuration));
}

store::Configuration TerminalSession::Snapshot(const std::string& name) {
    auto& host = device_.host();
    store::Configuration snapshot{.name = name,
                                  .device = KeyOf(identity_),
                                  .takenAt = store::UtcNow(),
                                  .description = store::ThisDescription(),
                                  .origin = store::Origin::Upload};
    if (configuration_) {
        // The configuration as it was read, but for what was edited here.
        snapshot.values = configuration_->configuration.values;
        snapshot.device = configuration_->configuration.device;
        snapshot.tag = configuration_->configuration.tag;
        snapshot.origin = store::Origin::Offline;
    } else {
        // Online, only variables read by an upload go in, each with the host's current value.
        if (uploaded_.empty()) throw Mistake{"save: nothing was read from the device yet (upload reads it)"};
        for (const auto& [variable, value] : uploaded_)
            snapshot.values.emplace(variable, host.StoredValue(variable));
        // Edits kept for download are not the device's.
        if (!pending_.empty()) snapshot.origin = store::Origin::Offline;
    }
    // insert_or_assign lets an edit kept for download replace the value read or loaded for the
    // same variable.
    for (const auto& variable : pending_)
        snapshot.values.insert_or_assign(variable, host.StoredValue(variable));
    DropSecretsAndTakeTag(snapshot);
    return snapshot;
}

bool TerminalSession::Save(const std::string& name) {
    std::string given = name;
    // With no name given, an offline save keeps the configuration's own name.
    if (given.empty() && configuration_) given = configuration_->configuration.name;
    store::Configuration snapshot = Snapshot(given);
    try {
        if (configuration_ && configuration_->file) {
            store::WriteFile(*configuration_->file, snapshot);
            out_ << "saved " << snapshot.values.size() << " values to " << Where() << '\n';
        } else {
            // The store gives the new configuration its id, kept in the snapshot so the message
            // can show it.
            snapshot.id = OpenedStore().Save(snapshot);
            out_ << "saved " << StoredName(snapshot) << " of " << DeviceText(snapshot.device) << ", "
                 << snapshot.values.size() << " values, in " << ShownLine(OpenedStore().path().string())
                 << '\n';
        }
    } catch (const Refusal& problem) {
        // A refused or failed save is printed, not thrown; saveFailed_ is left as it was and false
        // returned.
        out_ << "not saved: " << ShownLine(problem.what()) << '\n';
        return false;
    } catch (const store::StoreError& problem) {
        out_ << "not saved: " << ShownLine(problem.what()) << '\n';
        return false;
    }
    saveFailed_ = false;
    // Offline, what was saved becomes the configuration edited from now on and no edit is pending;
    // online, the edits stay pending for download.
    if (configuration_) {
        configuration_->configuration = std::move(snapshot);
        pending_.clear();
    }
    return true;
}

store::Store& TerminalSession::OpenedStore() {
    // Opened on first use and kept for the rest of the session.
    if (!store_) store_.emplace(OpenStore(options_.store));
    return *store_;
}

}  // namespace veltra::ddhost::terminal
