// Viewing a host object through one of its interfaces. Nothing, or an object
// without the interface, ends the operation with the error the host would see
// from any automation client that met it.
#pragma once

#include <string>

#include "common/identity.hpp"
#include "host/error.hpp"
#include "host/object.hpp"

namespace veltra {

[[noreturn]] inline void RaiseObjectNotSet() {
    throw host::Error(host::hresult::kObjectNotSet, std::string(identity::kLibraryName.view()),
                      "Object variable or With block variable not set");
}

template <class T>
host::Ptr<T> As(const host::Ptr<host::IObject>& object) {
    if (!object) RaiseObjectNotSet();
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed) {
        throw host::Error(host::hresult::kTypeMismatch, std::string(identity::kLibraryName.view()),
                          "Type mismatch");
    }
    return typed;
}

// A member call on an object that may be Nothing.
template <class T>
T& Deref(const host::Ptr<T>& object) {
    if (!object) RaiseObjectNotSet();
    return *object;
}

}  // namespace veltra
