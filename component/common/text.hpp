// Texts are assembled from their pieces at compile time: a multilingual text
// stored as its language sections, a help text as its lines and line breaks, a
// name from the identity codes. The result is one constant, exactly the string
// the host receives; nothing is built at run time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veltra::text {

// A string of N characters held by value, usable as a constant and as a
// template argument.
template <std::size_t N>
struct Fixed {
    char chars[N + 1]{};

    constexpr Fixed() = default;
    constexpr Fixed(const char (&literal)[N + 1]) { std::copy_n(literal, N + 1, chars); }

    static constexpr std::size_t size() { return N; }
    constexpr std::string_view view() const { return {chars, N}; }
    constexpr operator std::string_view() const& { return view(); }
    // An implicit view of a temporary would dangle.
    operator std::string_view() const&& = delete;

    template <std::size_t M>
    constexpr bool operator==(const Fixed<M>& other) const { return view() == other.view(); }
};

template <std::size_t N>
Fixed(const char (&)[N]) -> Fixed<N - 1>;

template <std::size_t N, std::size_t M>
constexpr Fixed<N + M> operator+(const Fixed<N>& a, const Fixed<M>& b) {
    Fixed<N + M> joined;
    std::copy_n(a.chars, N, joined.chars);
    std::copy_n(b.chars, M, joined.chars + N);
    return joined;
}

template <std::size_t N, std::size_t M>
constexpr Fixed<N + M - 1> operator+(const Fixed<N>& a, const char (&b)[M]) {
    return a + Fixed<M - 1>(b);
}

template <std::size_t N, std::size_t M>
constexpr Fixed<N - 1 + M> operator+(const char (&a)[N], const Fixed<M>& b) {
    return Fixed<N - 1>(a) + b;
}

// Pieces joined in order: Join("Model", "|fr|Type d'instrument", "|de|Gerätetyp").
template <class First, class... Rest>
constexpr auto Join(const First& first, const Rest&... rest) {
    if constexpr (sizeof...(rest) == 0) {
        return Fixed(first);
    } else {
        return Fixed(first) + Join(rest...);
    }
}

// Whether two names are equal when ASCII letter case is ignored. Item names
// are unique in this sense: a host may file them in a case-blind index.
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
    constexpr auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [lower](char x, char y) { return lower(x) == lower(y); });
}

// The line break inside help texts.
inline constexpr Fixed kCrLf{"\r\n"};

// Two upper-case hexadecimal digits of a byte.
constexpr Fixed<2> HexByte(std::uint8_t value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    Fixed<2> hex;
    hex.chars[0] = digits[value >> 4];
    hex.chars[1] = digits[value & 0x0F];
    return hex;
}

// A text the component hands to the host keeps its storage for the whole run:
// a constant of static storage duration. This gives such a constant a name.
template <Fixed Value>
inline constexpr auto kConstant = Value;

template <Fixed Value>
constexpr std::string_view Constant() { return kConstant<Value>.view(); }

}  // namespace veltra::text
