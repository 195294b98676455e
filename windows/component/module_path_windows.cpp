// The component's folder on Windows: the file this code was loaded from.
#include <string>

#include "com/com.hpp"
#include "common/identity.hpp"
#include "entry/module_path.hpp"

namespace veltra::entry {

std::string ModuleFolder() {
    const std::wstring file = com::ModuleFile();
    const auto separator = file.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        throw host::Error(static_cast<std::int32_t>(0x80004005u), std::string(identity::kLibraryName.view()),
                          "the component's own file cannot be found");
    }
    return com::ToUtf8(file.data(), separator);
}

}  // namespace veltra::entry
