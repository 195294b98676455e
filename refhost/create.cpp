// The creation service and the picture loader the component calls: the host
// library's side of host/object.hpp.
#include <array>
#include <cstddef>
#include <type_traits>

#include "host/object.hpp"
#include "refhost/host.hpp"
#include "refhost/objects.hpp"

namespace veltra::refhost {
namespace {

// One class the component creates: the name it is traced under, and its maker.
struct HostClass {
    std::string_view name;
    host::Ptr<host::IObject> (*make)();
};

template <class Concrete>
host::Ptr<host::IObject> Make() {
    return std::make_shared<Concrete>();
}

template <class Concrete, class Interface>
constexpr HostClass Row() {
    static_assert(std::is_base_of_v<Interface, Concrete>, "a class offers the interface it is created for");
    return {kInterfaceName<Interface>, &Make<Concrete>};
}

// By host::ClassId: the created classes in the order of their rows.
constexpr std::array<HostClass, host::kClassCount> kHostClasses = {
#define CREATED_CLASS(Class, Interface, ...) Row<Class, host::Interface>(),
#include "host/classes.def"
};

// Records "new I #n" for a creation the component made.
host::Ptr<host::IObject> Created(std::string_view name, host::Ptr<host::IObject> object) {
    if (Recorder* recorder = Recorder::Listening()) recorder->Created(name, object);
    return object;
}

}  // namespace
}  // namespace veltra::refhost

namespace veltra::host {

Ptr<IObject> CreateObject(ClassId id) {
    const auto index = static_cast<std::size_t>(id);
    if (index >= refhost::kHostClasses.size()) {
        throw Error(refhost::hresult::kClassNotRegistered, "CreateObject",
                    "Class not registered: " + std::to_string(index));
    }
    const auto& row = refhost::kHostClasses[index];
    return refhost::Created(row.name, row.make());
}

// Each class made as itself: its first interface is a plain base.
#define CREATED_CLASS(Class, Interface, ...)                                \
    template <>                                                             \
    Ptr<Interface> New<Interface>() {                                       \
        auto object = std::make_shared<refhost::Class>();                   \
        refhost::Created(refhost::kInterfaceName<Interface>, object);       \
        return object;                                                      \
    }
#include "host/classes.def"

Ptr<IPicture> LoadIconPicture(std::span<const std::uint8_t> iconFile) {
    auto picture = std::make_shared<refhost::Picture>(refhost::ReadIconSize(iconFile));
    refhost::Created(refhost::kInterfaceName<IPicture>, picture);
    return picture;
}

}  // namespace veltra::host
