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

// Every host object. Interfaces derive virtually, so one object may offer several.
class IObject {
public:
    virtual ~IObject() = default;
};

template <class T>
using Ptr = std::shared_ptr<T>;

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
struct ClassOf;

#define CREATED_CLASS(Class, Interface, ...)            \
    class Interface;                                    \
    template <>                                         \
    struct ClassOf<Interface> {                         \
        static constexpr ClassId id = ClassId::Class;   \
    };
#include "host/classes.def"

template <class I>
inline constexpr ClassId kClassIdOf = ClassOf<I>::id;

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
