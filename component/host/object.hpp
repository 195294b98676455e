// Host objects: their common base, the creation service and the checked view of
// an object through one of its interfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/error.hpp"

// The host boundary is public even where the component hides its own symbols.
#pragma GCC visibility push(default)

namespace veltra::host {

// The host classes the component creates, numbered in the order of their rows
// (host/classes.def). The linked host library maps each to its own class (the
// reference host on Linux, the registered classes on Windows).
enum class ClassId : std::uint8_t {
#define CREATED_CLASS(Class, Interface, ...) Class,
#include "host/classes.def"
};

inline constexpr std::size_t kClassCount = 0
#define CREATED_CLASS(Class, Interface, ...) +1
#include "host/classes.def"
    ;

// The class created for an interface; only the interfaces of created classes have one.
template <class I>
struct ClassOf {};

#define CREATED_CLASS(Class, Interface, ...)            \
    class Interface;                                    \
    template <>                                         \
    struct ClassOf<Interface> {                         \
        static constexpr ClassId id = ClassId::Class;   \
    };
#include "host/classes.def"

template <class I>
inline constexpr ClassId kClassIdOf = ClassOf<I>::id;

// The interfaces a class is created for: those with a class identifier.
template <class I>
concept CreatedInterface = requires { ClassOf<I>::id; };

// Every host object. Interfaces derive virtually, so one object may offer several.
class IObject {
public:
    virtual ~IObject() = default;

    // This object through the interface of class `id`, when the object is of
    // that class; null when it is not, or when the host does not say (the
    // caller then casts). A host answers with ViewOf below, so the component
    // views an object it was handed untyped without a cast.
    virtual void* View(ClassId) noexcept { return nullptr; }
};

// An object's answer to View for the interface I its class offers: itself
// through I when `id` names I's class.
template <class I, class Self>
void* ViewOf(Self& self, ClassId id) noexcept {
    if constexpr (CreatedInterface<I>) {
        if (id == kClassIdOf<I>) return static_cast<I*>(&self);
    }
    return nullptr;
}

template <class T>
using Ptr = std::shared_ptr<T>;

// The creation service, provided by the host library the component is linked with.
// Throws Error when the class cannot be created.
Ptr<IObject> CreateObject(ClassId id);

class IPicture;
// The platform's picture loader: a picture from the bytes of an icon file
// (the component's own icon resources). Throws Error on a malformed icon.
Ptr<IPicture> LoadIconPicture(std::span<const std::uint8_t> iconFile);

// A new object of the host class behind interface T, already viewed through T:
// the host library knows which of its classes it made, so no cast is needed.
// Provided by the host library for each created class's first interface (the
// declarations below); throws Error when the class cannot be created.
template <class T>
Ptr<T> New();

#define CREATED_CLASS(Class, Interface, ...) \
    template <>                              \
    Ptr<Interface> New<Interface>();
#include "host/classes.def"

}  // namespace veltra::host

#pragma GCC visibility pop
