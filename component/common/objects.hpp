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

[[noreturn]] inline void RaiseTypeMismatch() {
    throw host::Error(host::hresult::kTypeMismatch, std::string(identity::kLibraryName.view()), "Type mismatch");
}

// T's view of an object the host handed over untyped, while `object` holds it.
// An object that tells its class is viewed as that; any other is cast.
template <class T>
T& Viewed(const host::Ptr<host::IObject>& object) {
    if (!object) RaiseObjectNotSet();
    if constexpr (host::CreatedInterface<T>) {
        if (void* view = object->View(host::kClassIdOf<T>)) return *static_cast<T*>(view);
    }
    auto* typed = dynamic_cast<T*>(object.get());
    if (!typed) RaiseTypeMismatch();
    return *typed;
}

// The same view, sharing the object's ownership.
template <class T>
host::Ptr<T> As(const host::Ptr<host::IObject>& object) {
    return host::Ptr<T>(object, &Viewed<T>(object));
}

// A member call on an object that may be Nothing.
template <class T>
T& Deref(const host::Ptr<T>& object) {
    if (!object) RaiseObjectNotSet();
    return *object;
}

}  // namespace veltra
