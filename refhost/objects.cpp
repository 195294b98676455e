/*
 * Out-of-line members of the reference host's objects: the type descriptor's keyed enumeration
 * entries, a variable's current value, the fixed-capacity method string and the platform's
 * standard collection. Each traced member opens its HostCall before it checks or changes anything,
 * so the call is begun even when a check then throws, and every getter passes its result through
 * call.Returns. Two local helpers keep keyed entries: Attach replaces an entry in place or appends
 * it, and SameKey compares collection keys with case folded.
 */
#include "refhost/objects.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "refhost/host.hpp"
#include "refhost/model.hpp"

namespace veltra::refhost {
namespace {

// Attaches an entry under its key: a new key goes last, a known key keeps its place.
template <class T>
void Attach(KeyedEntries<T>& entries, std::int32_t key, const host::Ptr<T>& entry) {
    // A linear search by key: the entries stay in the order they were attached, not sorted, so
    // they cannot be binary-searched.
    auto it = std::find_if(entries.begin(), entries.end(), [key](const auto& e) { return e.first == key; });
    if (it == entries.end()) {
        entries.emplace_back(key, entry);
    } else {
        // Replacing in place keeps the key's first position: attaching 3, then 5, then 3 again
        // leaves the order 3, 5, with the newer entry under 3.
        it->second = entry;
    }
}

// Keys of different length never match, since the four-iterator std::equal also compares lengths;
// each char is cast to unsigned char first because std::tolower is undefined for negative values
// other than EOF.
bool SameKey(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// ---- type descriptor ------------------------------------------------------------

bool VariableTypeState::touched() const {
    // True once any attribute has been set: a Setting or Slot counts when it holds a value, a map
    // or keyed list when it is non-empty. Setting a value equal to a default still counts.
    return kind || size || scalingFactor || displayFormat || editFormat || numericOption || !minValues.empty() ||
           !maxValues.empty() || maxEnumValue || maxBitMask || indexedArray || indexValues || !enumValues.empty() ||
           !bitEnumValues.empty();
}

void VariableType::EnumValue(std::int32_t value, const host::Ptr<host::IEnumValue>& entry) {
    auto call = HostCall::SetAt(*this, kName, "EnumValue", value, entry);
    // Traced before storing; attaching a key already present replaces its entry but keeps its
    // place (see Attach).
    Attach(state_.enumValues, value, entry);
}

host::Ptr<host::IEnumValue> VariableType::EnumValue(std::int32_t value) {
    auto call = HostCall::Query(*this, kName, "EnumValue", value);
    // The first entry under the key is returned; a key never attached gives a null pointer, not an
    // error.
    for (const auto& [key, entry] : state_.enumValues) {
        if (key == value) return call.Returns(entry);
    }
    return call.Returns(host::Ptr<host::IEnumValue>());
}

void VariableType::BitEnumValue(std::int32_t mask, const host::Ptr<host::IBitEnumValue>& entry) {
    auto call = HostCall::SetAt(*this, kName, "BitEnumValue", mask, entry);
    Attach(state_.bitEnumValues, mask, entry);
}

// ---- typed items with host-owned parts ---------------------------------------------

host::Variant DevVariable::Value() {
    auto call = HostCall::Get(*this, kName, "Value");
    const auto reference = binding_.value_or(nullptr);
    std::string fetched;
    // The host is asked only when one is registered and the binding holds a non-null reference; a
    // binding never set, or set to Nothing, gives EMPTY.
    return call.Returns(host_ && reference ? host_->Value(NameOf(reference, fetched)) : host::Variant::Empty());
}

// ---- method string ---------------------------------------------------------------------

void MethodString::Size(std::int32_t capacity) {
    auto call = HostCall::Set(*this, kName, "Size", capacity);
    // A negative capacity throws after the call is opened, and the buffer is left as it was.
    if (capacity < 0) {
        throw host::Error(host::hresult::kInvalidArg, "IMethodString.Size",
                          "A capacity cannot be negative: " + std::to_string(capacity));
    }
    // Resizing keeps the bytes that still fit and pads new ones with 0: a buffer holding "hello"
    // cut to 3 then reads "hel".
    state_.bytes.resize(static_cast<std::size_t>(capacity), 0);
}

void MethodString::Value(std::string_view text) {
    auto call = HostCall::Set(*this, kName, "Value", text);
    auto& bytes = state_.bytes;
    // The text is cut to the capacity: with capacity 4, "hello" stores "hell" with no 0 after it;
    // with capacity 8, "hi" stores h, i and six zeros.
    const std::size_t kept = std::min(text.size(), bytes.size());
    std::copy_n(text.begin(), kept, bytes.begin());
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(kept), bytes.end(), std::uint8_t{0});
}

std::uint8_t MethodString::Item(std::int32_t index) {
    auto call = HostCall::Query(*this, kName, "Item", index);
    // Unlike the 1-based lists, a byte index here is 0-based: a buffer of 8 accepts 0 to 7.
    if (index < 0 || static_cast<std::size_t>(index) >= state_.bytes.size()) {
        throw host::Error(hresult::kSubscriptOutOfRange, "IMethodString.Item",
                          "No byte " + std::to_string(index) + " in a buffer of " + std::to_string(state_.bytes.size()));
    }
    return call.Returns(state_.bytes[static_cast<std::size_t>(index)]);
}

std::string MethodString::text() const {
    // The text stops at the first 0, so a text with an embedded 0 reads back cut there; a full
    // buffer with no 0 reads back whole.
    auto end = std::find(state_.bytes.begin(), state_.bytes.end(), std::uint8_t{0});
    return std::string(state_.bytes.begin(), end);
}

// ---- standard collection ------------------------------------------------------------------

void StandardCollection::Add(const host::Variant& item, std::string_view key) {
    auto call = HostCall::Invoke(*this, kName, "Add", item, key);
    // An empty key means no key, so any number of items may be added without one. A duplicate
    // throws before anything is stored: after "Key", adding "KEY" fails.
    if (!key.empty()) {
        for (const auto& [known, value] : state_.entries) {
            if (SameKey(known, key)) {
                throw host::Error(hresult::kDuplicateKey, "ICollection.Add",
                                  "This key is already associated with an element of this collection");
            }
        }
    }
    state_.entries.emplace_back(key, item);
}

host::Variant StandardCollection::Item(const host::Variant& indexOrKey) {
    auto call = HostCall::Query(*this, kName, "Item", indexOrKey);
    const auto& entries = state_.entries;
    // A string is always looked up as a key, even if it spells a number; entries without a key are
    // skipped, so Item("") always throws.
    if (indexOrKey.is(host::VarType::Str)) {
        const auto& key = indexOrKey.as<std::string>();
        for (const auto& [known, value] : entries) {
            if (!known.empty() && SameKey(known, key)) return call.Returns(value);
        }
        throw host::Error(hresult::kInvalidCall, "ICollection.Item", "No element with the key \"" + key + "\"");
    }
    if (indexOrKey.isNumeric()) {
        const double position = indexOrKey.toDouble();
        // Only a whole number from 1 to the count selects: 2.0 among three entries gives the
        // second; 0, 2.5 or 4 throw, and NaN fails every comparison.
        if (position >= 1 && position <= static_cast<double>(entries.size()) && position == std::trunc(position)) {
            return call.Returns(entries[static_cast<std::size_t>(position) - 1].second);
        }
        throw host::Error(hresult::kSubscriptOutOfRange, "ICollection.Item", "Subscript out of range");
    }
    // Neither a string nor a number, for example an EMPTY or object variant.
    throw host::Error(hresult::kInvalidCall, "ICollection.Item", "An index is a number or a key");
}

}  // namespace veltra::refhost
