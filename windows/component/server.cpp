// The in-process server: the two classes behind their COM interfaces, their
// class factories, the module's lock count and the registration.
#include <windows.h>
#include <oleauto.h>

#include <array>
#include <string>
#include <tuple>

#include "ZemoHartComps.h"
#include "com/com.hpp"
#include "com/dispatch.hpp"
#include "common/identity.hpp"
#include "component.h"
#include "entry/entry.hpp"

namespace veltra::server {
namespace {

using com::ComPtr;
using com::Guarded;

// Live objects and factory locks: the server may be unloaded when both are zero.
// COM asks for this count through DllCanUnloadNow; it is the module's only state.
LONG g_users = 0;

using com::ModuleFile;

// The component's own library, read from this file's resources.
HRESULT OwnTypeInfo(REFIID iid, ITypeInfo** out) {
    // The library is loaded from the module's own file on every call. REGKIND_NONE means loading
    // never registers it.
    ComPtr<ITypeLib> library;
    HRESULT result = LoadTypeLibEx(ModuleFile().c_str(), REGKIND_NONE, library.out());
    return FAILED(result) ? result : com::VtableTypeInfo(library.get(), iid, out);
}

// A class of the component: the host interface `Host` on the object itself and
// the empty default interface `Default` beside it, one identity, one count.
template <class Host, class Default>
class ComponentObject : public com::Counted<com::DispatchOf<Host, com::HostTypeInfo>> {
public:
    // Each live object counts as a user of the module until it is destroyed. default_ is pointed
    // back here so the default part shares this object's identity and count.
    ComponentObject() { InterlockedIncrement(&g_users); default_.outer = this; }
    virtual ~ComponentObject() { InterlockedDecrement(&g_users); }

    // IUnknown is always the Host pointer, so identity comparisons agree whichever interface was
    // asked. IDispatch resolves to the default part, so late-bound callers see the type
    // information of the component's own library, not the host's. Whichever pointer is handed out,
    // the single count here is raised.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == __uuidof(Host)) {
            *out = static_cast<Host*>(this);
        } else if (iid == IID_IDispatch || iid == __uuidof(Default)) {
            *out = static_cast<Default*>(&default_);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        this->AddRef();
        return S_OK;
    }

private:
    // The default part is a member, not a base. Its IUnknown methods forward to outer, so
    // releasing through it can delete the whole object.
    struct DefaultPart final : com::DispatchOf<Default, OwnTypeInfo> {
        ComponentObject* outer = nullptr;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
            return outer->QueryInterface(iid, out);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return outer->AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return outer->Release(); }
    };
    DefaultPart default_;
};

// The out slot is zeroed before the work, so a caller whose call fails gets null or zero rather
// than garbage. Exceptions from produce become HRESULTs with error info.
template <class T>
HRESULT Out(T* out, auto&& produce) {
    if (!out) return E_POINTER;
    *out = {};
    return Guarded([&] { *out = produce(); });
}

// IKernelInformation over the component's KernelInformation.
class KernelInformationObject final : public ComponentObject<::IKernelInformation, ::_KernelInformation> {
public:
    // A nullopt entry becomes a null BSTR, unlike Text below, which always allocates.
    HRESULT STDMETHODCALLTYPE get_StdMenuEntry(LONG id, BSTR* out) override {
        return Out(out, [&] { return com::ToNullableBstr(kernel_->StdMenuEntry(id)); });
    }
    HRESULT STDMETHODCALLTYPE get_ServerPath(BSTR* out) override { return Text(out, &host::IKernelInformation::ServerPath); }
    HRESULT STDMETHODCALLTYPE get_ServerName(BSTR* out) override { return Text(out, &host::IKernelInformation::ServerName); }
    HRESULT STDMETHODCALLTYPE get_ManufacturerName(BSTR* out) override {
        return Text(out, &host::IKernelInformation::ManufacturerName);
    }
    HRESULT STDMETHODCALLTYPE get_ManufacturerIcon(IPictureDisp** out) override {
        return Picture(out, &host::IKernelInformation::ManufacturerIcon);
    }
    HRESULT STDMETHODCALLTYPE get_GetLocalVersion(BSTR* out) override {
        return Text(out, &host::IKernelInformation::GetLocalVersion);
    }
    HRESULT STDMETHODCALLTYPE get_ExtMenuEntry(LONG index, BSTR* out) override {
        return Out(out, [&] { return com::ToNullableBstr(kernel_->ExtMenuEntry(index)); });
    }
    HRESULT STDMETHODCALLTYPE get_ExternalHelpFile(BSTR* out) override {
        return Text(out, &host::IKernelInformation::ExternalHelpFile);
    }
    HRESULT STDMETHODCALLTYPE get_DeviceName(BSTR* out) override { return Text(out, &host::IKernelInformation::DeviceName); }
    HRESULT STDMETHODCALLTYPE get_DeviceIcon(IPictureDisp** out) override {
        return Picture(out, &host::IKernelInformation::DeviceIcon);
    }
    HRESULT STDMETHODCALLTYPE get_DeviceDescription(BSTR* out) override {
        return Text(out, &host::IKernelInformation::DeviceDescription);
    }
    // The by-reference arguments go in and come back as the caller passed them
    // unless the component changes them.
    HRESULT STDMETHODCALLTYPE GetExtMenuDescription(LONG index, LONG* applicationId, BSTR* name,
                                                    BSTR* description) override {
        // All three in-out slots are read before the call, so none may be null. The strings
        // themselves may be null, which arrives as nullopt.
        if (!applicationId || !name || !description) return E_POINTER;
        return Guarded([&] {
            std::int32_t id = *applicationId;
            host::NullableString nameText, descriptionText;
            if (*name) nameText = com::ToUtf8(*name);
            if (*description) descriptionText = com::ToUtf8(*description);
            // The snapshot lets an unchanged call leave the caller's BSTRs untouched. If only the
            // id changes, for example from 3 to 5, both strings are still rewritten with fresh
            // copies of equal text.
            const auto passed = std::make_tuple(id, nameText, descriptionText);
            kernel_->GetExtMenuDescription(index, id, nameText, descriptionText);
            if (std::tie(id, nameText, descriptionText) == passed) return;
            *applicationId = id;
            // Replace allocates the new BSTR before freeing the old one. A failed allocation
            // therefore leaves the slot holding the caller's original.
            Replace(name, nameText);
            Replace(description, descriptionText);
        });
    }

private:
    using TextMember = std::string (host::IKernelInformation::*)();
    using PictureMember = host::Ptr<host::IPicture> (host::IKernelInformation::*)();

    // ToBstr always allocates, so an empty text comes back as an empty BSTR, never null.
    HRESULT Text(BSTR* out, TextMember member) {
        return Out(out, [&] { return com::ToBstr(((*kernel_).*member)()); });
    }
    // UnwrapAs throws when the picture is not a COM object or lacks IPictureDisp. detach gives the
    // caller the reference, and Nothing gives null.
    HRESULT Picture(IPictureDisp** out, PictureMember member) {
        return Out(out, [&] {
            return com::UnwrapAs<IPictureDisp>(((*kernel_).*member)()).detach();
        });
    }
    static void Replace(BSTR* slot, const host::NullableString& text) {
        BSTR fresh = com::ToNullableBstr(text);
        SysFreeString(*slot);
        *slot = fresh;
    }

    // Each COM object owns its own component instance, created when the object is constructed.
    std::unique_ptr<host::IKernelInformation> kernel_ = CreateKernelInformation();
};

// A null pointer becomes Nothing. A wrapped object that does not implement Cpp also yields an
// empty pointer, because dynamic_pointer_cast fails quietly.
template <class Cpp>
host::Ptr<Cpp> As(IUnknown* object) {
    return std::dynamic_pointer_cast<Cpp>(com::Wrap(object));
}

// A by-reference BSTR back to the caller, replaced only when the component changed it.
void PassBack(BSTR* slot, const std::string& text) {
    // The comparison is in UTF-8. A null slot reads as "", so a null BSTR left as empty text stays
    // null.
    if (com::ToUtf8(*slot) == text) return;
    BSTR fresh = com::ToBstr(text);
    SysFreeString(*slot);
    *slot = fresh;
}

// A by-reference object back to the caller, replaced only when the component changed it.
template <class Com, class Cpp>
void PassBack(Com** slot, const host::Ptr<Cpp>& object) {
    // If the component kept the same object, the extra reference in fresh is dropped on return.
    // Otherwise the caller's old reference is released and fresh's reference is handed over.
    auto fresh = com::UnwrapAs<Com>(object);
    if (fresh.get() == *slot) return;
    if (*slot) (*slot)->Release();
    *slot = fresh.detach();
}

// IDDDataModel over the component's DDDataModel: arguments in, the by-reference
// Name and Obj back out, the result last.
class DDDataModelObject final : public ComponentObject<::IDDDataModel, ::_DDDataModel> {
public:
// This expands once per row of data_model.def. The result slot is nulled first. Name and obj are
// written back before the result, so a throw while passing back leaves the result null.
#define COMPUTE_MEMBER(Member, Type, ...)                                                                    \
    HRESULT STDMETHODCALLTYPE Member(::IKernel* kernel, ::IComponentModel* model, BSTR* name, ::Type** obj,  \
                                     ::Type** out) override {                                              \
        if (!name || !obj || !out) return E_POINTER;                                                       \
        *out = nullptr;                                                                                    \
        return Guarded([&] {                                                                               \
            std::string nameText = com::ToUtf8(*name);                                                     \
            auto object = As<host::Type>(*obj);                                                            \
            auto result = model_->Member(As<host::IKernel>(kernel), As<host::IComponentModel>(model),      \
                                         nameText, object);                                                \
            PassBack(name, nameText);                                                                      \
            PassBack(obj, object);                                                                         \
            *out = com::UnwrapAs<::Type>(result).detach();                                                 \
        });                                                                                                \
    }
// This has the same shape as COMPUTE_MEMBER but returns a boolean, which stays VARIANT_FALSE when
// the call fails.
#define VALIDITY_MEMBER(Member, Type, ...)                                                                   \
    HRESULT STDMETHODCALLTYPE Member(::IKernel* kernel, ::IComponentModel* model, BSTR* name, ::Type** obj,  \
                                     VARIANT_BOOL* out) override {                                         \
        if (!name || !obj || !out) return E_POINTER;                                                       \
        *out = VARIANT_FALSE;                                                                              \
        return Guarded([&] {                                                                               \
            std::string nameText = com::ToUtf8(*name);                                                     \
            auto object = As<host::Type>(*obj);                                                            \
            const bool valid = model_->Member(As<host::IKernel>(kernel), As<host::IComponentModel>(model), \
                                              nameText, object);                                           \
            PassBack(name, nameText);                                                                      \
            PassBack(obj, object);                                                                         \
            *out = valid ? VARIANT_TRUE : VARIANT_FALSE;                                                   \
        });                                                                                                \
    }
// There are no out parameters to check here. Null lists reach the component as Nothing through As.
#define INIT_MEMBER(Member, ...)                                                                            \
    HRESULT STDMETHODCALLTYPE Member(::IComponentModel* model, ::IItemRefList* commands,                    \
                                     ::IItemRefList* relations) override {                                 \
        return Guarded([&] {                                                                               \
            model_->Member(As<host::IComponentModel>(model), As<host::IItemRefList>(commands),             \
                           As<host::IItemRefList>(relations));                                             \
        });                                                                                                \
    }
#include "host/data_model.def"

    // The body and the compiler attributes have a shape of their own each
    // (BODY_MEMBER, GETTER_MEMBER): written out.
    HRESULT STDMETHODCALLTYPE ExecuteMethodBody(::IKernel* kernel, ::IComponentModel* model, BSTR* name,
                                                ::IDevItem** obj, VARIANT_BOOL* inAbort) override {
        // inAbort is in-out: the caller's flag goes in and the component's value comes back
        // whether or not it changed.
        if (!name || !obj || !inAbort) return E_POINTER;
        return Guarded([&] {
            std::string nameText = com::ToUtf8(*name);
            auto object = As<host::IDevItem>(*obj);
            bool aborting = *inAbort != VARIANT_FALSE;
            model_->ExecuteMethodBody(As<host::IKernel>(kernel), As<host::IComponentModel>(model), nameText,
                                      object, aborting);
            PassBack(name, nameText);
            PassBack(obj, object);
            *inAbort = aborting ? VARIANT_TRUE : VARIANT_FALSE;
        });
    }
    // The collection's reference passes to the caller. If the collection is not a COM object,
    // UnwrapAs throws and *out stays null.
    HRESULT STDMETHODCALLTYPE GetCompilerAttrs(::ICollection** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return Guarded([&] { *out = com::UnwrapAs<::ICollection>(model_->GetCompilerAttrs()).detach(); });
    }

private:
    std::unique_ptr<host::IDDDataModel> model_ = CreateDDDataModel();
};

// ---- the classes, their factories and their registration ------------------------

struct ClassRow {
    // This points at the class's CLSID in the generated header.
    const CLSID* id;
    // This is the class's short name, used both as the registry default value and after the
    // library name in the ProgID.
    const wchar_t* name;
    // This returns a new object holding the one reference Counted starts with. It may throw.
    IUnknown* (*create)();
};

// Each object is cast through its host interface, so the IUnknown pointer matches what
// QueryInterface(IID_IUnknown) returns.
constexpr std::array kClasses = {
    ClassRow{&CLSID_KernelInformation, L"KernelInformation",
             [] { return static_cast<IUnknown*>(static_cast<::IKernelInformation*>(new KernelInformationObject)); }},
    ClassRow{&CLSID_DDDataModel, L"DDDataModel",
             [] { return static_cast<IUnknown*>(static_cast<::IDDDataModel*>(new DDDataModelObject)); }},
};

class Factory final : public com::ClassFactory {
public:
    // A live factory also keeps the module loaded.
    explicit Factory(const ClassRow& row) : row_(row) { InterlockedIncrement(&g_users); }
    ~Factory() { InterlockedDecrement(&g_users); }

    // Each LockServer(TRUE) must be paired with a LockServer(FALSE), since both act on the same
    // count as live objects.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) InterlockedIncrement(&g_users);
        else InterlockedDecrement(&g_users);
        return S_OK;
    }

private:
    // A new instance per request.
    HRESULT NewInstance(REFIID iid, void** out) override {
        // Any exception from construction, including one from the component's own creation, is
        // reported as E_OUTOFMEMORY.
        IUnknown* object = nullptr;
        try {
            object = row_.create();
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        // QueryInterface adds the caller's reference and Release drops the creation one. If the
        // interface is refused, the object deletes itself here.
        const HRESULT result = object->QueryInterface(iid, out);
        object->Release();
        return result;
    }

    // This refers to an element of kClasses, which lives as long as the module.
    const ClassRow& row_;
};

using com::GuidText;

// The library name prefixes every ProgID, for example "<library>.KernelInformation".
std::wstring LibraryName() { return com::ToWide(identity::kLibraryName.view()); }

// Each class gets its CLSID key and its ProgID key. The first failed write stops registration and
// leaves any keys already written in place.
HRESULT RegisterClasses(const std::wstring& file) {
    const std::wstring library = GuidText(LIBID_ZEMOKLV_HE13A0401);
    for (const ClassRow& row : kClasses) {
        const std::wstring key = L"CLSID\\" + GuidText(*row.id);
        const std::wstring progId = LibraryName() + L"." + row.name;
        const struct { std::wstring key; const wchar_t* name; std::wstring value; } values[] = {
            {key, nullptr, row.name},
            {key + L"\\InprocServer32", nullptr, file},
            {key + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
            {key + L"\\ProgID", nullptr, progId},
            {key + L"\\TypeLib", nullptr, library},
            {key + L"\\Version", nullptr, L"1.0"},
            {progId, nullptr, row.name},
            {progId + L"\\CLSID", nullptr, GuidText(*row.id)},
        };
        for (const auto& value : values) {
            const HRESULT result = com::SetRegistryValue(value.key, value.name, value.value);
            if (FAILED(result)) return result;
        }
    }
    return S_OK;
}

// The library says US English, but is registered for every locale (0):
// RegisterTypeLib files it under the library's own locale, so it is moved.
HRESULT RegisterLibraryForLocaleZero() {
    // The copy happens before the delete, so locale 0 holds the entries before the 409 key goes.
    // If the 409 key is missing, the open fails and that error is returned, with the 0 key already
    // created.
    const std::wstring version = L"TypeLib\\" + GuidText(LIBID_ZEMOKLV_HE13A0401) + L"\\1.0\\";
    HKEY target = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, (version + L"0").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &target, nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    HKEY source = nullptr;
    status = RegOpenKeyExW(HKEY_CLASSES_ROOT, (version + L"409").c_str(), 0, KEY_READ, &source);
    if (status == ERROR_SUCCESS) {
        status = RegCopyTreeW(source, nullptr, target);
        RegCloseKey(source);
    }
    RegCloseKey(target);
    return status == ERROR_SUCCESS ? com::DeleteRegistryTree(version + L"409") : HRESULT_FROM_WIN32(status);
}

// This keeps going after a failure so that every key is attempted, then returns the last failure
// seen.
HRESULT UnregisterClasses() {
    HRESULT outcome = S_OK;
    for (const ClassRow& row : kClasses) {
        for (const std::wstring& key : {L"CLSID\\" + GuidText(*row.id), LibraryName() + L"." + row.name}) {
            const HRESULT result = com::DeleteRegistryTree(key);
            if (FAILED(result)) outcome = result;
        }
    }
    return outcome;
}

}  // namespace
}  // namespace veltra::server

using namespace veltra::server;

extern "C" {

// This reads the shared count of objects, factories and locks without a lock.
HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_users == 0 ? S_OK : S_FALSE; }

// A new factory is made per request. Releasing the creation reference leaves only the one
// QueryInterface gave, or frees the factory if the interface was refused.
HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID id, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const ClassRow& row : kClasses) {
        if (id != *row.id) continue;
        auto* factory = new (std::nothrow) Factory(row);
        if (!factory) return E_OUTOFMEMORY;
        const HRESULT result = factory->QueryInterface(iid, out);
        factory->Release();
        return result;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// The order matters: the type library is registered, then moved to locale 0, then the classes that
// name it are written. Any failure stops the later steps.
HRESULT STDAPICALLTYPE DllRegisterServer() {
    std::wstring file = ModuleFile();
    veltra::com::ComPtr<ITypeLib> library;
    HRESULT result = LoadTypeLibEx(file.c_str(), REGKIND_NONE, library.out());
    if (SUCCEEDED(result)) result = RegisterTypeLib(library.get(), file.data(), nullptr);
    if (SUCCEEDED(result)) result = RegisterLibraryForLocaleZero();
    if (SUCCEEDED(result)) result = RegisterClasses(file);
    return result;
}

// Both steps always run. Unregistering uses locale 0 to match the move at registration. A class
// failure wins, and TYPE_E_REGISTRYACCESS from the library counts as success.
HRESULT STDAPICALLTYPE DllUnregisterServer() {
    const HRESULT classes = UnregisterClasses();
    const HRESULT library = UnRegisterTypeLib(LIBID_ZEMOKLV_HE13A0401, 1, 0, 0, veltra::com::kTypeLibSystem);
    if (FAILED(classes)) return classes;
    return library == TYPE_E_REGISTRYACCESS || SUCCEEDED(library) ? S_OK : library;
}

}  // extern "C"
