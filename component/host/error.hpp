// A failed host call, or a failure the component raises itself. It carries what
// an automation error carries: number, source, description. The component never
// catches it; it reaches the caller of the operation.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

// The host boundary is public even where the component hides its own symbols.
#pragma GCC visibility push(default)

namespace veltra::host {

class Error : public std::exception {
public:
    Error(std::int32_t number, std::string source, std::string description)
        : number_(number), source_(std::move(source)), description_(std::move(description)) {}

    std::int32_t number() const noexcept { return number_; }
    const std::string& source() const noexcept { return source_; }
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::int32_t number_;
    std::string source_;
    std::string description_;
};

// Result codes the component raises itself, as signed 32-bit numbers.
namespace hresult {
inline constexpr std::int32_t kInvalidArg = static_cast<std::int32_t>(0x80070057u);
// An object reference that is Nothing was used.
inline constexpr std::int32_t kObjectNotSet = static_cast<std::int32_t>(0x800A005Bu);
inline constexpr std::int32_t kNoInterface = static_cast<std::int32_t>(0x80004002u);
// An object does not offer the interface the caller needs.
inline constexpr std::int32_t kTypeMismatch = static_cast<std::int32_t>(0x800A000Du);
}  // namespace hresult

}  // namespace veltra::host

#pragma GCC visibility pop
