#include "store/variant_types.hpp"

#include "refhost/json_view.hpp"

namespace veltra::store {

VariantTypes::VariantTypes() {
    using host::Variant;
    // One value of each type, in the order of VarType; the view gives its name.
    const std::array<Variant, std::tuple_size_v<decltype(names_)>> samples = {
        Variant::Empty(), Variant::Null(), Variant::I2(0),       Variant::I4(0),   Variant::UI1(0),
        Variant::R4(0),   Variant::R8(0),  Variant::Bool(false), Variant::Str(""), Variant::Obj(nullptr)};
    for (std::size_t i = 0; i < samples.size(); ++i)
        names_[i] = refhost::VariantJson(samples[i]).begin().key();
}

std::optional<host::VarType> VariantTypes::Named(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return static_cast<host::VarType>(i);
    }
    return std::nullopt;
}

}  // namespace veltra::store
