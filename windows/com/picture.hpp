// The platform's picture, and any other COM object, as the component sees them.
#pragma once

#include <olectl.h>

#include "com/com.hpp"

namespace veltra::com {

// A COM object seen from the component, by the interface pointer it was handed.
class HeldObject final : public Held {
public:
    explicit HeldObject(IUnknown* object) : object_(object) { object_->AddRef(); }
    IUnknown* unknown() const override { return object_.get(); }

private:
    ComPtr<IUnknown> object_;
};

// The platform's picture as host::IPicture; sizes in pixels at 96 dots per inch.
class HeldPicture final : public Held, public host::IPicture {
public:
    explicit HeldPicture(::IPicture* picture) : picture_(picture) {}
    IUnknown* unknown() const override { return picture_.get(); }

    std::int32_t Width() override {
        OLE_XSIZE_HIMETRIC width = 0;
        Check(picture_->get_Width(&width), "IPicture.Width");
        return Pixels(width);
    }
    std::int32_t Height() override {
        OLE_YSIZE_HIMETRIC height = 0;
        Check(picture_->get_Height(&height), "IPicture.Height");
        return Pixels(height);
    }
    std::int32_t BitsPerPixel() override {
        OLE_HANDLE handle = 0;
        Check(picture_->get_Handle(&handle), "IPicture.Handle");
        ICONINFO info{};
        if (!GetIconInfo(reinterpret_cast<HICON>(static_cast<UINT_PTR>(handle)), &info)) return 0;
        BITMAP bitmap{};
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        return bitmap.bmBitsPixel;
    }

private:
    static std::int32_t Pixels(long himetric) { return static_cast<std::int32_t>(MulDiv(himetric, 96, 2540)); }
    ComPtr<::IPicture> picture_;
};

}  // namespace veltra::com
