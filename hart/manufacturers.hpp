// The makers of HART devices by manufacturer id, as the published table
// (hart/manufacturers.tsv) names them; the build writes the table's source
// from that file.
//
//   hart::ManufacturerName(0x26)   // "Rosemount"
#pragma once

#include <cstdint>
#include <string_view>

namespace veltra::hart {

// The maker's name; empty for a code the table lacks.
std::string_view ManufacturerName(std::uint16_t code);

}  // namespace veltra::hart
