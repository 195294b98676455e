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

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

std::wstring ModuleFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(reinterpret_cast<HMODULE>(&__ImageBase), path.data(),
                                                static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

}  // namespace

namespace {

// The classes the component creates, by host::ClassId, each a registered class of this library.
constexpr std::array<const CLSID*, veltra::host::kClassCount> kClassIds = {
#define CREATED_CLASS(Class, Interface, ...) &CLSID_##Class,
#include "host/classes.def"
};

// Creates the reference host's object of one class, behind its COM interface.
class Factory final : public IClassFactory {
public:
    explicit Factory(veltra::host::ClassId id) : id_(id) {}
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
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return veltra::com::Guarded([&] { *out = veltra::com::Unwrap(veltra::host::CreateObject(id_), iid); });
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    veltra::host::ClassId id_;
    LONG references_ = 1;
};

std::wstring ClassKey(const CLSID& id) {
    wchar_t text[40] = {};
    StringFromGUID2(id, text, 40);
    return std::wstring(L"CLSID\\") + text;
}

HRESULT SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY handle = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr);
    if (status == ERROR_SUCCESS) {
        status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }
    return HRESULT_FROM_WIN32(status);
}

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
    std::wstring file = ModuleFile();
    veltra::com::ComPtr<ITypeLib> library;
    HRESULT result = LoadTypeLibEx(file.c_str(), REGKIND_NONE, library.out());
    if (SUCCEEDED(result)) result = RegisterTypeLib(library.get(), file.data(), nullptr);
    for (const CLSID* id : kClassIds) {
        if (SUCCEEDED(result)) result = SetValue(ClassKey(*id) + L"\\InprocServer32", nullptr, file);
        if (SUCCEEDED(result)) result = SetValue(ClassKey(*id) + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    }
    return result;
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    for (const CLSID* id : kClassIds) RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey(*id).c_str());
    const HRESULT result = UnRegisterTypeLib(LIBID_ZemoHartComps, 1, 0, 0, SYS_WIN32);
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
