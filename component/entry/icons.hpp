// The component's two icons, kept as icon files and built into the library.
#pragma once

#include <cstdint>
#include <span>

namespace veltra::entry::icons {

// The maker's mark: 32 x 32 pixels, 24 bits per pixel.
std::span<const std::uint8_t> Manufacturer();
// The device picture: 48 x 48 pixels, 24 bits per pixel.
std::span<const std::uint8_t> Device();

}  // namespace veltra::entry::icons
