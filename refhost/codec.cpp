/*
 * Turns a command description held by the reference host into byte layouts, and converts variable
 * values to and from those bytes. LayoutOf walks a transaction's item list and gives each item an
 * offset, an encoding and a width, letting consecutive masked integer items of one width share
 * bytes. Encode and Decode then run field by field over that layout, and Decode also checks index
 * items against the value the host holds now. Codec ties this to the host: DescribeCommand finds a
 * command by name or number, Describe picks one transaction and lays out its request and reply,
 * and Frame, Decode and Assign read and write the host's variables.
 */
#include "refhost/codec.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "hart/packed_ascii.hpp"
#include "refhost/host.hpp"
#include "refhost/model.hpp"
#include "refhost/type_kinds.hpp"
#include "refhost/whole_number.hpp"

namespace veltra::refhost {
namespace {

// An item whose kind is absent or zero is a constant byte, taken from the item's own value.
constexpr std::int32_t kConstantItem = 0;
// The "not a number" a HART device sends.
constexpr std::uint32_t kHartNaN = 0x7FA00000u;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// ---- layouts ------------------------------------------------------------------------------

struct Carriage {
    // The encoding a variable's type travels in and the number of bytes it takes on the wire.
    Encoding encoding;
    std::size_t width;
};

// A negative size counts as zero, which sized refuses. A float always takes 4 bytes and a date 3,
// whatever size the type gives; integers take their size of 1 to 4 bytes, ASCII 1 to 255.
Carriage CarriageOf(const WireType& type, std::size_t offset, const std::string& variable) {
    const auto size = static_cast<std::size_t>(std::max(type.size, 0));
    auto sized = [&](Encoding encoding, std::size_t largest) {
        if (size < 1 || size > largest) {
            throw FrameError(offset, variable + " has size " + std::to_string(type.size) + ", which the wire cannot carry");
        }
        return Carriage{encoding, size};
    };
    switch (type.kind) {
        case kind::kFloat:
            return {Encoding::Float, 4};
        case kind::kInteger:
            return sized(Encoding::Signed, 4);
        case kind::kUnsigned:
        case kind::kEnumerated:
        case kind::kBitEnumerated:
        case kind::kIndex:
            return sized(Encoding::Unsigned, 4);
        case kind::kAscii:
            return sized(Encoding::Ascii, 255);
        case kind::kPackedAscii:
            if (size % 4 != 0) throw FrameError(offset, variable + ": packed ASCII of " + std::to_string(size) + " characters");
            // Packed ASCII puts four characters in three bytes: a size of 8 characters takes 6
            // bytes, and the largest size, 252 characters, takes 189.
            return {Encoding::PackedAscii, sized(Encoding::PackedAscii, 252).width * 3 / 4};
        case kind::kDate:
            return {Encoding::Date, 3};
        default:
            throw FrameError(offset, variable + " is of type kind " + std::to_string(type.kind) +
                                         ", which the wire cannot carry");
    }
}

// A masked item that follows masked items of the same width with masks it does
// not overlap shares their bytes.
bool SharesBytes(const Field& previous, std::uint32_t groupMask, const Field& next) {
    // groupMask is the union of all masks already sharing the previous field's bytes, so a new
    // mask is checked against each of them. Masks 0x0F and then 0xF0 on one-byte fields share a
    // byte; a third mask of 0x0C overlaps and starts a new byte.
    return previous.mask != 0 && next.mask != 0 && previous.width == next.width && (groupMask & next.mask) == 0;
}

// ---- integers -------------------------------------------------------------------------------

std::uint64_t ReadBigEndian(std::span<const std::uint8_t> bytes) {
    // Most significant byte first: bytes 12 34 give 0x1234. The callers pass fields of at most
    // four bytes, so the 64 bits never overflow.
    std::uint64_t value = 0;
    for (std::uint8_t byte : bytes) value = value << 8 | byte;
    return value;
}

// Fills from the last byte backwards, so the lowest byte of value lands at the end; bits beyond
// the span's width are dropped.
void WriteBigEndian(std::uint64_t value, std::span<std::uint8_t> bytes) {
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
        *it = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

std::string NumberText(double value) {
    char buffer[32];
    // With no format given, to_chars writes the shortest text that reads back as the same double.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// The whole number a value holds, for an integer field.
std::int64_t WholeValueOf(const host::Variant& value, const Field& field) {
    // An empty value gets its own note, so a variable never set is told apart from one holding
    // text.
    if (!value.isNumeric()) {
        throw FrameError(field.offset, field.variable + " holds no number" +
                                           (value.is(host::VarType::Empty) ? " (it has no value)" : ""));
    }
    const double number = value.toDouble();
    // Only finite values with no fraction, within 1e18, are taken; that bound keeps the cast to
    // int64 in range.
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 1e18) {
        throw FrameError(field.offset, field.variable + " holds " + NumberText(number) + ", no whole number");
    }
    return static_cast<std::int64_t>(number);
}

// ---- texts and dates ------------------------------------------------------------------------

bool Printable(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }

// Only trailing blanks and zero bytes are dropped; leading blanks stay.
std::string TrimmedText(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

const std::string& TextOf(const host::Variant& value, const Field& field) {
    if (!value.is(host::VarType::Str)) throw FrameError(field.offset, field.variable + " holds no text");
    const auto& text = value.as<std::string>();
    // A text longer than the field is refused rather than cut; the callers pad a shorter one.
    if (text.size() > field.characters) {
        throw FrameError(field.offset, field.variable + " holds " + std::to_string(text.size()) +
                                           " characters; its field carries " + std::to_string(field.characters));
    }
    return text;
}

// The Gregorian rule: 1900 is no leap year, but 2000 is.
bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool ValidDate(int day, int month, int year) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    // February has a 29th day only in a leap year, so day 29 of month 2 passes for 2000 and fails
    // for 1900.
    return day <= kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
}

// "dd.mm.yyyy", as the value store keeps a date.
std::optional<std::array<int, 3>> ParseDate(const std::string& text) {
    // The separators are checked first, so only positions 0–1, 3–4 and 6–9 are read as numbers.
    if (text.size() != 10 || text[2] != '.' || text[5] != '.') return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        auto [end, error] = std::from_chars(text.data() + at, text.data() + at + length, value);
        // The whole slice must be one number; a partial parse such as "1x" is refused.
        if (error != std::errc{} || end != text.data() + at + length) return std::nullopt;
        return value;
    };
    auto day = number(0, 2), month = number(3, 2), year = number(6, 4);
    if (!day || !month || !year || !ValidDate(*day, *month, *year)) return std::nullopt;
    return std::array<int, 3>{*day, *month, *year};
}

std::string DateText(int day, int month, int year) {
    char buffer[16];
    // Zero-padded to the form ParseDate reads: day 5 becomes "05".
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", day, month, year);
    return buffer;
}

// ---- one field each way -----------------------------------------------------------------------

void EncodeField(const Field& field, const host::Variant& value, std::span<std::uint8_t> out) {
    // out is this field's own slice of the frame, exactly width bytes long.
    switch (field.encoding) {
        case Encoding::Constant:
            out[0] = field.constant;
            return;
        case Encoding::Unsigned:
        case Encoding::Signed: {
            const std::int64_t number = WholeValueOf(value, field);
            // bits is the mask's bit count for a masked field, and the field's full width
            // otherwise.
            const unsigned bits = field.mask ? static_cast<unsigned>(std::popcount(field.mask)) : 8u * static_cast<unsigned>(field.width);
            // Only unmasked Signed fields take negatives: a one-byte Signed field takes -128..127,
            // an Unsigned one 0..255, and mask 0x30 takes 0..3.
            const bool isSigned = field.encoding == Encoding::Signed && field.mask == 0;
            const std::int64_t low = isSigned ? -(std::int64_t{1} << (bits - 1)) : 0;
            const std::int64_t high = isSigned ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
            if (number < low || number > high) {
                throw FrameError(field.offset, field.variable + " holds " + std::to_string(number) +
                                                   ", which does not fit " + std::to_string(bits) + " bits");
            }
            // A negative number keeps the low bytes of its two's complement: -1 in two bytes
            // becomes FF FF. For width 4 the shift is 32, well inside 64 bits.
            auto raw = static_cast<std::uint64_t>(number) & ((std::uint64_t{1} << (8 * field.width)) - 1);
            if (field.mask) {
                // The value moves up to the mask's lowest bit: 2 under mask 0x30 becomes 0x20.
                raw = (raw << std::countr_zero(field.mask)) & field.mask;
                // Fields sharing bytes have the same offset and width, so out already holds the
                // earlier items' bits, and OR keeps them; Encode starts from a zeroed buffer.
                raw |= ReadBigEndian(out);  // the bits of the items sharing the byte
            }
            WriteBigEndian(raw, out);
            return;
        }
        case Encoding::Float: {
            if (!value.isNumeric()) {
                throw FrameError(field.offset, field.variable + " holds no number" +
                                                   (value.is(host::VarType::Empty) ? " (it has no value)" : ""));
            }
            const double number = value.toDouble();
            // Infinities pass and keep their sign; only finite numbers beyond float's range are
            // refused, and the rest are rounded to single precision.
            if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) {
                throw FrameError(field.offset, field.variable + " holds " + NumberText(number) +
                                                   ", beyond single precision");
            }
            // Every NaN is sent as the single pattern kHartNaN, whatever payload the double had.
            const std::uint32_t bits = std::isnan(number) ? kHartNaN : std::bit_cast<std::uint32_t>(static_cast<float>(number));
            WriteBigEndian(bits, out);
            return;
        }
        case Encoding::PackedAscii: {
            std::string text = TextOf(value, field);
            // Padded with blanks to the full character count, so the packing always fills the
            // field's width.
            text.resize(field.characters, ' ');
            if (const auto i = hart::FirstNotPacked(text)) {
                // Character i lies at byte i*3/4 of the field: the fifth character (i = 4) is at
                // byte 3.
                throw FrameError(field.offset + *i * 3 / 4, field.variable + ": character " + std::to_string(*i + 1) +
                                                                " of " + Quoted(text) + " is not carried by packed ASCII");
            }
            hart::PackAscii(text, out);
            return;
        }
        case Encoding::Ascii: {
            std::string text = TextOf(value, field);
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (!Printable(static_cast<unsigned char>(text[i]))) {
                    throw FrameError(field.offset + i, field.variable + ": character " + std::to_string(i + 1) +
                                                           " of " + Quoted(text) + " is no printable ASCII character");
                }
            }
            // The printable check runs before padding; the blanks added are printable anyway.
            text.resize(field.characters, ' ');
            std::copy(text.begin(), text.end(), out.begin());
            return;
        }
        case Encoding::Date: {
            const auto date = value.is(host::VarType::Str) ? ParseDate(value.as<std::string>()) : std::nullopt;
            // Only years 1900 to 2155 fit the single year byte, which holds the year minus 1900.
            if (!date || (*date)[2] < 1900 || (*date)[2] > 1900 + 255) {
                throw FrameError(field.offset, field.variable + " holds no date from 01.01.1900 to 31.12.2155 (dd.mm.yyyy)");
            }
            out[0] = static_cast<std::uint8_t>((*date)[0]);
            out[1] = static_cast<std::uint8_t>((*date)[1]);
            out[2] = static_cast<std::uint8_t>((*date)[2] - 1900);
            return;
        }
    }
}

// The value a field carries; Nothing for a constant.
std::optional<host::Variant> DecodeField(const Field& field, std::span<const std::uint8_t> in) {
    switch (field.encoding) {
        case Encoding::Constant:
            // A constant byte is checked and not returned, so a reply with another value in that
            // place is refused.
            if (in[0] != field.constant) {
                throw FrameError(field.offset, "expected the constant " + std::to_string(field.constant) + ", got " +
                                                   std::to_string(in[0]));
            }
            return std::nullopt;
        case Encoding::Unsigned:
        case Encoding::Signed: {
            std::uint64_t raw = ReadBigEndian(in);
            // Masked items are read unsigned, whatever their encoding: mask 0x30 over the byte
            // 0x25 gives 2.
            if (field.mask) return WholeNumber(static_cast<std::int64_t>((raw & field.mask) >> std::countr_zero(field.mask)));
            if (field.encoding == Encoding::Signed) {
                const unsigned bits = 8u * static_cast<unsigned>(field.width);
                const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
                // Sign extension by flipping the top bit and subtracting it: one byte 0xFF gives
                // 0x7F - 0x80 = -1, and 0x7F gives 0xFF - 0x80 = 127.
                return WholeNumber(static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign));
            }
            return WholeNumber(static_cast<std::int64_t>(raw));
        }
        case Encoding::Float:
            // The four bytes are taken as they stand, so a NaN or an infinity reaches the host
            // unchanged.
            return host::Variant::R4(std::bit_cast<float>(static_cast<std::uint32_t>(ReadBigEndian(in))));
        case Encoding::PackedAscii:
            return host::Variant::Str(TrimmedText(hart::UnpackAscii(in)));
        case Encoding::Ascii: {
            // Blanks or zero bytes may pad the text; nothing else follows a zero byte.
            const auto end = std::find(in.begin(), in.end(), std::uint8_t{0});
            // Bytes before the first zero must be printable, and every byte from that zero on must
            // be zero, so "AB", zero, "C" is refused at C's offset.
            for (auto it = in.begin(); it != in.end(); ++it) {
                if (it < end ? !Printable(*it) : *it != 0) {
                    throw FrameError(field.offset + static_cast<std::size_t>(it - in.begin()),
                                     field.variable + ": byte " + std::to_string(*it) + " is no printable ASCII character");
                }
            }
            return host::Variant::Str(TrimmedText(std::string(in.begin(), end)));
        }
        case Encoding::Date: {
            // The year byte counts from 1900; the day and month are checked, so day 31 in month 2,
            // or a month of 0, is refused.
            const int day = in[0], month = in[1], year = 1900 + in[2];
            if (!ValidDate(day, month, year)) {
                throw FrameError(field.offset, field.variable + ": " + std::to_string(day) + "." + std::to_string(month) +
                                                   "." + std::to_string(year) + " is no date");
            }
            return host::Variant::Str(DateText(day, month, year));
        }
    }
    // Reached only for an encoding value outside the enumeration.
    return std::nullopt;
}

}  // namespace

// The offset goes into the what() text, and is also kept apart from the bare message.
FrameError::FrameError(std::size_t offset, const std::string& message)
    : std::runtime_error("offset " + std::to_string(offset) + ": " + message), offset_(offset), message_(message) {}

// Items are laid out in list order, each right after the previous field unless it shares that
// field's bytes; layout.size is always the end of the last field placed.
Layout LayoutOf(const host::Ptr<host::IDataItemList>& items, const TypeLookup& typeOf) {
    // Only item lists of this host are read; a null list or another implementation of the
    // interface fails the cast and is refused at offset 0.
    auto list = std::dynamic_pointer_cast<DataItemList>(items);
    if (!list) throw FrameError(0, "the description has no item list of this host");
    Layout layout;
    std::uint32_t groupMask = 0;
    for (const auto& entry : list->entries()) {
        auto item = std::dynamic_pointer_cast<DataItem>(entry);
        if (!item) throw FrameError(layout.size, "an item of another host");
        const auto& state = item->state();
        Field field;
        field.offset = layout.size;
        if (state.kind.value_or(kConstantItem) == kConstantItem) {
            field.encoding = Encoding::Constant;
            field.width = 1;
            // A constant's byte is its value cut to 8 bits; a missing value gives 0.
            field.constant = static_cast<std::uint8_t>(state.value.value_or(0));
        } else {
            const auto reference = state.reference.value_or(nullptr);
            if (!reference) throw FrameError(field.offset, "the item here names no variable (its reference was not resolved)");
            field.variable = NameOf(reference);
            const auto type = typeOf(field.variable);
            if (!type) throw FrameError(field.offset, field.variable + " has no type");
            const auto carriage = CarriageOf(*type, field.offset, field.variable);
            field.encoding = carriage.encoding;
            field.width = carriage.width;
            // characters keeps the type's declared size: for packed ASCII that is the count of
            // characters, while width counts bytes.
            field.characters = static_cast<std::size_t>(std::max(type->size, 0));
            field.mask = static_cast<std::uint32_t>(state.mask.value_or(0));
            field.info = state.info.value_or(false);
            field.index = state.index.value_or(false);
            if (field.mask != 0) {
                const bool integer = field.encoding == Encoding::Unsigned || field.encoding == Encoding::Signed;
                // Contiguity test: shifted down, a run of ones plus one shares no bit with it.
                // 0x38 becomes 0x7, and 0x7 & 0x8 = 0 passes; 0x28 becomes 0x5, and 0x5 & 0x6 ≠ 0
                // fails.
                const std::uint32_t bits = field.mask >> std::countr_zero(field.mask);
                const bool contiguous = (bits & (bits + 1)) == 0;
                // A mask must also stay inside the field's bytes: 0x100 on a one-byte field is
                // refused, while a four-byte field takes any 32-bit mask.
                if (!integer || !contiguous || (field.width < 4 && field.mask >> (8 * field.width) != 0)) {
                    throw FrameError(field.offset, field.variable + " cannot take the mask " + std::to_string(field.mask));
                }
            }
        }
        // A sharing field takes the previous field's offset and adds its mask to the group; any
        // other field starts a new group with its own mask, zero for an unmasked field, which
        // never shares.
        if (!layout.fields.empty() && SharesBytes(layout.fields.back(), groupMask, field)) {
            field.offset = layout.fields.back().offset;
            groupMask |= field.mask;
        } else {
            groupMask = field.mask;
        }
        layout.size = field.offset + field.width;
        layout.fields.push_back(std::move(field));
    }
    return layout;
}

std::vector<std::uint8_t> Encode(const Layout& layout, const ValueLookup& valueOf) {
    // Zeroed first, so masked fields can OR into their bytes; a constant gets an empty value, and
    // valueOf is not asked for it.
    std::vector<std::uint8_t> data(layout.size, 0);
    for (const auto& field : layout.fields) {
        const host::Variant value = field.encoding == Encoding::Constant ? host::Variant() : valueOf(field.variable);
        EncodeField(field, value, std::span(data).subspan(field.offset, field.width));
    }
    return data;
}

std::vector<Assignment> Decode(const Layout& layout, std::span<const std::uint8_t> data, const ValueLookup& current) {
    // The length must match exactly; the offset reported is where the data stopped, or where the
    // surplus begins.
    if (data.size() < layout.size) {
        throw FrameError(data.size(), "the data ends after " + std::to_string(data.size()) + " bytes; " +
                                          std::to_string(layout.size) + " are expected");
    }
    if (data.size() > layout.size) {
        throw FrameError(layout.size, std::to_string(data.size() - layout.size) + " bytes more than the " +
                                          std::to_string(layout.size) + " expected");
    }
    std::vector<Assignment> values;
    for (const auto& field : layout.fields) {
        auto value = DecodeField(field, data.subspan(field.offset, field.width));
        // Constants give no value and assign nothing.
        if (!value) continue;
        // The description named the element at the index it was computed for;
        // a reply for another index carries another variable's value.
        if (field.index) {
            const host::Variant expected = current(field.variable);
            // Compared as doubles, so a held 3.0 matches a wire index of 3; a current value that
            // is not a number always fails.
            if (!expected.isNumeric() || expected.toDouble() != value->toDouble()) {
                throw FrameError(field.offset, "the reply is for index " + NumberText(value->toDouble()) + "; " +
                                                   field.variable + " holds " +
                                                   (expected.isNumeric() ? NumberText(expected.toDouble()) : "no number"));
            }
        }
        values.push_back({field.variable, std::move(*value)});
    }
    return values;
}

// Lower-case, two digits per byte, high nibble first: 0xA5 gives "a5".
std::string Hex(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// An odd length, or any pair that is not two hex digits, gives nothing; an empty text gives an
// empty vector.
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto [end, error] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, bytes[i], 16);
        if (error != std::errc{} || end != text.data() + 2 * i + 2) return std::nullopt;
    }
    return bytes;
}

// ---- the reference host's side ------------------------------------------------------------------

host::Ptr<DevCommand> Codec::Compute(const std::string& name) {
    // Each call builds a new command object that refers to name, and lets the model compute its
    // attributes while host tracing is off.
    return host_.Untraced([&] {
        auto command = std::make_shared<DevCommand>();
        auto reference = std::make_shared<ItemReference>();
        reference->Init(name, host::kKindCommand);
        command->Reference(reference);
        host::Ptr<host::IDevCommand> obj = command;
        std::string nameArgument = name;
        model_.ComputeCmdAttrs(host_.Kernel(), host_.ComponentModel(), nameArgument, obj);
        return command;
    });
}

// Text that parses whole as a number selects by command number, and any other text selects by
// name. By name, only the matching command is computed; by number, each command is computed in
// list order until one's number matches.
host::Ptr<DevCommand> Codec::DescribeCommand(std::string_view command) {
    std::int32_t number = -1;
    auto [end, error] = std::from_chars(command.data(), command.data() + command.size(), number);
    const bool byNumber = error == std::errc{} && end == command.data() + command.size();
    for (const auto& reference : host_.commandList().entries()) {
        const std::string name = NameOf(reference);
        if (!byNumber) {
            if (name == command) return Compute(name);
            continue;
        }
        auto described = Compute(name);
        if (described->state().number == number) return described;
    }
    // Names are quoted in the message; numbers are not.
    throw std::invalid_argument("no command " + (byNumber ? std::string(command) : Quoted(command)));
}

Exchange Codec::Describe(std::string_view command, std::optional<std::int32_t> transaction) {
    auto described = DescribeCommand(command);
    const auto& state = described->state();
    Exchange exchange;
    exchange.command = NameOf(described->binding().value_or(nullptr));
    exchange.number = state.number.value_or(0);
    auto list = std::dynamic_pointer_cast<TransactionList>(state.transactions.value_or(nullptr));
    std::vector<host::Ptr<Transaction>> transactions;
    if (list) {
        for (const auto& entry : list->entries()) {
            if (auto own = std::dynamic_pointer_cast<Transaction>(entry)) transactions.push_back(own);
        }
    }
    auto numbers = [&] {
        std::string text;
        // Lists the transaction numbers, comma-separated, for the messages; a missing number shows
        // as 0.
        for (const auto& t : transactions) text += (text.empty() ? "" : ", ") + std::to_string(t->state().number.value_or(0));
        return text;
    };
    host::Ptr<Transaction> chosen;
    // With no transaction named, the command must have exactly one. With a number named, the last
    // transaction carrying it is chosen, since the loop does not stop at a match.
    if (!transaction) {
        if (transactions.size() != 1) {
            throw std::invalid_argument("command " + std::to_string(exchange.number) + " has the transactions " +
                                        numbers() + "; name one");
        }
        chosen = transactions.front();
    } else {
        for (const auto& t : transactions) {
            if (t->state().number == *transaction) chosen = t;
        }
        if (!chosen) {
            throw std::invalid_argument("command " + std::to_string(exchange.number) + " has no transaction " +
                                        std::to_string(*transaction) + " (it has " + numbers() + ")");
        }
    }
    exchange.transaction = chosen->state().number.value_or(0);
    // TypeOf may have the model compute a type, so the lambda calls the non-const member.
    auto typeOf = [this](const std::string& variable) { return TypeOf(variable); };
    exchange.request = LayoutOf(chosen->state().request.value_or(nullptr), typeOf);
    exchange.reply = LayoutOf(chosen->state().reply.value_or(nullptr), typeOf);
    return exchange;
}

std::vector<std::uint8_t> Codec::Frame(const Layout& layout) const {
    return Encode(layout, [this](const std::string& variable) { return host_.Value(variable); });
}

std::vector<Assignment> Codec::Decode(const Layout& layout, std::span<const std::uint8_t> data) const {
    return refhost::Decode(layout, data, [this](const std::string& variable) { return host_.Value(variable); });
}

void Codec::Assign(const std::vector<Assignment>& values) {
    // Values are set in order, so a variable listed twice ends with the later value.
    for (const auto& [variable, value] : values) host_.SetValue(variable, value);
}

// A variable not found gives nothing. Its type is computed by the model only when no kind is there
// yet, and is then read again; a type still without a kind gives nothing, and a missing size gives
// 0, which CarriageOf refuses for sized kinds.
std::optional<WireType> Codec::TypeOf(const std::string& variable) {
    auto object = host_.Find<DevVariable>(variable, host::kKindVariable);
    if (!object) return std::nullopt;
    auto typeState = [&]() -> const VariableTypeState* {
        auto type = std::dynamic_pointer_cast<VariableType>(object->state().type.value_or(nullptr));
        return type && type->state().kind ? &type->state() : nullptr;
    };
    if (!typeState()) {
        host_.Untraced([&] {
            host::Ptr<host::IDevVariable> obj = object;
            std::string name = variable;
            model_.ComputeVarType(host_.Kernel(), host_.ComponentModel(), name, obj);
        });
    }
    const auto* state = typeState();
    if (!state) return std::nullopt;
    return WireType{*state->kind, state->size.value_or(0)};
}

}  // namespace veltra::refhost
