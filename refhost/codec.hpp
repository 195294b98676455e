// The host's half of a HART exchange: a command's computed description and the
// value store turned into the data field of a request, and the data field of a
// reply turned back into the values it assigns.
//
//   refhost::Codec codec(host, *model);
//   auto exchange = codec.Describe("write_tag_descriptor_date", std::nullopt);
//   auto request = codec.Frame(exchange.request);              // bytes after the byte count
//   auto values = codec.Decode(exchange.reply, replyBytes);    // throws FrameError, assigns nothing
//   codec.Assign(values);
//
// Widths follow the variables' types: integers of their size, most significant
// byte first; floats in HART single precision (IEEE 754, big-endian); packed
// ASCII, 4 characters in 3 bytes; dates as day, month, year - 1900; masked
// items next to each other share one byte. A reply's constants must match, and
// an INDEX item must carry the index the description was computed for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/comps.hpp"
#include "refhost/objects.hpp"

namespace veltra::refhost {

class Host;

// A data field, or a value for one, that the codec cannot carry; `offset` is
// the byte of the data field where it is found.
class FrameError : public std::runtime_error {
public:
    FrameError(std::size_t offset, const std::string& message);
    std::size_t offset() const { return offset_; }
    // The message without the offset.
    const std::string& message() const { return message_; }

private:
    std::size_t offset_;
    std::string message_;
};

// How a field's bytes carry its value.
enum class Encoding : std::uint8_t { Constant, Unsigned, Signed, Float, PackedAscii, Ascii, Date };

struct Field {
    std::size_t offset = 0;
    std::size_t width = 0;  // masked items sharing a byte each give that byte
    Encoding encoding = Encoding::Constant;
    std::uint8_t constant = 0;
    std::string variable;      // every encoding but Constant
    std::size_t characters = 0;  // texts: the variable's size in characters
    std::uint32_t mask = 0;
    bool info = false;
    bool index = false;
};

// One request or reply as the wire carries it.
struct Layout {
    std::vector<Field> fields;
    std::size_t size = 0;
};

// A variable's type as the codec needs it: kind code and size.
struct WireType {
    std::int32_t kind = 0;
    std::int32_t size = 0;
};

using TypeLookup = std::function<std::optional<WireType>(const std::string& variable)>;
using ValueLookup = std::function<host::Variant(const std::string& variable)>;

// The layout of a data-item list of this host. FrameError for an item without
// a reference, a variable without a type, or a type the wire cannot carry.
Layout LayoutOf(const host::Ptr<host::IDataItemList>& items, const TypeLookup& typeOf);

// The data field of `layout` from the current values. FrameError for a value
// its field cannot carry (no value, too large, a character outside the set).
std::vector<std::uint8_t> Encode(const Layout& layout, const ValueLookup& valueOf);

struct Assignment {
    std::string variable;
    host::Variant value;
};

// The values a reply's data field assigns, in wire order. FrameError for a
// field of the wrong length, a constant that differs, an index other than the
// current one, or bytes no variable of that type can hold.
std::vector<Assignment> Decode(const Layout& layout, std::span<const std::uint8_t> data, const ValueLookup& current);

// Lower-case hexadecimal, no blanks.
std::string Hex(std::span<const std::uint8_t> bytes);
// Pairs of hexadecimal digits, either case; Nothing for anything else.
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text);

// ---- one reference host's exchanges ------------------------------------------------------

// One transaction of a command as described for the host's current values.
struct Exchange {
    std::string command;
    std::int32_t number = 0;       // the HART command number
    std::int32_t transaction = 0;
    Layout request;
    Layout reply;
};

class Codec {
public:
    // The host must have every item registered with this data model.
    Codec(Host& host, host::IDDDataModel& model) : host_(host), model_(model) {}

    // The command's description for the current values, computed untraced on a
    // fresh command object: the component only ever adds transactions to the
    // list a command has. `command` is a registered command's name, or its
    // number in decimal. std::invalid_argument for no such command.
    host::Ptr<DevCommand> DescribeCommand(std::string_view command);

    // The layouts of one transaction; without a number, the command's only
    // one. std::invalid_argument for no such transaction (or none named where
    // there are several); FrameError for a layout the wire cannot carry.
    Exchange Describe(std::string_view command, std::optional<std::int32_t> transaction);

    // The data field from the host's current values.
    std::vector<std::uint8_t> Frame(const Layout& layout) const;
    // The values a reply assigns; nothing is assigned here.
    std::vector<Assignment> Decode(const Layout& layout, std::span<const std::uint8_t> data) const;
    void Assign(const std::vector<Assignment>& values);

    // A variable's kind and size from its type descriptor, computed with the
    // data model, untraced, when nothing computed it yet.
    std::optional<WireType> TypeOf(const std::string& variable);

private:
    host::Ptr<DevCommand> Compute(const std::string& name);

    Host& host_;
    host::IDDDataModel& model_;
};

}  // namespace veltra::refhost
