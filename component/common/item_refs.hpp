// Item references: rows name the items they stand for by name and kind, and
// the component makes a new host reference for each use.
#pragma once

#include <string_view>

#include "host/comps.hpp"

namespace veltra::refs {

// A registered item, named with its kind.
struct ItemRef {
    std::string_view name;
    host::ItemKind kind;
};

constexpr ItemRef Variable(std::string_view name) { return {name, host::kKindVariable}; }
constexpr ItemRef Collection(std::string_view name) { return {name, host::kKindCollection}; }

// A new reference to the item of that name and kind.
inline host::Ptr<host::IItemReference> NewReference(std::string_view name, host::ItemKind kind) {
    auto reference = host::New<host::IItemReference>();
    reference->Init(name, kind);
    return reference;
}

inline host::Ptr<host::IItemReference> NewReference(const ItemRef& item) {
    return NewReference(item.name, item.kind);
}

}  // namespace veltra::refs
