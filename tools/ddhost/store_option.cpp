#include "store_option.hpp"

#include <CLI/CLI.hpp>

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

}  // namespace veltra::ddhost
