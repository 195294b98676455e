// Both adapters of every host interface (generated from the host library's IDL)
// and the choice between them, by the rows of host/classes.def:
//   Wrap    a COM object as the C++ object of its class's interface; one of our
//           own COM objects gives back the C++ object it stands for;
//   Unwrap  a C++ host object as a COM interface; a C++ object that stands for
//           a COM object gives back that object.
#include <type_traits>

#include "ZemoHartComps.h"
#include "com/com.hpp"
#include "com/dispatch.hpp"
#include "com/picture.hpp"

namespace veltra::com {
namespace {

// A BSTR argument or result, freed when the call is done.
struct BstrArg {
    BSTR text;
    explicit BstrArg(BSTR adopted) : text(adopted) {}
    BstrArg(const BstrArg&) = delete;
    ~BstrArg() { SysFreeString(text); }
};

// A VARIANT argument or result, cleared when the call is done.
struct VariantArg {
    VARIANT value;
    VariantArg() { VariantInit(&value); }
    explicit VariantArg(const host::Variant& from) { ToVariant(from, &value); }
    VariantArg(const VariantArg&) = delete;
    ~VariantArg() { VariantClear(&value); }
};

// Asked of a COM object, this identifier answers "which C++ object are you?";
// only our own COM objects know it, and only their own module takes the answer.
// {6c0f3f51-3d1a-4e65-9a4b-2f7d8f1b5a20}
constexpr GUID kCppObjectIid = {0x6c0f3f51, 0x3d1a, 0x4e65, {0x9a, 0x4b, 0x2f, 0x7d, 0x8f, 0x1b, 0x5a, 0x20}};

class CppObject : public IUnknown {
public:
    // The module whose code made the object: its C++ object may be used
    // directly in that module only; every other module goes through COM.
    virtual const void* module() const = 0;
    virtual host::Ptr<host::IObject> object() const = 0;
};

extern "C" IMAGE_DOS_HEADER __ImageBase;

// A COM object of the host library over the C++ object `object`, offered as
// the COM interface `Com` of the same name as the C++ interface `Cpp`.
template <class Com, class Cpp>
class HostObject : public Counted<DispatchOf<Com, HostTypeInfo>> {
public:
    explicit HostObject(host::Ptr<Cpp> object) : object_(std::move(object)) { self_.outer = this; }
    virtual ~HostObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(Com)) {
            *out = static_cast<Com*>(this);
        } else if (iid == kCppObjectIid) {
            *out = static_cast<CppObject*>(&self_);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        this->AddRef();
        return S_OK;
    }

protected:
    host::Ptr<Cpp> object_;

private:
    struct Self final : CppObject {
        HostObject* outer = nullptr;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return outer->QueryInterface(iid, out); }
        ULONG STDMETHODCALLTYPE AddRef() override { return outer->AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return outer->Release(); }
        const void* module() const override { return &__ImageBase; }
        host::Ptr<host::IObject> object() const override { return outer->object_; }
    };
    Self self_;
};

// Adapters<host::I>: the COM interface, and the two adapters of each interface
// the IDL defines; empty for the others (the platform's picture).
template <class Cpp>
struct Adapters {};

#include "host_adapters.inc"

template <class Cpp, class = void>
struct Adapted : std::false_type {};
template <class Cpp>
struct Adapted<Cpp, std::void_t<typename Adapters<Cpp>::Com>> : std::true_type {};

template <class Cpp>
host::Ptr<host::IObject> TryWrap(IUnknown* object) {
    if constexpr (Adapted<Cpp>::value) {
        using Com = typename Adapters<Cpp>::Com;
        Com* typed = nullptr;
        if (SUCCEEDED(object->QueryInterface(__uuidof(Com), reinterpret_cast<void**>(&typed)))) {
            ComPtr<Com> owned(typed);
            return std::make_shared<typename Adapters<Cpp>::CppOverCom>(typed);
        }
    }
    return nullptr;
}

template <class Cpp>
IUnknown* TryMake(const host::Ptr<host::IObject>& object) {
    if constexpr (Adapted<Cpp>::value) {
        if (auto typed = std::dynamic_pointer_cast<Cpp>(object)) {
            return static_cast<typename Adapters<Cpp>::Com*>(new typename Adapters<Cpp>::ComOverCpp(std::move(typed)));
        }
    }
    return nullptr;
}

}  // namespace

host::Ptr<host::IObject> Wrap(IUnknown* object) {
    if (!object) return nullptr;
    CppObject* own = nullptr;
    if (SUCCEEDED(object->QueryInterface(kCppObjectIid, reinterpret_cast<void**>(&own)))) {
        ComPtr<CppObject> owned(own);
        if (own->module() == &__ImageBase) return own->object();
    }
    ::IPicture* picture = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&picture)))) {
        return std::make_shared<HeldPicture>(picture);
    }
#define HOST_CLASS(Class, Interface, ...) \
    if (auto wrapped = TryWrap<host::Interface>(object)) return wrapped;
#include "host/classes.def"
    return std::make_shared<HeldObject>(object);
}

void* Unwrap(const host::Ptr<host::IObject>& object, REFIID iid) {
    if (!object) return nullptr;
    void* result = nullptr;
    if (const auto* held = dynamic_cast<const Held*>(object.get())) {
        Check(held->unknown()->QueryInterface(iid, &result), "QueryInterface");
        return result;
    }
    IUnknown* made = nullptr;
#define HOST_CLASS(Class, Interface, ...) \
    if (!made) made = TryMake<host::Interface>(object);
#include "host/classes.def"
    if (!made) throw host::Error(host::hresult::kTypeMismatch, "COM", "the object has no COM interface");
    const HRESULT found = made->QueryInterface(iid, &result);
    made->Release();
    Check(found, "QueryInterface");
    return result;
}

}  // namespace veltra::com
