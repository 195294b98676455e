// Item references: a new host reference for every registration and look-up.
#pragma once

#include <string_view>

#include "host/comps.hpp"

namespace veltra::refs {

// A new reference to the item of that name and kind.
inline host::Ptr<host::IItemReference> NewReference(std::string_view name, host::ItemKind kind) {
    auto reference = host::New<host::IItemReference>();
    reference->Init(name, kind);
    return reference;
}

}  // namespace veltra::refs
