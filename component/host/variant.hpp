// The host's variant: the value type of every untyped slot at the host boundary
// (current values of variables, limits, scaling factors, array indices).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>

// The host boundary is public even where the component hides its own symbols.
#pragma GCC visibility push(default)

namespace veltra::host {

class IObject;

enum class VarType : std::uint8_t { Empty, Null, I2, I4, UI1, R4, R8, Bool, Str, Object };

class Variant {
public:
    struct EmptyTag {
        bool operator==(const EmptyTag&) const = default;
    };
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    using Object = std::shared_ptr<IObject>;

    // Alternatives in the order of VarType, so index() is the type code.
    using Storage = std::variant<EmptyTag, NullTag, std::int16_t, std::int32_t, std::uint8_t, float,
                                 double, bool, std::string, Object>;

    Variant() = default;  // EMPTY

    static Variant Empty() { return Variant{}; }
    static Variant Null() { return Variant{Storage{NullTag{}}}; }
    static Variant I2(std::int16_t v) { return Variant{Storage{v}}; }
    static Variant I4(std::int32_t v) { return Variant{Storage{v}}; }
    static Variant UI1(std::uint8_t v) { return Variant{Storage{v}}; }
    static Variant R4(float v) { return Variant{Storage{v}}; }
    static Variant R8(double v) { return Variant{Storage{v}}; }
    static Variant Bool(bool v) { return Variant{Storage{v}}; }
    static Variant Str(std::string v) { return Variant{Storage{std::move(v)}}; }
    static Variant Obj(Object v) { return Variant{Storage{std::move(v)}}; }

    VarType type() const { return static_cast<VarType>(value_.index()); }
    bool is(VarType t) const { return type() == t; }

    template <class T>
    const T& as() const { return std::get<T>(value_); }
    const Storage& storage() const { return value_; }

    // True for the integer and floating subtypes (and Boolean, which the host
    // stores as an integer: True is -1).
    bool isNumeric() const;
    // The numeric value of a numeric subtype; EMPTY counts as 0.
    // Only meaningful where isNumeric() or EMPTY.
    double toDouble() const;

    bool operator==(const Variant&) const = default;

private:
    explicit Variant(Storage s) : value_(std::move(s)) {}
    Storage value_;
};

inline bool Variant::isNumeric() const {
    switch (type()) {
        case VarType::I2: case VarType::I4: case VarType::UI1:
        case VarType::R4: case VarType::R8: case VarType::Bool:
            return true;
        default:
            return false;
    }
}

inline double Variant::toDouble() const {
    switch (type()) {
        case VarType::I2: return as<std::int16_t>();
        case VarType::I4: return as<std::int32_t>();
        case VarType::UI1: return as<std::uint8_t>();
        case VarType::R4: return as<float>();
        case VarType::R8: return as<double>();
        case VarType::Bool: return as<bool>() ? -1.0 : 0.0;
        default: return 0.0;
    }
}

}  // namespace veltra::host

#pragma GCC visibility pop
