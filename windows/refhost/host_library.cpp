// The reference host's COM library: registering it registers the host type
// library ZemoHartComps, so that components can import its interfaces and
// clients can call them late-bound.
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "ZemoHartComps.h"
#include "com/com.hpp"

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

extern "C" {

HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_OK; }

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID, REFIID, void** out) {
    if (out) *out = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
    std::wstring file = ModuleFile();
    veltra::com::ComPtr<ITypeLib> library;
    HRESULT result = LoadTypeLibEx(file.c_str(), REGKIND_NONE, library.out());
    return FAILED(result) ? result : RegisterTypeLib(library.get(), file.data(), nullptr);
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    const HRESULT result = UnRegisterTypeLib(LIBID_ZemoHartComps, 1, 0, 0, SYS_WIN32);
    return result == TYPE_E_REGISTRYACCESS ? S_OK : result;
}

}  // extern "C"
