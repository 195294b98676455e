// The component's folder on Windows: the file this code was loaded from.
#include <windows.h>

#include <string>

#include "com/com.hpp"
#include "common/identity.hpp"
#include "frame/module_path.hpp"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace veltra::frame {

std::string ModuleFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(reinterpret_cast<HMODULE>(&__ImageBase), path.data(),
                                                static_cast<DWORD>(path.size()));
        if (length == 0) break;
        if (length < path.size()) {
            path.resize(length);
            const auto slash = path.find_last_of(L"\\/");
            if (slash == std::wstring::npos) break;
            return com::ToUtf8(path.data(), slash);
        }
        path.resize(path.size() * 2);
    }
    throw host::Error(static_cast<std::int32_t>(0x80004005u), std::string(identity::kLibraryName.view()),
                      "the component's own file cannot be found");
}

}  // namespace veltra::frame
