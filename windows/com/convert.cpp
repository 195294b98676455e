// BSTR and UTF-8, VARIANT and Variant, HRESULT with IErrorInfo and host::Error.
#include <limits>

#include "com/com.hpp"

namespace veltra::com {

// WideCharToMultiByte runs twice: first with no buffer to learn the UTF-8 byte count, then to fill
// a string of exactly that size. The length, not a terminator, bounds the input, so embedded nulls
// are kept. A zero length returns early because there is nothing to size.
std::string ToUtf8(const wchar_t* text, std::size_t length) {
    if (length == 0) return {};
    const int wide = static_cast<int>(length);
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, wide, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, wide, result.data(), size, nullptr, nullptr);
    return result;
}

// SysStringLen gives the BSTR's stored length. A null BSTR and an empty one both become "", so the
// two cannot be told apart after conversion.
std::string ToUtf8(BSTR text) { return text ? ToUtf8(text, SysStringLen(text)) : std::string{}; }

// This uses the same two-pass sizing as ToUtf8, in the other direction: count the UTF-16 units,
// then fill exactly that many.
std::wstring ToWide(std::string_view text) {
    if (text.empty()) return {};
    const int narrow = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), narrow, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), narrow, result.data(), size);
    return result;
}

// An empty view still yields an allocated zero-length BSTR rather than null. A failed allocation
// is thrown as bad_alloc, which Guarded turns into E_OUTOFMEMORY.
BSTR ToBstr(std::string_view text) {
    const std::wstring wide = ToWide(text);
    BSTR result = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!result) throw std::bad_alloc();
    return result;
}

BSTR ToNullableBstr(const host::NullableString& text) { return text ? ToBstr(*text) : nullptr; }

// GetErrorInfo takes the thread's error object and clears it, so at most one Raise can read a
// given description. The callee's source replaces `call` only when it is non-empty.
void Raise(HRESULT result, std::string_view call) {
    std::string source(call), description;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR text = nullptr;
        if (SUCCEEDED(info->GetDescription(&text))) description = ToUtf8(text);
        SysFreeString(text);
        text = nullptr;
        if (SUCCEEDED(info->GetSource(&text)) && text && SysStringLen(text)) source = ToUtf8(text);
        SysFreeString(text);
        info->Release();
    }
    if (description.empty()) {
        // The callee left no description: the system's text for the code.
        wchar_t* text = nullptr;
        const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                                FORMAT_MESSAGE_IGNORE_INSERTS,
                                            nullptr, static_cast<DWORD>(result), 0,
                                            reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        // System message texts end in a line break, which the loop below strips. An unknown code
        // leaves the text empty, and then the fallback reads, for example, "IPicture.Width
        // failed".
        description = ToUtf8(text, length);
        LocalFree(text);
        while (!description.empty() && (description.back() == '\n' || description.back() == '\r')) description.pop_back();
        if (description.empty()) description = source + " failed";
    }
    // The raw HRESULT becomes the error's number, so Report can hand the same code back across a
    // later COM boundary.
    throw host::Error(static_cast<std::int32_t>(result), std::move(source), std::move(description));
}

namespace {

// This builds an error object from the source and description and installs it on the thread for
// the caller's GetErrorInfo. If any step fails, only the description is lost; `result` is returned
// either way.
HRESULT SetError(HRESULT result, std::string_view source, std::string_view description) {
    ICreateErrorInfo* create = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&create))) {
        create->SetSource(const_cast<LPOLESTR>(ToWide(source).c_str()));
        create->SetDescription(const_cast<LPOLESTR>(ToWide(description).c_str()));
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
            SetErrorInfo(0, info);
            info->Release();
        }
        create->Release();
    }
    return result;
}

}  // namespace

HRESULT Report(const host::Error& error) {
    // An error whose number is a success code, such as 0, is reported as E_FAIL with its text
    // kept, so the caller always sees a failure.
    const auto result = static_cast<HRESULT>(error.number());
    return SetError(SUCCEEDED(result) ? E_FAIL : result, error.source(), error.description());
}

// Exceptions that are not host::Error carry no source, so only their what() text reaches the
// caller.
HRESULT ReportUnknown(const char* what) { return SetError(E_FAIL, "", what); }

host::Variant FromVariant(const VARIANT& value) {
    // Only the by-value types listed are read. Arrays and VT_BYREF combinations fall to the
    // default and raise DISP_E_BADVARTYPE.
    switch (V_VT(&value)) {
        case VT_EMPTY: return host::Variant::Empty();
        case VT_NULL: return host::Variant::Null();
        case VT_I2: return host::Variant::I2(V_I2(&value));
        case VT_I4: return host::Variant::I4(V_I4(&value));
        case VT_UI1: return host::Variant::UI1(V_UI1(&value));
        case VT_R4: return host::Variant::R4(V_R4(&value));
        case VT_R8: return host::Variant::R8(V_R8(&value));
        // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE.
        case VT_BOOL: return host::Variant::Bool(V_BOOL(&value) != VARIANT_FALSE);
        case VT_BSTR: return host::Variant::Str(ToUtf8(V_BSTR(&value)));
        // Both object kinds go through Wrap, so a null pointer becomes Nothing.
        case VT_DISPATCH: return host::Variant::Obj(Wrap(V_DISPATCH(&value)));
        case VT_UNKNOWN: return host::Variant::Obj(Wrap(V_UNKNOWN(&value)));
        default:
            throw host::Error(static_cast<std::int32_t>(DISP_E_BADVARTYPE), "VARIANT",
                              "Variable uses an Automation type not supported");
    }
}

void ToVariant(const host::Variant& value, VARIANT* out) {
    // VariantInit leaves VT_EMPTY, which is already the answer for Empty.
    VariantInit(out);
    switch (value.type()) {
        case host::VarType::Empty: break;
        case host::VarType::Null: V_VT(out) = VT_NULL; break;
        case host::VarType::I2: V_VT(out) = VT_I2; V_I2(out) = value.as<std::int16_t>(); break;
        case host::VarType::I4: V_VT(out) = VT_I4; V_I4(out) = static_cast<LONG>(value.as<std::int32_t>()); break;
        case host::VarType::UI1: V_VT(out) = VT_UI1; V_UI1(out) = value.as<std::uint8_t>(); break;
        case host::VarType::R4: V_VT(out) = VT_R4; V_R4(out) = value.as<float>(); break;
        case host::VarType::R8: V_VT(out) = VT_R8; V_R8(out) = value.as<double>(); break;
        case host::VarType::Bool:
            V_VT(out) = VT_BOOL;
            V_BOOL(out) = value.as<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case host::VarType::Str:
            // The BSTR is made before the type tag is set, so if ToBstr throws, *out is still a
            // valid VT_EMPTY.
            V_BSTR(out) = ToBstr(value.as<std::string>());
            V_VT(out) = VT_BSTR;
            break;
        case host::VarType::Object:
            // The VARIANT takes over Unwrap's reference, the same ownership UnwrapAs assumes.
            // Nothing becomes VT_DISPATCH with a null pointer.
            V_DISPATCH(out) = static_cast<IDispatch*>(Unwrap(value.as<host::Variant::Object>(), IID_IDispatch));
            V_VT(out) = VT_DISPATCH;
            break;
    }
}

}  // namespace veltra::com
