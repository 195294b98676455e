// The exchange file: one configuration as one JSON document, for another
// store, another person, or a replacement meter.
//
//   {"format": "veltra-dd configuration", "version": 1,
//    "name": "before trim", "takenAt": "2026-12-14T18:30:05Z", "origin": "upload",
//    "device": {"manufacturerId": 225, "deviceType": 58, "deviceId": 107187, "tag": "FT-1042"},
//    "description": {"manufacturerId": 225, "deviceType": 58, "deviceRevision": 4, "descriptionRevision": 1},
//    "values": {"CURROUTPASSIGN": {"type": "I2", "value": 1}, "tag": {"type": "STR", "value": "FT-1042"},
//    ...}}
//
// Types are the variant types the device's values travel in (I2, I4, UI1,
// R4, R8, STR, ...); a single-precision value is written in the fewest digits
// that read back as it. The access codes are not written. A file's origin
// is what it says (an import where it says none); `config import` keeps it as an import.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "store/store.hpp"

namespace veltra::store {

inline constexpr std::string_view kExchangeFormat = "veltra-dd configuration";
inline constexpr int kExchangeVersion = 1;

std::string ExportText(const Configuration& configuration);

// Reads an exchange document. A Refusal with one line saying why for text that
// is not JSON, another format or a newer version, a configuration of another
// description or device type, a variable the description does not have, the
// device's identity values missing or not its own, a value of the wrong type,
// and a value outside what the description allows it for the file's values.
Configuration ImportText(std::string_view text, std::string_view context);

// The same from and to a file; a Refusal for a file that cannot be read,
// a StoreError for one that cannot be written (written whole or not at all).
Configuration ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const Configuration& configuration);

}  // namespace veltra::store
