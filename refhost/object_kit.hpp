// What every reference-host object is made of: the common base, the way an
// attribute is held (never set, or the value last set), the trace name of each
// host interface, the one engine that traces and stores a simple member, and
// the host's list shapes.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/comps.hpp"
#include "host/error.hpp"
#include "host/method_services.hpp"
#include "host/types.hpp"
#include "refhost/recorder.hpp"

namespace veltra::refhost {

// Every object of the reference host. Objects are always made with
// std::make_shared, so a member can number its own object in the trace.
class HostObject : public virtual host::IObject, public std::enable_shared_from_this<HostObject> {};

// An attribute as the host holds it: never set (nullopt) or the value last set.
template <class T>
using Setting = std::optional<T>;
// An object attribute: never set (nullopt), set to Nothing (null), or an object.
template <class T>
using Slot = std::optional<host::Ptr<T>>;
// Flags by code, as last set, in ascending order of code; empty until the
// first one is set. The codes hosts use (classes, qualifiers, handling, output
// flags) are below 64: those are two bit masks inside the object; any other
// code goes into a sorted list beside them.
class Flags {
public:
    using key_type = std::int32_t;
    using mapped_type = bool;
    using value_type = std::pair<std::int32_t, bool>;

    // Entries by value, in ascending order of code: the negative codes of the
    // list, the bits, then the rest of the list.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Flags::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;
        struct pointer {
            value_type entry;
            const value_type* operator->() const { return &entry; }
        };

        const_iterator() = default;
        value_type operator*() const {
            return OnList() ? flags_->others_[other_] : value_type{bit_, ((flags_->on_ >> bit_) & 1U) != 0};
        }
        pointer operator->() const { return {**this}; }
        const_iterator& operator++() {
            if (OnList()) {
                ++other_;
            } else {
                bit_ = NextBit(flags_->known_, bit_ + 1);
            }
            return *this;
        }
        const_iterator operator++(int) {
            auto before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return other_ == other.other_ && bit_ == other.bit_; }

    private:
        friend class Flags;
        const_iterator(const Flags* flags, std::size_t other, std::int32_t bit) : flags_(flags), other_(other), bit_(bit) {}
        bool OnList() const {
            const auto& others = flags_->others_;
            return other_ < others.size() && (others[other_].first < 0 || bit_ == kBits);
        }

        const Flags* flags_ = nullptr;
        std::size_t other_ = 0;  // the next entry of the list
        std::int32_t bit_ = 0;   // the next bit set, kBits for none
    };

    const_iterator begin() const { return {this, 0, NextBit(known_, 0)}; }
    const_iterator end() const { return {this, others_.size(), kBits}; }
    bool empty() const { return known_ == 0 && others_.empty(); }
    std::size_t size() const { return static_cast<std::size_t>(std::popcount(known_)) + others_.size(); }

    const_iterator find(std::int32_t code) const {
        if (IsBit(code)) return (known_ >> code) & 1U ? const_iterator{this, Negatives(), code} : end();
        const auto at = LowerBound(code);
        if (at == others_.end() || at->first != code) return end();
        return {this, static_cast<std::size_t>(at - others_.begin()), code < 0 ? NextBit(known_, 0) : kBits};
    }
    void insert_or_assign(std::int32_t code, bool value) {
        if (IsBit(code)) {
            const std::uint64_t bit = std::uint64_t{1} << code;
            known_ |= bit;
            on_ = value ? on_ | bit : on_ & ~bit;
            return;
        }
        const auto at = LowerBound(code);
        if (at != others_.end() && at->first == code) {
            others_[static_cast<std::size_t>(at - others_.begin())].second = value;
        } else {
            others_.insert(at, {code, value});
        }
    }

    bool operator==(const Flags& other) const {
        return known_ == other.known_ && (on_ & known_) == (other.on_ & other.known_) && others_ == other.others_;
    }

private:
    static constexpr std::int32_t kBits = 64;
    static constexpr bool IsBit(std::int32_t code) { return code >= 0 && code < kBits; }
    // The lowest bit set of |mask| from |from| on; kBits for none.
    static std::int32_t NextBit(std::uint64_t mask, std::int32_t from) {
        if (from >= kBits) return kBits;
        const std::uint64_t rest = mask >> from;
        return rest == 0 ? kBits : from + std::countr_zero(rest);
    }
    std::size_t Negatives() const { return static_cast<std::size_t>(LowerBound(0) - others_.begin()); }
    std::vector<value_type>::const_iterator LowerBound(std::int32_t code) const {
        return std::lower_bound(others_.begin(), others_.end(), code,
                                [](const value_type& entry, std::int32_t wanted) { return entry.first < wanted; });
    }

    std::uint64_t known_ = 0;           // codes set, by bit
    std::uint64_t on_ = 0;              // their values
    std::vector<value_type> others_;    // codes below 0 or from 64 on, ascending
};

// Result codes the host raises itself.
namespace hresult {
inline constexpr std::int32_t kNotImplemented = static_cast<std::int32_t>(0x80004001u);
inline constexpr std::int32_t kClassNotRegistered = static_cast<std::int32_t>(0x80040154u);
inline constexpr std::int32_t kBadIndex = static_cast<std::int32_t>(0x8002000Bu);
inline constexpr std::int32_t kInvalidPicture = static_cast<std::int32_t>(0x800A01E1u);
inline constexpr std::int32_t kInvalidCall = static_cast<std::int32_t>(0x800A0005u);
inline constexpr std::int32_t kSubscriptOutOfRange = static_cast<std::int32_t>(0x800A0009u);
inline constexpr std::int32_t kDuplicateKey = static_cast<std::int32_t>(0x800A01C9u);
}  // namespace hresult

// ---- trace names ---------------------------------------------------------------
// Every interface is traced under its own name, as the rows of host/classes.def
// write it: a row "Class, IA, IB" names IA "IA" and IB "IB".

namespace trace_names {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The k-th name of a row's interface list, spelt out as "IA, IB".
constexpr std::string_view NthName(std::string_view names, std::size_t k) {
    for (; k > 0; --k) names.remove_prefix(names.find(',') + 1);
    names = names.substr(0, names.find(','));
    while (!names.empty() && IsBlank(names.front())) names.remove_prefix(1);
    while (!names.empty() && IsBlank(names.back())) names.remove_suffix(1);
    return names;
}
static_assert(NthName("IA", 0) == "IA" && NthName("IA , IB", 0) == "IA" && NthName("IA, IB", 1) == "IB");

// The name of I in one row, or "" when the row does not offer I.
template <class I, class... Offered>
constexpr std::string_view NameIn(std::string_view names) {
    std::string_view found;
    std::size_t k = 0;
    ((found = std::is_same_v<I, Offered> ? NthName(names, k) : found, ++k), ...);
    return found;
}

template <class I>
constexpr std::string_view Of() {
    using namespace host;
    std::string_view name;
    int rows = 0;
#define HOST_CLASS(Class, ...)                                                   \
    if (auto found = NameIn<I, __VA_ARGS__>(#__VA_ARGS__); !found.empty()) { \
        name = found;                                                            \
        ++rows;                                                                  \
    }
#include "host/classes.def"
    if (rows > 1) throw "an interface belongs to one class only";
    return name;
}

}  // namespace trace_names

// "" for an interface no class offers.
template <class I>
inline constexpr std::string_view kInterfaceName = trace_names::Of<I>();

// ---- the object base -------------------------------------------------------------

struct NoState {};

// A host object of one interface, with what was set on it.
template <class I, class State = NoState>
class Object : public I, public HostObject {
public:
    using Interface = I;
    static constexpr std::string_view kName = kInterfaceName<I>;
    static_assert(!kName.empty(), "every host interface has a trace name");

    // An object of a created class says so: the component views it without a cast.
    void* View(host::ClassId id) noexcept override { return host::ViewOf<I>(*this, id); }

    const State& state() const { return state_; }
    // Host-side access: changes made here are not traced.
    State& state() { return state_; }

protected:
    State state_;
};

// The reference host's own object behind an interface, when it is exactly of
// class Concrete (the class the host makes for that interface); null when it is
// not, or is another host's. Its exact type decides: a dynamic_cast would walk
// the interfaces' virtual bases, and the JSON view and the kernel ask this for
// every object they read.
template <class Concrete, class I>
Concrete* OwnOf(I* object) noexcept {
    static_assert(std::is_base_of_v<I, Concrete>);
    if constexpr (std::is_same_v<I, host::IObject>) {
        // The common base is virtual: the object views itself through its interface first.
        using Interface = typename Concrete::Interface;
        if constexpr (host::CreatedInterface<Interface>) {
            return object ? OwnOf<Concrete>(static_cast<Interface*>(object->View(host::kClassIdOf<Interface>)))
                          : nullptr;
        } else {
            return dynamic_cast<Concrete*>(object);
        }
    } else {
        if (object == nullptr || typeid(*object) != typeid(Concrete)) return nullptr;
        return static_cast<Concrete*>(object);
    }
}

template <class Concrete, class I>
host::Ptr<Concrete> OwnOf(const host::Ptr<I>& object) noexcept {
    auto* own = OwnOf<Concrete>(object.get());
    return own ? host::Ptr<Concrete>(object, own) : nullptr;
}

// ---- the member engine --------------------------------------------------------------
// A member is traced under the interface of the object it is called on; these do
// the trace and the storing for the many members that only store or read.

// A property set: "#s I.M = v".
template <class Self, class Field, class V>
void Store(const Self& self, std::string_view member, Field& field, const V& value) {
    auto call = HostCall::Set(self, Self::kName, member, value);
    field = value;
}

// An indexed property set: "#s I.M(i) = v".
template <class Self, class Map, class K, class V>
void StoreAt(const Self& self, std::string_view member, Map& field, const K& key, const V& value) {
    auto call = HostCall::SetAt(self, Self::kName, member, key, value);
    field.insert_or_assign(key, value);
}

// A property get: "#s I.M -> r".
template <class Self, class R>
R Fetch(const Self& self, std::string_view member, R value) {
    auto call = HostCall::Get(self, Self::kName, member);
    return call.Returns(std::move(value));
}

// ---- lists ---------------------------------------------------------------------

// A list whose Add takes two positions: (0, 0) appends, (k, 0) inserts before
// the k-th entry, (0, k) after it; so (1, 0) inserts at the head.
template <class I, class Element>
class PositionalList : public Object<I> {
public:
    using Entry = Element;

    void Add(const Element& entry, std::int32_t before, std::int32_t after) override {
        auto call = HostCall::Invoke(*this, this->kName, "Add", entry, before, after);
        entries_.insert(entries_.begin() + Position(before, after), entry);
    }

    const std::vector<Element>& entries() const { return entries_; }

protected:
    std::vector<Element> entries_;

private:
    std::ptrdiff_t Position(std::int32_t before, std::int32_t after) const {
        const auto size = static_cast<std::int64_t>(entries_.size());
        if (before == 0 && after == 0) return static_cast<std::ptrdiff_t>(size);
        if (after == 0 && before >= 1 && before <= size + 1) return before - 1;
        if (before == 0 && after >= 1 && after <= size) return after;
        throw host::Error(hresult::kBadIndex, std::string(this->kName) + ".Add",
                          "No list position (" + std::to_string(before) + ", " + std::to_string(after) + ")");
    }
};

// A list whose Add appends.
template <class I, class Element>
class AppendList : public Object<I> {
public:
    using Entry = Element;

    void Add(const Element& entry) override {
        auto call = HostCall::Invoke(*this, this->kName, "Add", entry);
        entries_.push_back(entry);
    }

    const std::vector<Element>& entries() const { return entries_; }

protected:
    std::vector<Element> entries_;
};

// Count and Item (1-based) over a list.
template <class List>
class Enumerable : public List {
public:
    std::int32_t Count() override { return Fetch(*this, "Count", static_cast<std::int32_t>(this->entries_.size())); }

    typename List::Entry Item(std::int32_t index) override {
        auto call = HostCall::Query(*this, this->kName, "Item", index);
        if (index < 1 || static_cast<std::size_t>(index) > this->entries_.size()) {
            throw host::Error(hresult::kBadIndex, std::string(this->kName) + ".Item",
                              "No entry " + std::to_string(index) + " in a list of " +
                                  std::to_string(this->entries_.size()));
        }
        return call.Returns(this->entries_[static_cast<std::size_t>(index - 1)]);
    }
};

}  // namespace veltra::refhost
