// --store PATH, on every subcommand that keeps configurations or writes to a
// device, and the store it names (the user's own when not given).
#pragma once

#include <optional>
#include <string>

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

}  // namespace veltra::ddhost
