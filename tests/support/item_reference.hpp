// A host reference made by hand, as a test hands one to the kernel or expects
// one back.
#pragma once

#include <cstdint>
#include <string>

#include "refhost/host.hpp"

namespace veltra::test_support {

// A new reference initialised to the item of that name and kind; a host must
// be in scope, since the object is created through it.
inline host::Ptr<host::IItemReference> Reference(const std::string& name, std::int32_t kind) {
    auto reference = host::New<host::IItemReference>();
    reference->Init(name, kind);
    return reference;
}

}  // namespace veltra::test_support
