#include "store_option.hpp"

#include <CLI/CLI.hpp>
#include <utility>

namespace veltra::ddhost {

void AddStoreOption(CLI::App& command, std::optional<std::string>& path) {
    command.add_option("--store", path,
                       "the configuration store (default: $XDG_DATA_HOME/veltra-dd/store.sqlite)");
}

store::Store OpenStore(const std::optional<std::string>& path) {
    return store::Store(path ? std::filesystem::path(*path) : store::Store::DefaultPath());
}

store::DeviceKey KeyOf(const link::Identity& identity) {
    return {.manufacturerId = identity.manufacturerId,
            .deviceType = identity.deviceType,
            .deviceId = identity.deviceId};
}

AuditOnWrite::AuditOnWrite(std::optional<std::string> path, std::string frontEnd)
    : path_(std::move(path)), frontEnd_(std::move(frontEnd)) {}

void AuditOnWrite::SetDevice(const store::DeviceKey& device) {
    device_ = device;
    trail_.reset();
}

std::int64_t AuditOnWrite::Sending(const device_service::WriteRecord& record) {
    if (!store_) store_.emplace(OpenStore(path_));
    if (!trail_) trail_.emplace(*store_, device_, frontEnd_);
    return trail_->Sending(record);
}

void AuditOnWrite::Done(std::int64_t id, const device_service::WriteRecord& record) {
    if (trail_) trail_->Done(id, record);
}

}  // namespace veltra::ddhost
