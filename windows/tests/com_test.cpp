// Loads the component as a host does, after regsvr32, and checks the server's
// outer shell: exports, resources, class factories, registration by ProgID,
// KernelInformation through IKernelInformation and through IDispatch, the
// unload count and errors through IErrorInfo.
// Then replays the traced operations through the reference host's COM library
// and compares the trace with the Linux build's, byte for byte.
// Usage: com_test <component file> <expected ServerPath> <host library> <Linux trace file>
#include <windows.h>
#include <olectl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZemoHartComps.h"
#include "com/com.hpp"
#include "component.h"

using veltra::com::ComPtr;
using veltra::com::ToUtf8;

namespace {

// Counts of passed and failed expectations across every check; wmain prints both and derives the
// exit code from failures.
int passes = 0;
int failures = 0;

// Prints one line per expectation and bumps exactly one of the two counters, so a check never
// stops the run.
void Expect(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    ++(ok ? passes : failures);
}

// Quotes non-null text, so a null BSTR prints as null and an empty one as "", which lets the
// expected values below tell the two apart.
std::string Text(BSTR text) {
    if (!text) return "null";
    std::string quoted(1, '"');
    quoted.append(ToUtf8(text)).push_back('"');
    return quoted;
}

// ---- resources --------------------------------------------------------------
std::vector<unsigned char> Resource(HMODULE module, LPCWSTR type, LPCWSTR name) {
    // FindResourceW takes the name before the type, the reverse of this helper's parameters; a
    // missing resource gives an empty vector, which the callers treat as absent.
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
    return {bytes, bytes + SizeofResource(module, found)};
}

// The expected resource is the four bytes 10 00 00 00 followed by the 16 bytes of the IID in
// memory order, 20 bytes in all, compared byte for byte with resource 1 of that type.
void CheckIdResource(HMODULE module, const wchar_t* type, REFIID iid, const char* name) {
    const auto bytes = Resource(module, type, MAKEINTRESOURCEW(1));
    std::vector<unsigned char> expected = {0x10, 0, 0, 0};
    const auto* id = reinterpret_cast<const unsigned char*>(&iid);
    expected.insert(expected.end(), id, id + 16);
    Expect(bytes == expected, std::string("resource ") + name + ": 10 00 00 00 and the identifier, 20 bytes");
}

void CheckResources(const std::wstring& file) {
    // Loading as a data file maps the image for its resources only, without running the
    // component's code.
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    Expect(module != nullptr, "the component file loads as data");
    if (!module) return;
    CheckIdResource(module, L"_IID_DDDATAMODEL", IID__DDDataModel, "_IID_DDDATAMODEL");
    CheckIdResource(module, L"_IID_KERNELINFORMATION", IID__KernelInformation, "_IID_KERNELINFORMATION");
    Expect(!Resource(module, L"TYPELIB", MAKEINTRESOURCEW(1)).empty(), "TYPELIB 1 present");
    Expect(!Resource(module, RT_GROUP_ICON, MAKEINTRESOURCEW(100)).empty(), "icon group 100 present");
    Expect(!Resource(module, RT_GROUP_ICON, MAKEINTRESOURCEW(101)).empty(), "icon group 101 present");
    // Icon images are checked by exact size, so any change to an embedded image fails here.
    Expect(Resource(module, RT_ICON, MAKEINTRESOURCEW(1)).size() == 3240, "icon image 1: 3240 bytes");
    Expect(Resource(module, RT_ICON, MAKEINTRESOURCEW(2)).size() == 7336, "icon image 2: 7336 bytes");
    wchar_t buffer[64] = {};
    // LoadStringW returns the character count without a terminator, which is then used as the
    // length to convert.
    const int length = LoadStringW(module, 1000, buffer, 64);
    Expect(ToUtf8(buffer, static_cast<std::size_t>(length)) == "KALVION", "string 1000 is KALVION");
    FreeLibrary(module);

    DWORD ignored = 0;
    // GetFileVersionInfoSizeW returns 0 when there is no version resource, leaving the vector
    // empty; the return below then skips every version check after reporting the failure.
    std::vector<unsigned char> version(GetFileVersionInfoSizeW(file.c_str(), &ignored));
    Expect(!version.empty() && GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(version.size()), version.data()),
           "version block readable");
    if (version.empty()) return;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    // The root path "\\" yields the fixed-size block; each 32-bit field holds two 16-bit parts,
    // high word first, so 0x00010004 reads as 1.4 and 0x00BC0027 as 188.39.
    VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &size);
    // dwFileOS 4 is VOS__WINDOWS32 and dwFileType 2 is VFT_DLL, the standard version-resource
    // constants.
    Expect(fixed && fixed->dwFileVersionMS == 0x00010004 && fixed->dwFileVersionLS == 0x00BC0027 &&
               fixed->dwProductVersionMS == 0x00010004 && fixed->dwProductVersionLS == 0x00BC0000 &&
               fixed->dwFileOS == 4 && fixed->dwFileType == 2 && fixed->dwFileFlags == 0,
           "numeric versions 1.4.188.39 and 1.4.188.0, 32-bit Windows DLL");
    // Expected entries of the 040904B0 string table; OLESelfRegister must be present with empty
    // text.
    const struct { const wchar_t* name; const char* value; } strings[] = {
        {L"CompanyName", "Kalvion"},          {L"ProductName", "Veltra / 50 / V1.06.0x"},
        {L"FileVersion", "1.04.0188"},        {L"ProductVersion", "1.4.188.39"},
        {L"InternalName", "ZEMOKLV_HE13A0401"}, {L"OriginalFilename", "ZEMOKLV_HE13A0401.dll"},
        {L"OLESelfRegister", ""},
    };
    for (const auto& string : strings) {
        wchar_t* value = nullptr;
        UINT chars = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + string.name;
        const bool found = VerQueryValueW(version.data(), path.c_str(), reinterpret_cast<void**>(&value), &chars);
        // The reported count can include the terminator, so wcsnlen trims to the real text; a
        // missing entry becomes <absent>, which matches no expected value.
        std::string text = found && value ? ToUtf8(value, wcsnlen(value, chars)) : "<absent>";
        Expect(text == string.value, "version string " + ToUtf8(string.name, wcslen(string.name)) + " = \"" + text + "\"");
    }
    // The translation entry is one pair of 16-bit language and code page, and it must match the
    // string table's name 040904B0.
    struct { WORD language, codePage; }* translation = nullptr;
    VerQueryValueW(version.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &size);
    Expect(translation && translation->language == 0x0409 && translation->codePage == 0x04B0, "translation 0409 04B0");
}

// ---- exports, factories, unloading -----------------------------------------------
void CheckExports(const std::wstring& file) {
    // This time the DLL is loaded normally so its exports can be called.
    HMODULE module = LoadLibraryW(file.c_str());
    Expect(module != nullptr, "the component file loads");
    if (!module) return;
    const char* names[] = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"};
    // Each export must also be reachable by ordinal, 1 to 4 in the order of names, and both
    // lookups must give the same address.
    for (int ordinal = 1; ordinal <= 4; ++ordinal) {
        const auto byName = GetProcAddress(module, names[ordinal - 1]);
        Expect(byName && byName == GetProcAddress(module, MAKEINTRESOURCEA(ordinal)),
               std::string(names[ordinal - 1]) + " at ordinal " + std::to_string(ordinal));
    }
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    auto getClassObject = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    auto canUnloadNow = reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));

    void* factory = nullptr;
    // IID_IDispatch serves here as a class identifier the component does not serve, so the call
    // must fail and leave the out pointer null.
    Expect(getClassObject(IID_IDispatch, IID_IClassFactory, &factory) == CLASS_E_CLASSNOTAVAILABLE && !factory,
           "DllGetClassObject with another CLSID: CLASS_E_CLASSNOTAVAILABLE");
    // With no factory or object alive yet the server must report that it can unload.
    Expect(canUnloadNow() == S_OK, "DllCanUnloadNow: S_OK with nothing alive");

    ComPtr<IClassFactory> classFactory;
    Expect(SUCCEEDED(getClassObject(CLSID_KernelInformation, IID_IClassFactory,
                                    reinterpret_cast<void**>(classFactory.out()))),
           "DllGetClassObject gives KernelInformation's factory");
    if (!classFactory) return;
    ComPtr<IUnknown> first, second;
    // Two instances from one factory must be distinct objects.
    classFactory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(first.out()));
    classFactory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(second.out()));
    Expect(first && second && first.get() != second.get(), "a new instance per request");
    // After the lock, the factory and both instances are released, so only the lock can keep
    // DllCanUnloadNow at S_FALSE.
    classFactory->LockServer(TRUE);
    classFactory = {};
    first = {};
    second = {};
    Expect(canUnloadNow() == S_FALSE, "DllCanUnloadNow: S_FALSE while the server is locked");
    ComPtr<IClassFactory> again;
    // A fresh factory is fetched only to undo the lock; once it is released too, nothing should
    // keep the server loaded.
    getClassObject(CLSID_KernelInformation, IID_IClassFactory, reinterpret_cast<void**>(again.out()));
    again->LockServer(FALSE);
    again = {};
    Expect(canUnloadNow() == S_OK, "DllCanUnloadNow: S_OK once objects and locks are gone");
    FreeLibrary(module);
}

// ---- the classes through the registry ------------------------------------------
template <class I>
ComPtr<I> Create(REFCLSID id) {
    // A failed creation leaves the pointer null, which is how callers detect it.
    ComPtr<I> object;
    CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, __uuidof(I), reinterpret_cast<void**>(object.out()));
    return object;
}

void CheckCreation() {
    // Each class is looked up by ProgID through the registry, so these checks need the component
    // registered beforehand, as the usage notes.
    const struct { const wchar_t* progId; const CLSID* id; const IID* hostInterface; } classes[] = {
        {L"ZEMOKLV_HE13A0401.KernelInformation", &CLSID_KernelInformation, &IID_IKernelInformation},
        {L"ZEMOKLV_HE13A0401.DDDataModel", &CLSID_DDDataModel, &IID_IDDDataModel},
    };
    for (const auto& row : classes) {
        const std::string name = ToUtf8(row.progId, wcslen(row.progId));
        CLSID byProgId{};
        Expect(SUCCEEDED(CLSIDFromProgID(row.progId, &byProgId)) && byProgId == *row.id,
               name + ": the ProgID names the CLSID");
        // Creation is tried both with the compiled-in CLSID and with the one the registry
        // returned, so a mismatch in either path fails separately.
        for (const CLSID* id : {row.id, static_cast<const CLSID*>(&byProgId)}) {
            void* object = nullptr;
            const HRESULT created = CoCreateInstance(*id, nullptr, CLSCTX_INPROC_SERVER, *row.hostInterface, &object);
            Expect(SUCCEEDED(created) && object, name + ": CoCreateInstance for the host interface");
            if (object) static_cast<IUnknown*>(object)->Release();
        }
    }
}

// Gives the picture size in pixels at 96 DPI, or 0 by 0 for a null picture or one without
// IPicture.
std::pair<long, long> PictureSize(IPictureDisp* picture) {
    ComPtr<IPicture> view;
    if (!picture || FAILED(picture->QueryInterface(IID_IPicture, reinterpret_cast<void**>(view.out())))) return {0, 0};
    OLE_XSIZE_HIMETRIC width = 0, height = 0;
    view->get_Width(&width);
    view->get_Height(&height);
    // HIMETRIC units are hundredths of a millimetre, 2540 to the inch; for example 847 becomes
    // MulDiv(847, 96, 2540) = 32 pixels.
    return {MulDiv(width, 96, 2540), MulDiv(height, 96, 2540)};
}

// expectedFolder is the second command-line argument, compared as ServerPath.
void CheckKernelInformation(const std::string& expectedFolder) {
    auto kernel = Create<IKernelInformation>(CLSID_KernelInformation);
    Expect(bool(kernel), "KernelInformation created");
    if (!kernel) return;
    // Calls one BSTR property getter through a member pointer, quotes the value with Text and
    // frees the BSTR.
    auto text = [&](HRESULT (STDMETHODCALLTYPE IKernelInformation::*get)(BSTR*)) {
        BSTR value = nullptr;
        ((*kernel.get()).*get)(&value);
        std::string result = Text(value);
        SysFreeString(value);
        return result;
    };
    // Expected values carry quotes because Text adds them; GetLocalVersion's value begins with a
    // space, which the match requires exactly.
    const struct { HRESULT (STDMETHODCALLTYPE IKernelInformation::*get)(BSTR*); std::string expected; const char* name; } texts[] = {
        {&IKernelInformation::get_ServerName, "\"ZEMOKLV_HE13A0401.dll\"", "ServerName"},
        {&IKernelInformation::get_ManufacturerName, "\"Kalvion\"", "ManufacturerName"},
        {&IKernelInformation::get_GetLocalVersion, "\" 1.4.188.39\"", "GetLocalVersion"},
        {&IKernelInformation::get_ExternalHelpFile, "\"\"", "ExternalHelpFile"},
        {&IKernelInformation::get_DeviceName, "\"Veltra / 50 / V1.06.0x\"", "DeviceName"},
        {&IKernelInformation::get_DeviceDescription, "\"Flow (Electromagnetic)\"", "DeviceDescription"},
        {&IKernelInformation::get_ServerPath, "\"" + expectedFolder + "\"", "ServerPath"},
    };
    for (const auto& row : texts) {
        const std::string actual = text(row.get);
        Expect(actual == row.expected, std::string(row.name) + " = " + actual);
    }
    // Ids 0, -1 and 13 must give a null BSTR, while 7 and 10 give an empty string; Text keeps
    // these outcomes apart.
    const struct { long id; const char* expected; } menus[] = {
        {0, "null"}, {-1, "null"}, {13, "null"}, {1, "\"UploadMenuDTM\""}, {4, "\"menuObserveTrend\""},
        {5, "\"menuObserveTrend\""}, {7, "\"\""}, {10, "\"\""}, {12, "\"__ZEMO__connection_menu\""},
    };
    for (const auto& row : menus) {
        BSTR value = nullptr;
        kernel->get_StdMenuEntry(row.id, &value);
        Expect(Text(value) == row.expected, "StdMenuEntry(" + std::to_string(row.id) + ") = " + Text(value));
        SysFreeString(value);
    }
    // Every index tried must give null, which Text would otherwise print as null too, so the
    // pointer itself is compared.
    for (long index : {0L, 1L, 7L}) {
        BSTR value = nullptr;
        kernel->get_ExtMenuEntry(index, &value);
        Expect(value == nullptr, "ExtMenuEntry(" + std::to_string(index) + ") is null");
        SysFreeString(value);
    }
    // Sentinel values: the call must leave the number at 7 and the very same name pointer,
    // compared by address, not by text.
    LONG applicationId = 7;
    BSTR name = SysAllocString(L"keep"), description = nullptr;
    const BSTR passedName = name;
    kernel->GetExtMenuDescription(1, &applicationId, &name, &description);
    Expect(applicationId == 7 && name == passedName && description == nullptr,
           "GetExtMenuDescription leaves its by-reference arguments");
    SysFreeString(name);

    ComPtr<IPictureDisp> maker, device, deviceAgain;
    kernel->get_ManufacturerIcon(maker.out());
    kernel->get_DeviceIcon(device.out());
    // DeviceIcon is requested twice so the two pictures can be compared by address.
    kernel->get_DeviceIcon(deviceAgain.out());
    Expect(PictureSize(maker.get()) == std::pair{32L, 32L}, "ManufacturerIcon: 32 x 32");
    Expect(PictureSize(device.get()) == std::pair{48L, 48L}, "DeviceIcon: 48 x 48");
    Expect(device && deviceAgain && device.get() != deviceAgain.get(), "DeviceIcon: a new picture per call");

    // Late-bound, as a script host calls it.
    ComPtr<IDispatch> dispatch;
    // dispatch comes from QueryInterface and is the one whose type information is checked below.
    kernel->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.out()));
    // hostDispatch uses the IKernelInformation pointer itself as an IDispatch, the vtable a
    // late-bound caller of the host interface reaches.
    ComPtr<IDispatch> hostDispatch(kernel.get());
    kernel.get()->AddRef();
    LPOLESTR member = const_cast<LPOLESTR>(L"DeviceName");
    DISPID id = 0;
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{};
    // Resolves the property's DISPID by name with locale 0 before invoking it as a property get
    // with no arguments.
    const bool named = SUCCEEDED(hostDispatch->GetIDsOfNames(IID_NULL, &member, 1, 0, &id));
    const bool invoked = named && SUCCEEDED(hostDispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                                                                 &result, nullptr, nullptr));
    Expect(invoked && V_VT(&result) == VT_BSTR && ToUtf8(V_BSTR(&result)) == "Veltra / 50 / V1.06.0x",
           "IKernelInformation through IDispatch: DeviceName");
    VariantClear(&result);
    UINT count = 0;
    ComPtr<ITypeInfo> info;
    // The IDispatch from QueryInterface must offer exactly one type info, describing
    // _KernelInformation.
    Expect(dispatch && SUCCEEDED(dispatch->GetTypeInfoCount(&count)) && count == 1 &&
               SUCCEEDED(dispatch->GetTypeInfo(0, 0, info.out())),
           "_KernelInformation: IDispatch with its type information");
    if (info) {
        TYPEATTR* attributes = nullptr;
        info->GetTypeAttr(&attributes);
        // cFuncs of 0 means the dispatch interface declares no functions of its own.
        Expect(attributes && attributes->guid == IID__KernelInformation && attributes->cFuncs == 0,
               "_KernelInformation: no members of its own");
        if (attributes) info->ReleaseTypeAttr(attributes);
    }
}

// Null arguments are expected to make InitVariables fail and leave a non-empty description in the
// thread's error info.
void CheckErrorInfo() {
    auto model = Create<IDDDataModel>(CLSID_DDDataModel);
    if (!model) return;
    const HRESULT result = model->InitVariables(nullptr, nullptr, nullptr);
    IErrorInfo* info = nullptr;
    BSTR description = nullptr;
    // GetErrorInfo returns S_FALSE when no error info is set, leaving the description null, which
    // fails the expectation.
    if (GetErrorInfo(0, &info) == S_OK && info) {
        info->GetDescription(&description);
        info->Release();
    }
    Expect(FAILED(result) && description && SysStringLen(description) > 0,
           "a failed call reports its description through IErrorInfo: " + Text(description));
    SysFreeString(description);
}

// A file that cannot be opened reads as empty text.
std::string ReadFile(const wchar_t* path) {
    std::string text;
    if (FILE* file = _wfopen(path, L"rb")) {
        char buffer[65536];
        for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, read);
        std::fclose(file);
    }
    return text;
}

void CheckTraces(const wchar_t* hostLibrary, const wchar_t* linuxTrace) {
    HMODULE host = LoadLibraryW(hostLibrary);
    using Replay = HRESULT(STDAPICALLTYPE*)(char**);
    auto replay = host ? reinterpret_cast<Replay>(reinterpret_cast<void*>(GetProcAddress(host, "VeltraRefHost_Replay")))
                       : nullptr;
    Expect(replay != nullptr, "the host library offers the trace replay");
    if (!replay) return;
    char* trace = nullptr;
    const HRESULT result = replay(&trace);
    // A null trace counts as empty text; CoTaskMemFree accepts null.
    std::string windows = trace ? trace : "";
    CoTaskMemFree(trace);
    // On failure the code and the error-info description are printed, but the comparison still
    // runs.
    if (FAILED(result)) {
        IErrorInfo* info = nullptr;
        BSTR description = nullptr;
        if (GetErrorInfo(0, &info) == S_OK && info) {
            info->GetDescription(&description);
            info->Release();
        }
        std::printf("replay failed: 0x%08lx %s\n", static_cast<unsigned long>(result), Text(description).c_str());
        SysFreeString(description);
    }
    const std::string linux = ReadFile(linuxTrace);
    std::size_t line = 1, at = 0;
    while (at < windows.size() && at < linux.size() && windows[at] == linux[at]) {
        if (windows[at] == '\n') ++line;
        ++at;
    }
    // An empty Linux trace never passes, even when the replay also produced nothing.
    const bool same = SUCCEEDED(result) && !linux.empty() && windows == linux;
    Expect(same, "the traces agree with Linux byte for byte (" + std::to_string(windows.size()) + " bytes)" +
                     (same ? "" : ", first difference in line " + std::to_string(line)));
    if (!same) {
        // On a mismatch the Windows trace is saved beside the Linux one with a .windows suffix for
        // comparison.
        std::wstring path = std::wstring(linuxTrace) + L".windows";
        if (FILE* file = _wfopen(path.c_str(), L"wb")) {
            std::fwrite(windows.data(), 1, windows.size(), file);
            std::fclose(file);
        }
    }
}

}  // namespace

// Exits with 2 for a wrong argument count, otherwise 0 when no expectation failed and 1 when any
// did.
int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: com_test <component file> <expected ServerPath> <host library> <Linux trace>\n");
        return 2;
    }
    // A single-threaded apartment, matching the Apartment threading model the reference host
    // library registers for its classes.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CheckResources(argv[1]);
    CheckExports(argv[1]);
    CheckCreation();
    CheckKernelInformation(ToUtf8(argv[2], wcslen(argv[2])));
    CheckErrorInfo();
    CheckTraces(argv[3], argv[4]);
    CoUninitialize();
    std::printf("com_test: %d passed, %d failed\n", passes, failures);
    return failures == 0 ? 0 : 1;
}
