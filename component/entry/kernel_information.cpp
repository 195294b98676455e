/*
 * Answers the host's questions about the component from constants: identity strings, the two
 * built-in icons, a fixed table of standard menus, and the module folder, which is looked up at
 * run time.
 */
#include "entry/kernel_information.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "common/identity.hpp"
#include "entry/icons.hpp"
#include "entry/module_path.hpp"

namespace veltra::entry {
namespace {

// The menus at the host's standard places 1 to 12. Places 7 to 10 have none
// (an allocated empty name); every other place gets a null name.
constexpr std::array<std::string_view, 12> kStandardMenus = {
    "UploadMenuDTM",          // 1
    "menu_Print_Offline",     // 2
    "menu_Print_Online",      // 3
    "menuObserveTrend",       // 4
    "menuObserveTrend",       // 5
    "__ZEMO__status_display",  // 6
    "", "", "", "",           // 7 to 10
    "menu_Simulation",        // 11
    "__ZEMO__connection_menu",  // 12
};

}  // namespace

host::NullableString KernelInformation::StdMenuEntry(std::int32_t MenuId) {
    // MenuId counts from 1, so 6 reads index 5, "__ZEMO__status_display", and 8 reads index 7, an
    // empty but present name; 0, negatives and 13 up give null.
    if (MenuId < 1 || MenuId > static_cast<std::int32_t>(kStandardMenus.size())) return std::nullopt;
    return std::string(kStandardMenus[static_cast<std::size_t>(MenuId - 1)]);
}

// ModuleFolder asks the system again at every call and throws host::Error when the component's own
// file is not found.
std::string KernelInformation::ServerPath() { return ModuleFolder(); }

std::string KernelInformation::ServerName() { return std::string(identity::kServerName.view()); }

std::string KernelInformation::ManufacturerName() { return std::string(identity::kManufacturerName); }

host::Ptr<host::IPicture> KernelInformation::ManufacturerIcon() {
    return host::LoadIconPicture(icons::Manufacturer());
}

std::string KernelInformation::GetLocalVersion() { return std::string(identity::kLocalVersion); }

// No index has an extension menu, matching GetExtMenuDescription.
host::NullableString KernelInformation::ExtMenuEntry(std::int32_t) { return std::nullopt; }

std::string KernelInformation::ExternalHelpFile() {
    // Without a help file name the result is empty rather than a bare folder path.
    if (identity::kHelpFileName.empty()) return {};
    // ServerPath runs again here, so the folder is looked up anew each time.
    return ServerPath() + "\\" + std::string(identity::kHelpFileName);
}

std::string KernelInformation::DeviceName() { return std::string(identity::kDeviceName); }

host::Ptr<host::IPicture> KernelInformation::DeviceIcon() {
    return host::LoadIconPicture(icons::Device());
}

std::string KernelInformation::DeviceDescription() { return std::string(identity::kDeviceDescription); }

// The device has no extension menus: the caller's arguments stay as they are.
void KernelInformation::GetExtMenuDescription(std::int32_t, std::int32_t&, host::NullableString&,
                                              host::NullableString&) {}

}  // namespace veltra::entry
