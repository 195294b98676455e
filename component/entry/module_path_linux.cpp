#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "common/identity.hpp"
#include "entry/module_path.hpp"
#include "host/error.hpp"

namespace veltra::entry {
namespace {

// The kernel's map of this process names the file behind every mapped range;
// the range that holds this very function is the component's file. Read with
// the standard library alone; paths with blanks come through unchanged.
std::string ModuleFile() {
    const auto here = reinterpret_cast<std::uintptr_t>(&ModuleFile);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // start-end perms offset dev inode   path
        std::istringstream fields(line);
        std::string range, perms, offset, device;
        unsigned long long inode = 0;
        if (!(fields >> range >> perms >> offset >> device >> inode)) continue;
        const auto dash = range.find('-');
        if (dash == std::string::npos) continue;
        const auto start = std::stoull(range.substr(0, dash), nullptr, 16);
        const auto end = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (here < start || here >= end) continue;
        std::string path;
        std::getline(fields >> std::ws, path);
        return path;
    }
    return {};
}

}  // namespace

std::string ModuleFolder() {
    const std::string file = ModuleFile();
    const auto slash = file.rfind('/');
    if (file.empty() || file.front() != '/' || slash == std::string::npos) {
        throw host::Error(static_cast<std::int32_t>(0x80004005u),
                          std::string(identity::kLibraryName.view()),
                          "the component's own file cannot be found");
    }
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

}  // namespace veltra::entry
