// The variant types by the names the reference host's JSON view writes them
// ({"I2": 15}, {"R4": 9.8}, {"STR": "..."}): the store and the exchange file
// name a value's type with them, so there is one list of names.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "host/variant.hpp"

namespace veltra::store {

class VariantTypes {
public:
    VariantTypes();
    const std::string& Name(host::VarType type) const { return names_[static_cast<std::size_t>(type)]; }
    const std::string& NameOf(const host::Variant& value) const { return Name(value.type()); }
    // None for a name no type has.
    std::optional<host::VarType> Named(std::string_view name) const;

private:
    std::array<std::string, static_cast<std::size_t>(host::VarType::Object) + 1> names_;
};

}  // namespace veltra::store
