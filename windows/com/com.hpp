// The COM side of the host boundary: an owning interface pointer, and the
// conversions between COM's types and the component's C++ host types.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>
#include <utility>

#include "host/comps.hpp"

namespace veltra::com {

// Owns one reference to a COM interface.
template <class I>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(I* adopted) : p_(adopted) {}
    ComPtr(const ComPtr& other) : p_(other.p_) { if (p_) p_->AddRef(); }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept { std::swap(p_, other.p_); return *this; }
    ~ComPtr() { if (p_) p_->Release(); }

    I* get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    I** out() { *this = ComPtr{}; return &p_; }
    I** out_keep() { return &p_; }  // an in-out slot: the callee may replace what it holds
    I* detach() { return std::exchange(p_, nullptr); }

private:
    I* p_ = nullptr;
};

// ---- texts ------------------------------------------------------------------
std::string ToUtf8(const wchar_t* text, std::size_t length);
std::string ToUtf8(BSTR text);  // a null BSTR gives ""
std::wstring ToWide(std::string_view text);
BSTR ToBstr(std::string_view text);                     // always allocated
BSTR ToNullableBstr(const host::NullableString& text);  // nullopt stays null

// ---- errors -----------------------------------------------------------------
// A failed COM call as host::Error, with the description the callee left.
[[noreturn]] void Raise(HRESULT result, std::string_view call);
inline void Check(HRESULT result, std::string_view call) {
    if (FAILED(result)) Raise(result, call);
}
// Runs `body` at the COM boundary: an exception becomes the HRESULT, with its
// description handed to the caller through SetErrorInfo.
template <class Body>
HRESULT Guarded(Body&& body) noexcept;
HRESULT Report(const host::Error& error);
HRESULT ReportUnknown(const char* what);

template <class Body>
HRESULT Guarded(Body&& body) noexcept {
    try {
        body();
        return S_OK;
    } catch (const host::Error& error) {
        return Report(error);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        return ReportUnknown(error.what());
    }
}

// ---- variants ---------------------------------------------------------------
// Objects in variants pass as the wrapper of their IDispatch (see host_objects).
host::Variant FromVariant(const VARIANT& value);
void ToVariant(const host::Variant& value, VARIANT* out);  // out is initialised here

// ---- the module --------------------------------------------------------------
std::wstring ModuleFile();  // the DLL or program this code is linked into
std::wstring GuidText(REFGUID id);
// Under HKEY_CLASSES_ROOT; a tree that is already gone counts as deleted.
HRESULT SetRegistryValue(const std::wstring& key, const wchar_t* name, const std::wstring& value);
HRESULT DeleteRegistryTree(const std::wstring& key);
// The kind of system the type libraries are registered for: the one this file
// is built for (win32 for what ships, win64 for the 64-bit test twin).
inline constexpr SYSKIND kTypeLibSystem = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;

// ---- objects ----------------------------------------------------------------
// AddRef and Release of a COM object that deletes itself with its last reference.
template <class Interface>
class Counted : public Interface {
public:
    virtual ~Counted() = default;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

private:
    LONG references_ = 1;
};

// A class factory: the IUnknown part and the checks every request passes;
// the factory itself makes the instance.
class ClassFactory : public Counted<IClassFactory> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return NewInstance(iid, out);
    }

protected:
    // A new instance, its interface `iid` in *out.
    virtual HRESULT NewInstance(REFIID iid, void** out) = 0;
};

// A C++ host object that stands for a COM object: its interface pointer.
class Held : public virtual host::IObject {
public:
    virtual IUnknown* unknown() const = 0;
};

// The C++ view of a COM object, by its class row's first interface; Nothing for null.
host::Ptr<host::IObject> Wrap(IUnknown* object);
// The COM interface `iid` of a C++ host object that wraps one; null for Nothing.
// Throws Error when the object is no COM object or lacks the interface.
void* Unwrap(const host::Ptr<host::IObject>& object, REFIID iid);

template <class ComInterface>
ComPtr<ComInterface> UnwrapAs(const host::Ptr<host::IObject>& object) {
    return ComPtr<ComInterface>(static_cast<ComInterface*>(Unwrap(object, __uuidof(ComInterface))));
}

}  // namespace veltra::com
