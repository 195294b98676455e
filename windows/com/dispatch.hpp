// IDispatch of a dual interface through its type information.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "ZemoHartComps.h"
#include "com/com.hpp"

namespace veltra::com {

// The vtable half of a dual interface: ITypeInfo::Invoke on the dispatch half
// would come back through IDispatch::Invoke.
inline HRESULT VtableTypeInfo(ITypeLib* library, REFIID iid, ITypeInfo** out) {
    ComPtr<ITypeInfo> info;
    HRESULT result = library->GetTypeInfoOfGuid(iid, info.out());
    if (FAILED(result)) return result;
    HREFTYPE vtable = 0;
    if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable))) {
        return info->GetRefTypeInfo(vtable, out);
    }
    *out = info.detach();
    return S_OK;
}

// The host library's interfaces, from the registry.
inline HRESULT HostTypeInfo(REFIID iid, ITypeInfo** out) {
    ComPtr<ITypeLib> library;
    HRESULT result = LoadRegTypeLib(LIBID_ZemoHartComps, 1, 0, 0, library.out());
    return FAILED(result) ? result : VtableTypeInfo(library.get(), iid, out);
}

using TypeInfoSource = HRESULT (*)(REFIID, ITypeInfo**);

// IDispatch of one dual interface `Dual` through its type information.
template <class Dual, TypeInfoSource Source>
class DispatchOf : public Dual {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return index == 0 ? Source(__uuidof(Dual), out) : DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        ComPtr<ITypeInfo> info;
        const HRESULT result = Source(__uuidof(Dual), info.out());
        return FAILED(result) ? result : info->GetIDsOfNames(names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override {
        ComPtr<ITypeInfo> info;
        const HRESULT loaded = Source(__uuidof(Dual), info.out());
        if (FAILED(loaded)) return loaded;
        return info->Invoke(static_cast<Dual*>(this), id, flags, params, result, exception, argument);
    }
};

}  // namespace veltra::com
