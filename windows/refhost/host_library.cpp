// The reference host's COM library: registering it registers the host type
// library ZemoHartComps, so that components can import its interfaces and
// clients can call them late-bound.
#include <windows.h>
#include <oleauto.h>

#include <array>
#include <cstring>
#include <new>
#include <string>

#include "ZemoHartComps.h"
#include "com/com.hpp"
#include "trace/replay.hpp"


namespace {

// The classes the component creates, by host::ClassId, each a registered class of this library.
constexpr std::array<const CLSID*, veltra::host::kClassCount> kClassIds = {
#define CREATED_CLASS(Class, Interface, ...) &CLSID_##Class,
#include "host/classes.def"
};

// Creates the reference host's object of one class, behind its COM interface.
class Factory final : public veltra::com::ClassFactory {
public:
    explicit Factory(veltra::host::ClassId id) : id_(id) {}
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    HRESULT NewInstance(REFIID iid, void** out) override {
        return veltra::com::Guarded([&] { *out = veltra::com::Unwrap(veltra::host::CreateObject(id_), iid); });
    }

    veltra::host::ClassId id_;
};

std::wstring ClassKey(const CLSID& id) { return L"CLSID\\" + veltra::com::GuidText(id); }

}  // namespace

extern "C" {

// The host's objects live as long as the components hold them; the library stays.
HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID id, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (std::size_t index = 0; index < kClassIds.size(); ++index) {
        if (id != *kClassIds[index]) continue;
        auto* factory = new (std::nothrow) Factory(static_cast<veltra::host::ClassId>(index));
        if (!factory) return E_OUTOFMEMORY;
        const HRESULT result = factory->QueryInterface(iid, out);
        factory->Release();
        return result;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
    std::wstring file = veltra::com::ModuleFile();
    veltra::com::ComPtr<ITypeLib> library;
    HRESULT result = LoadTypeLibEx(file.c_str(), REGKIND_NONE, library.out());
    if (SUCCEEDED(result)) result = RegisterTypeLib(library.get(), file.data(), nullptr);
    for (const CLSID* id : kClassIds) {
        if (SUCCEEDED(result)) result = veltra::com::SetRegistryValue(ClassKey(*id) + L"\\InprocServer32", nullptr, file);
        if (SUCCEEDED(result)) result = veltra::com::SetRegistryValue(ClassKey(*id) + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    }
    return result;
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    for (const CLSID* id : kClassIds) veltra::com::DeleteRegistryTree(ClassKey(*id));
    const HRESULT result = UnRegisterTypeLib(LIBID_ZemoHartComps, 1, 0, 0, veltra::com::kTypeLibSystem);
    return result == TYPE_E_REGISTRYACCESS ? S_OK : result;
}

// Runs the traced operations of trace/replay.hpp against the registered
// component, with this library's reference host; the trace text, UTF-8, in
// memory from CoTaskMemAlloc that the caller frees.
HRESULT STDAPICALLTYPE VeltraRefHost_Replay(char** trace) {
    if (!trace) return E_POINTER;
    *trace = nullptr;
    return veltra::com::Guarded([&] {
        const std::string text = veltra::trace::Replay();
        *trace = static_cast<char*>(CoTaskMemAlloc(text.size() + 1));
        if (!*trace) throw std::bad_alloc();
        std::memcpy(*trace, text.c_str(), text.size() + 1);
    });
}

}  // extern "C"
