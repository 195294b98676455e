#include "refhost/profile.hpp"

#include <cstdint>

namespace veltra::refhost {
namespace {

// One variable's value in the profile. Enumerated and integer variables of one
// byte hold 16-bit integers, as the host's value store keeps them.
struct ProfileRow {
    std::string_view name;
    host::VarType type;
    double number = 0;      // I2, I4, UI1, R4, R8, BOOL (non-zero is True)
    std::string_view text = {};  // STR
};

using T = host::VarType;

constexpr ProfileRow kProfile[] = {
    // Access level and current output.
    {.name = "HMISTATELOCKING", .type = T::I2, .number = 0},   // locked
    {.name = "CURROUTPASSIGN", .type = T::I2, .number = 1},    // volume flow
    // Optional modules: all three fitted.
    {.name = "HWBLOCKTABLEENTRY2", .type = T::I2, .number = 68},  // pulse and frequency output
    {.name = "HWBLOCKTABLEENTRY3", .type = T::I2, .number = 72},  // status output
    {.name = "HWBLOCKTABLEENTRY4", .type = T::I2, .number = 76},  // status input
};

host::Variant ValueOf(const ProfileRow& row) {
    using enum host::VarType;
    switch (row.type) {
        case Empty: return host::Variant::Empty();
        case Null: return host::Variant::Null();
        case I2: return host::Variant::I2(static_cast<std::int16_t>(row.number));
        case I4: return host::Variant::I4(static_cast<std::int32_t>(row.number));
        case UI1: return host::Variant::UI1(static_cast<std::uint8_t>(row.number));
        case R4: return host::Variant::R4(static_cast<float>(row.number));
        case R8: return host::Variant::R8(row.number);
        case Bool: return host::Variant::Bool(row.number != 0);
        case Str: return host::Variant::Str(std::string(row.text));
        case Object: break;
    }
    return host::Variant::Empty();  // a profile holds no objects
}

}  // namespace

std::map<std::string, host::Variant, std::less<>> DeviceProfile() {
    std::map<std::string, host::Variant, std::less<>> values;
    for (const auto& row : kProfile) values.emplace(std::string(row.name), ValueOf(row));
    return values;
}

}  // namespace veltra::refhost
