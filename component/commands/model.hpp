// The command catalogue's row: a HART command as the host receives it, its
// transactions with their request and reply items in wire order, and its
// response codes. One engine (engine.cpp) walks a row and makes the host calls.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "commands/response_codes.hpp"

namespace veltra::commands {

// ---- data items -------------------------------------------------------------------

// A variable by name. A mask other than 0 names the bits of the one byte the
// variable shares with the masked items next to it.
struct Variable {
    std::string_view name;
    std::uint8_t mask = 0;
    bool info = false;   // carried for information only
    bool index = false;  // the index that selects the element another item names
};

// A byte of fixed value.
struct Constant {
    std::uint8_t value;
};

// The element of a parameter array at the current value of its index variable,
// resolved at every computation; when there is none, `nothingText` goes to the
// host's error list and the item has no reference.
struct ParameterElement {
    std::string_view array;
    std::string_view indexVariable;
    std::string_view nothingText;
};

// Member `member` of element `index` of an array of collections, resolved at
// every computation; a member that is missing or no variable is reported with
// one of the two texts and leaves the item without a reference.
struct ElementMember {
    std::string_view array;
    std::int16_t index;
    std::string_view member;
    std::string_view nothingText;
    std::string_view notVariableText;
};

using DataItemRow = std::variant<Variable, Constant, ParameterElement, ElementMember>;

constexpr DataItemRow Var(std::string_view name) { return Variable{.name = name}; }
constexpr DataItemRow Masked(std::string_view name, std::uint8_t mask) { return Variable{.name = name, .mask = mask}; }
constexpr DataItemRow Info(std::string_view name) { return Variable{.name = name, .info = true}; }
constexpr DataItemRow InfoIndex(std::string_view name) { return Variable{.name = name, .info = true, .index = true}; }
constexpr DataItemRow Byte(std::uint8_t value) { return Constant{value}; }

// The items of a request, in wire order.
template <class... Items>
consteval std::array<DataItemRow, sizeof...(Items)> Request(Items... items) {
    return {DataItemRow(items)...};
}

// The items of a reply, in wire order: the two status bytes, then `items`.
template <class... Items>
consteval std::array<DataItemRow, sizeof...(Items) + 2> Reply(Items... items) {
    return {Var("response_code"), Var("device_status"), DataItemRow(items)...};
}

// ---- transactions and commands -----------------------------------------------------------

struct TransactionRow {
    std::int32_t number = 0;
    std::span<const DataItemRow> request;
    std::span<const DataItemRow> reply;
};

enum class Operation : std::int32_t { Read = 0, Write = 1, Command = 2 };

struct CommandRow {
    std::string_view name;
    std::int32_t number;
    Operation operation;
    std::span<const TransactionRow> transactions;  // ascending number
    std::span<const ResponseCodeId> responseCodes;  // in the order added
};

}  // namespace veltra::commands
