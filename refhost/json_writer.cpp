/*
 * Writes JSON text straight into a caller's string, laid out as nlohmann's dump(2) would lay it
 * out, without building a tree. Each value first goes through BeforeValue for its comma, line feed
 * and indent. It is then written into space that Room hands out and ended with Commit, and Settle
 * cuts the string back to the text once a top-level value is complete. Open arrays and objects sit
 * in a fixed stack of Levels. Each object remembers its last key, to check the next one against
 * it, and the span of merged members still to be put in. After SendInParts, MakeRoom sends the
 * text so far to the sink and Restart rewinds to the start, first copying aside any key whose text
 * is about to be overwritten.
 */
#include "refhost/json_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltra::refhost {

// ---- the writer ----------------------------------------------------------------------

namespace {

// The length of the UTF-8 character at `at` as RFC 3629 has it (no overlong
// forms, no surrogates, nothing above U+10FFFF); 0 where none starts.
std::size_t Utf8Length(const unsigned char* at, const unsigned char* end) {
    const unsigned char lead = *at;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    // For example, "é" arrives as C3 A9: the lead byte gives 2, and A9 lies in 80..BF, so the
    // length is 2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The check of the remaining length comes first, so a character cut off at the end of the text
    // is never read past |end|.
    if (static_cast<std::size_t>(end - at) < length || at[1] < low || at[1] > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((at[k] & 0xC0) != 0x80) return 0;
    }
    return length;
}

// What a byte needs inside quotes: 0 nothing, 1 an escape, 2 a check that it
// starts a whole UTF-8 character.
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
    std::array<std::uint8_t, 256> classes{};
    for (std::size_t c = 0; c < 0x20; ++c) classes[c] = 1;
    classes['"'] = 1;
    classes['\\'] = 1;
    for (std::size_t c = 0x80; c < 0x100; ++c) classes[c] = 2;
    return classes;
}();

// Whether any of eight bytes is one kByteClass does not pass as it is: a
// control character, '"', '\\', or a byte of a multi-byte character.
constexpr bool AnyToLookAt(std::uint64_t bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    // A byte that is zero makes the subtraction borrow into its high bit while ~v keeps that bit.
    // A borrow can also flag a byte above a true hit, but only then, so the answer to "any" is
    // still right.
    auto anyZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    // Bytes below 0x20 show up the same way as zero bytes did, after subtracting 0x20 from every
    // lane; bytes with the high bit set are caught by bytes & kHighs.
    const std::uint64_t below20 = (bytes - kOnes * 0x20) & ~bytes & kHighs;
    return ((bytes & kHighs) | below20 | anyZero(bytes ^ (kOnes * '"')) | anyZero(bytes ^ (kOnes * '\\'))) != 0;
}
static_assert(!AnyToLookAt(0x2020202020202020u) && AnyToLookAt(0x2020202020202022u) &&
              AnyToLookAt(0x5c20202020202020u) && AnyToLookAt(0x2020201f20202020u) &&
              AnyToLookAt(0x20202020c3202020u) && !AnyToLookAt(0x7e7d5d5b21237f20u));

// a < b as texts compare (bytes unsigned), inline: keys mostly differ early.
bool Before(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < common; ++k) {
        if (a[k] != b[k]) return static_cast<unsigned char>(a[k]) < static_cast<unsigned char>(b[k]);
    }
    return a.size() < b.size();
}

}  // namespace

void JsonWriter::Grow(std::size_t size) {
    constexpr std::size_t kLeast = 256;
    // The new size doubles the string, never falls below 256, and always fits the request. For
    // example, with used_ 100, size 50 and a string of 120, the result is max(150, 240, 256) =
    // 256.
    std::size_t grown = std::max({used_ + size, out_.size() * 2, kLeast});
    // Within what the caller reserved, before the string reallocates.
    if (grown > out_.capacity() && used_ + size <= out_.capacity()) grown = out_.capacity();
    out_.resize(grown);
}

void JsonWriter::MakeRoom(std::size_t size) {
    // Only text already written is sent; with nothing used there is nothing to free, so the string
    // grows instead.
    if (sink_ && used_ != 0) {
        sink_->write(out_.data(), static_cast<std::streamsize>(used_));
        // Restart sets used_ to 0, and at depth 0 Settle also empties the string, so Grow still
        // runs in that case.
        Restart();
        if (out_.size() >= size) return;
    }
    Grow(size);
}

void JsonWriter::SendInParts(std::ostream& sink, std::size_t part) {
    sink_ = &sink;
    out_.reserve(used_ + part);
}

void JsonWriter::Append(std::string_view text) {
    char* const at = Room(text.size());
    std::memcpy(at, text.data(), text.size());
    Commit(at + text.size());
}

// A text as dump() writes it: in quotes, '"', '\\' and control characters
// escaped, UTF-8 beyond ASCII as it is. Text that is not UTF-8 is left to
// nlohmann, which throws as dump() does.
void JsonWriter::Quoted(std::string_view text) {
    constexpr std::string_view kHex = "0123456789abcdef";
    constexpr std::size_t kChunk = sizeof(std::uint64_t);
    // For example, "a\nb" becomes "a\\nb" with its quotes: six bytes, well under the 3 * 6 + 2
    // reserved.
    char* p = Room(text.size() * 6 + 2 + kChunk);  // every byte as \u00XX at the most
    *p++ = '"';
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    while (at != end) {
        if (static_cast<std::size_t>(end - at) >= kChunk) {
            std::uint64_t bytes;
            std::memcpy(&bytes, at, kChunk);
            // Eight plain bytes are copied in one step; any chunk holding something to look at
            // falls back to the byte-by-byte path for its first byte only.
            if (!AnyToLookAt(bytes)) {
                std::memcpy(p, at, kChunk);
                p += kChunk;
                at += kChunk;
                continue;
            }
        }
        const unsigned char c = *at;
        const std::uint8_t byteClass = kByteClass[c];
        if (byteClass == 0) {
            *p++ = static_cast<char>(c);
            ++at;
            continue;
        }
        if (byteClass == 2) {
            const std::size_t length = Utf8Length(at, end);
            // Nothing since Room was committed, so the dump's text is appended from the same place
            // and overwrites the partial output, opening quote included.
            if (length == 0) return Append(nlohmann::json(text).dump());
            std::memcpy(p, at, length);
            p += length;
            at += length;
            continue;
        }
        *p++ = '\\';
        switch (c) {
            case '"': *p++ = '"'; break;
            case '\\': *p++ = '\\'; break;
            case '\b': *p++ = 'b'; break;
            case '\f': *p++ = 'f'; break;
            case '\n': *p++ = 'n'; break;
            case '\r': *p++ = 'r'; break;
            case '\t': *p++ = 't'; break;
            default:
                p = std::copy_n("u00", 3, p);
                *p++ = kHex[c >> 4];
                *p++ = kHex[c & 0xF];
        }
        ++at;
    }
    *p++ = '"';
    Commit(p);
}

// A line feed and the indent of the current depth; the caller made room for
// LineRoom() bytes.
char* JsonWriter::NewLine(char* at) const {
    const std::size_t indent = (base_ + depth_) * 2;
    *at++ = '\n';
    // Spaces are copied eight at a time and may run up to seven bytes past the indent. LineRoom's
    // extra bytes cover that overrun, and the next write overwrites it.
    for (std::size_t k = 0; k < indent; k += 8) std::memcpy(at + k, "        ", 8);
    return at + indent;
}

void JsonWriter::BeforeValue() {
    if (depth_ == 0) {
        // At the top level no separator is written; the position is taken from the string itself,
        // so text the caller appended directly is kept.
        used_ = out_.size();  // the caller may have added to the text between values
        return;
    }
    Level& level = levels_[depth_ - 1];
    if (level.object) return;  // its key came first
    char* p = Room(LineRoom());
    if (!level.empty) *p++ = ',';
    level.empty = false;
    Commit(NewLine(p));
}

std::string_view JsonWriter::LastKey(std::size_t level) const {
    const Level& at = levels_[level];
    // An offset into |out| is only good until the text is rewritten from the start or the key was
    // escaped, so such keys are read from the copy instead.
    if (at.keyKept) return keptKeys_[level];
    return {out_.data() + at.keyAt, at.keySize};
}

void JsonWriter::WriteKey(std::string_view key) {
    if (depth_ == 0 || !levels_[depth_ - 1].object) throw std::logic_error("a JSON key outside an object");
    Level& level = levels_[depth_ - 1];
    const bool first = level.empty;
    if (!first) {
        // Keys must rise strictly, so a repeated key throws just as one out of order does: "a"
        // then "a" fails, "a" then "b" passes.
        if (const std::string_view last = LastKey(depth_ - 1); !Before(last, key)) {
            throw std::logic_error("JSON key \"" + std::string(key) + "\" after \"" + std::string(last) + "\"");
        }
    }
    level.empty = false;
    // The common case in one step: [,] newline, indent, "key": .
    char* p = Room(LineRoom() + key.size() + 4);
    if (!first) *p++ = ',';
    p = NewLine(p);
    *p++ = '"';
    char* const text = p;
    for (const char c : key) {
        // On the first byte that needs escaping, or DEL, everything after the comma and indent is
        // dropped, and the key is written again by Quoted. Its raw text then no longer stands in
        // the output, so it is copied to keptKeys_.
        if (kByteClass[static_cast<unsigned char>(c)] != 0 || c == 0x7F) {
            // Printable ASCII without '"' or '\\' only is written as it is.
            Commit(text - 1);
            Quoted(key);
            Append(": ");
            level.keyKept = true;
            keptKeys_[depth_ - 1] = key;
            return;
        }
        *p++ = c;
    }
    level.keyKept = false;
    // An offset, not a pointer, because later Room calls may reallocate the string.
    level.keyAt = static_cast<std::size_t>(text - out_.data());
    level.keySize = key.size();
    p = std::copy_n("\": ", 3, p);
    Commit(p);
}

void JsonWriter::Null() {
    BeforeValue();
    Append("null");
    Settle();
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    Append(value ? std::string_view("true") : std::string_view("false"));
    Settle();
}

void JsonWriter::Integer(std::int64_t value) {
    BeforeValue();
    constexpr std::size_t kDigits = 24;
    char* const at = Room(kDigits);
    // 24 bytes hold any std::int64_t; the longest, the minimum, takes 20 characters with its sign.
    Commit(std::to_chars(at, at + kDigits, value).ptr);
    Settle();
}

void JsonWriter::Number(double value) {
    BeforeValue();
    Append(nlohmann::json(value).dump());  // its shortest form, "null" for NaN and infinities
    Settle();
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    Quoted(text);
    Settle();
}

void JsonWriter::Value(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::object:
            BeginObject();
            // nlohmann's default object keeps its keys sorted, so they arrive in the ascending
            // order that WriteKey demands.
            for (const auto& [key, member] : value.items()) {
                Key(key);
                Value(member);
            }
            EndObject();
            break;
        case nlohmann::json::value_t::array:
            BeginArray();
            for (const auto& element : value) Value(element);
            EndArray();
            break;
        case nlohmann::json::value_t::string: String(value.get_ref<const std::string&>()); break;
        case nlohmann::json::value_t::boolean: Bool(value.get<bool>()); break;
        case nlohmann::json::value_t::number_integer: Integer(value.get<std::int64_t>()); break;
        // Unsigned numbers get their own conversion, since Integer takes only signed 64-bit values
        // and larger ones would not fit it.
        case nlohmann::json::value_t::number_unsigned: {
            BeforeValue();
            constexpr std::size_t kDigits = 24;
            char* const at = Room(kDigits);
            Commit(std::to_chars(at, at + kDigits, value.get<std::uint64_t>()).ptr);
            Settle();
            break;
        }
        default:
            // Floating-point numbers and null take nlohmann's own text.
            BeforeValue();
            Append(value.dump());
            Settle();
    }
}

void JsonWriter::BeginArray() {
    BeforeValue();
    // Nesting is limited to kMaxDepth open levels; one more throws rather than writing past
    // levels_.
    if (depth_ == levels_.size()) throw std::logic_error("JSON nested too deep");
    Append("[");
    levels_[depth_++] = Level{false, true, false, 0, 0, {}};
}

void JsonWriter::EndArray() {
    const bool empty = levels_[--depth_].empty;
    char* p = Room(LineRoom());
    // The depth is already reduced, so the bracket lines up with the parent: [1] comes out as "[\n
    // 1\n]", while an empty array stays "[]".
    if (!empty) p = NewLine(p);
    *p++ = ']';
    Commit(p);
    Settle();
}

void JsonWriter::BeginObject(std::span<const JsonMember> merged) {
    BeforeValue();
    if (depth_ == levels_.size()) throw std::logic_error("JSON nested too deep");
    Append("{");
    levels_[depth_++] = Level{true, true, false, 0, 0, merged};
}

// The merged members whose keys come before |key|, or all that are left.
void JsonWriter::WriteMerged(const std::string_view* key) {
    auto& merged = levels_[depth_ - 1].merged;
    // The span is consumed from its front, so the merged members must already be in ascending key
    // order. Each is written just before the first own key that sorts after it.
    while (!merged.empty() && (!key || Before(merged.front().key, *key))) {
        const JsonMember member = merged.front();
        merged = merged.subspan(1);
        WriteKey(member.key);
        // The callback writes only the member's value; its key has just been placed with the order
        // check.
        member.write(*this, member.context);
    }
}

void JsonWriter::Key(std::string_view key) {
    if (depth_ != 0 && !levels_[depth_ - 1].merged.empty()) WriteMerged(&key);
    WriteKey(key);
}

void JsonWriter::Restart() {
    for (std::size_t level = 0; level < depth_; ++level) {
        Level& at = levels_[level];
        if (!at.object || at.empty || at.keyKept) continue;
        // Keys still referenced by offset would be overwritten once writing starts again at offset
        // 0, so their text is copied aside first.
        keptKeys_[level].assign(out_.data() + at.keyAt, at.keySize);
        at.keyKept = true;
    }
    used_ = 0;
    Settle();
}

void JsonWriter::EndObject() {
    // Merged members that sort after every own key, or all of them in an object with no own keys,
    // go out before the closing brace.
    if (!levels_[depth_ - 1].merged.empty()) WriteMerged(nullptr);
    const bool empty = levels_[--depth_].empty;
    char* p = Room(LineRoom());
    if (!empty) p = NewLine(p);
    *p++ = '}';
    Commit(p);
    Settle();
}

}  // namespace veltra::refhost
