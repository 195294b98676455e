// What every reference-host object is made of: the common base, the way an
// attribute is held (never set, or the value last set), the trace name of each
// host interface, the one engine that traces and stores a simple member, and
// the host's list shapes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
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
// first one is set. A set holds a few dozen codes at most, mostly set in
// ascending order: a sorted array, kept inside the object up to kInline codes.
class Flags {
public:
    using key_type = std::int32_t;
    using mapped_type = bool;
    using value_type = std::pair<std::int32_t, bool>;
    using const_iterator = const value_type*;
    static constexpr std::size_t kInline = 16;

    Flags() = default;
    Flags(const Flags& other) { *this = other; }
    Flags& operator=(const Flags& other) {
        if (this == &other) return *this;
        spilled_ = other.spilled_;
        size_ = other.size_;
        std::copy(other.begin(), other.end(), data());
        return *this;
    }

    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }

    const_iterator find(std::int32_t code) const {
        auto at = LowerBound(code);
        return at != end() && at->first == code ? at : end();
    }
    void insert_or_assign(std::int32_t code, bool value) {
        if (size_ == 0 || data()[size_ - 1].first < code) return Insert(size_, code, value);
        const auto at = static_cast<std::size_t>(LowerBound(code) - begin());
        if (data()[at].first == code) {
            data()[at].second = value;
        } else {
            Insert(at, code, value);
        }
    }

    bool operator==(const Flags& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

private:
    const value_type* data() const { return spilled_.empty() ? inline_.data() : spilled_.data(); }
    value_type* data() { return spilled_.empty() ? inline_.data() : spilled_.data(); }

    const_iterator LowerBound(std::int32_t code) const {
        return std::lower_bound(begin(), end(), code,
                                [](const value_type& entry, std::int32_t wanted) { return entry.first < wanted; });
    }
    void Insert(std::size_t at, std::int32_t code, bool value) {
        if (spilled_.empty() && size_ == kInline) spilled_.assign(inline_.begin(), inline_.end());
        if (!spilled_.empty()) {
            spilled_.insert(spilled_.begin() + static_cast<std::ptrdiff_t>(at), {code, value});
        } else {
            std::copy_backward(inline_.begin() + at, inline_.begin() + size_, inline_.begin() + size_ + 1);
            inline_[at] = {code, value};
        }
        ++size_;
    }

    std::array<value_type, kInline> inline_;
    std::vector<value_type> spilled_;  // every entry, once there are more than kInline
    std::size_t size_ = 0;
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
