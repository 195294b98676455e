// The creation service of the Windows host library: every created class of
// host/classes.def is a registered COM class of ZemoHartComps (CLSID_<Class>),
// and the platform's picture comes from OleCreatePictureIndirect.
#include <olectl.h>

#include <array>

#include "ZemoHartComps.h"
#include "com/com.hpp"
#include "com/picture.hpp"

namespace veltra::com {
namespace {

constexpr std::array<const CLSID*, host::kClassCount> kClassIds = {
#define CREATED_CLASS(Class, Interface, ...) &CLSID_##Class,
#include "host/classes.def"
};

[[noreturn]] void InvalidPicture(const char* why) {
    throw host::Error(static_cast<std::int32_t>(CTL_E_INVALIDPICTURE), "LoadIconPicture",
                      std::string("Invalid picture: ") + why);
}

std::uint32_t Le(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = value << 8 | bytes[at + i];
    return value;
}

}  // namespace

}  // namespace veltra::com

namespace veltra::host {

Ptr<IObject> CreateObject(ClassId id) {
    IUnknown* object = nullptr;
    com::Check(CoCreateInstance(*com::kClassIds[static_cast<std::size_t>(id)], nullptr,
                                CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
               "CreateObject");
    com::ComPtr<IUnknown> owned(object);
    return com::Wrap(object);
}

// A COM object arrives wrapped, as whichever adapter its interfaces call for;
// the adapter of the class's interface says so, and is viewed without a cast.
#define CREATED_CLASS(Class, Interface, ...)                                                          \
    template <>                                                                                       \
    Ptr<Interface> New<Interface>() {                                                                 \
        auto object = CreateObject(ClassId::Class);                                                   \
        if (void* view = object ? object->View(ClassId::Class) : nullptr) {                           \
            return Ptr<Interface>(std::move(object), static_cast<Interface*>(view));                  \
        }                                                                                             \
        auto typed = std::dynamic_pointer_cast<Interface>(object);                                    \
        if (!typed) throw Error(hresult::kNoInterface, "CreateObject", "No such interface supported"); \
        return typed;                                                                                 \
    }
#include "host/classes.def"

// The image of a one-image icon file, checked against the bytes given, made
// into an icon of its own size and handed to the platform's picture object.
Ptr<IPicture> LoadIconPicture(std::span<const std::uint8_t> iconFile) {
    constexpr std::size_t kDirectory = 6, kEntry = 16;
    if (iconFile.size() < kDirectory + kEntry) com::InvalidPicture("too short");
    if (com::Le(iconFile, 0, 2) != 0 || com::Le(iconFile, 2, 2) != 1 || com::Le(iconFile, 4, 2) < 1) {
        com::InvalidPicture("no icon directory");
    }
    const auto side = [&](std::size_t at) { const auto v = com::Le(iconFile, at, 1); return v ? v : 256u; };
    const int width = static_cast<int>(side(6)), height = static_cast<int>(side(7));
    const std::uint32_t size = com::Le(iconFile, 14, 4), offset = com::Le(iconFile, 18, 4);
    if (offset > iconFile.size() || size > iconFile.size() - offset) com::InvalidPicture("image outside the file");

    HICON icon = CreateIconFromResourceEx(const_cast<PBYTE>(iconFile.data() + offset), size, TRUE,
                                          0x00030000, width, height, LR_DEFAULTCOLOR);
    if (!icon) com::InvalidPicture("the image cannot be read");
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_ICON;
    description.icon.hicon = icon;
    ::IPicture* picture = nullptr;
    const HRESULT created = OleCreatePictureIndirect(&description, IID_IPicture, TRUE,
                                                     reinterpret_cast<void**>(&picture));
    if (FAILED(created)) {
        DestroyIcon(icon);
        com::Raise(created, "OleCreatePictureIndirect");
    }
    return std::make_shared<com::HeldPicture>(picture);
}

}  // namespace veltra::host
