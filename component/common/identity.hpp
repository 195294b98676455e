// Who this component describes, and every name formed from the device's two
// identity codes.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/text.hpp"

namespace veltra {

// The device's HART manufacturer identification code and device type code.
inline constexpr std::uint8_t DEVICE_MANUFACTURER_CODE = 0xE1;
inline constexpr std::uint8_t DEVICE_TYPE_CODE = 0x3A;

namespace identity {

// The device revision this description is for, and the description's own revision.
inline constexpr std::uint8_t kDeviceRevision = 4;
inline constexpr std::uint8_t kDescriptionRevision = 1;

inline constexpr auto kMM = text::HexByte(DEVICE_MANUFACTURER_CODE);
inline constexpr auto kTT = text::HexByte(DEVICE_TYPE_CODE);

// "ZEMOKLV_HE13A0401": type library, programmatic identifiers, error source.
inline constexpr auto kLibraryName =
    text::Join("ZEMOKLV_H", kMM, kTT, text::HexByte(kDeviceRevision), text::HexByte(kDescriptionRevision));
// "ZEMOKLV_HE13A0401.dll": the component file.
inline constexpr auto kServerName = kLibraryName + ".dll";
// The device definitions' source path in reference error texts; each separator
// is two backslash characters.
inline constexpr auto kDeviceSourcePath = text::Join(kMM, "\\\\", kTT, "\\\\0401\\\\kv", kTT, "0401.ddl");
inline constexpr auto kUniversalSourcePath = text::Fixed{"00\\\\02\\\\0501\\\\UNIV5.DDL"};

inline constexpr std::string_view kDeviceName = "Veltra / 50 / V1.06.0x";
inline constexpr std::string_view kDeviceDescription = "Flow (Electromagnetic)";
inline constexpr std::string_view kManufacturerName = "Kalvion";
inline constexpr std::string_view kLocalVersion = " 1.4.188.39";  // the leading blank belongs to it
inline constexpr std::string_view kHelpFileName = "";

}  // namespace identity
}  // namespace veltra
