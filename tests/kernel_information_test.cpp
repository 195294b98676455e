// KernelInformation: the device's identity answers, the menus at the host's
// standard places, the two icons, and the folder the component is loaded from,
// both linked into this program and loaded at run time from a folder with blanks.

#include <dlfcn.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "entry/entry.hpp"
#include "entry/icons.hpp"
#include "host/comps.hpp"

namespace veltra {
namespace {

namespace fs = std::filesystem;
using host::NullableString;

constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// Prints a null string as null and an empty one as two quotes, so a failure shows which of the two
// came back.
std::string Show(const NullableString& text) { return text ? '"' + *text + '"' : "null"; }

// ---- menus at the host's standard places ---------------------------------------

struct MenuPlace {
    std::int32_t id;
    NullableString menu;  // nullopt: a null string; "": an allocated empty one

    // gtest uses this to print a parameter in failure messages, for example place 7 -> "".
    friend void PrintTo(const MenuPlace& place, std::ostream* out) {
        *out << "place " << place.id << " -> " << Show(place.menu);
    }
};

// Empty fixture: each MenuPlace in the instantiation below runs NamesTheMenuOfTheStandardPlace
// once.
class StdMenuEntry : public ::testing::TestWithParam<MenuPlace> {};

TEST_P(StdMenuEntry, NamesTheMenuOfTheStandardPlace) {
    // A fresh KernelInformation for each place; the whole optional is compared, so a null string
    // and an empty one do not match each other.
    const NullableString menu = CreateKernelInformation()->StdMenuEntry(GetParam().id);
    EXPECT_EQ(menu, GetParam().menu) << Show(menu);
}

// Places 1 to 12 have an entry, while 0, negatives, 13 and both int32 extremes must give a null
// string.
INSTANTIATE_TEST_SUITE_P(
    Places, StdMenuEntry,
    ::testing::Values(MenuPlace{1, "UploadMenuDTM"},
                      MenuPlace{2, "menu_Print_Offline"},
                      MenuPlace{3, "menu_Print_Online"},
                      MenuPlace{4, "menuObserveTrend"},  // 4 and 5 share their menu
                      MenuPlace{5, "menuObserveTrend"},
                      MenuPlace{6, "__ZEMO__status_display"},
                      MenuPlace{7, ""},  // 7 to 10: no menu, but not a null string
                      MenuPlace{8, ""},
                      MenuPlace{9, ""},
                      MenuPlace{10, ""},
                      MenuPlace{11, "menu_Simulation"},
                      MenuPlace{12, "__ZEMO__connection_menu"},
                      MenuPlace{0, std::nullopt},
                      MenuPlace{-1, std::nullopt},
                      MenuPlace{13, std::nullopt},
                      MenuPlace{kMinInt, std::nullopt},
                      MenuPlace{kMaxInt, std::nullopt}),
    [](const ::testing::TestParamInfo<MenuPlace>& place) {
        const std::int32_t id = place.param.id;
        // The extremes get their own names before the sign test, because negating the int32
        // minimum would overflow.
        if (id == kMinInt) return std::string("Min");
        if (id == kMaxInt) return std::string("Max");
        // Test names may not hold a minus sign, so -1 is named Minus1 and 13 is named 13.
        return id < 0 ? "Minus" + std::to_string(-id) : std::to_string(id);
    });

// ---- constant answers ----------------------------------------------------------

TEST(KernelInformation, AnswersTheDeviceConstants) {
    const auto info = CreateKernelInformation();
    EXPECT_EQ(info->ServerName(), "ZEMOKLV_HE13A0401.dll");
    EXPECT_EQ(info->GetLocalVersion(), " 1.4.188.39");  // the leading blank is part of it
    EXPECT_EQ(info->DeviceName(), "Veltra / 50 / V1.06.0x");
    EXPECT_EQ(info->DeviceDescription(), "Flow (Electromagnetic)");
    EXPECT_EQ(info->ManufacturerName(), "Kalvion");
    // The device has no help file: no folder is put in front of nothing.
    EXPECT_EQ(info->ExternalHelpFile(), "");
}

TEST(KernelInformation, HasNoExtensionMenus) {
    const auto info = CreateKernelInformation();
    // The extremes and far-off indexes probe for any range that might answer.
    for (const std::int32_t index : {0, 1, -1, 1000, kMinInt, kMaxInt}) {
        EXPECT_EQ(info->ExtMenuEntry(index), std::nullopt) << "index " << index;
    }
}

TEST(KernelInformation, GetExtMenuDescriptionLeavesItsArgumentsAsPassed) {
    struct Arguments {
        std::int32_t index;
        std::int32_t applicationId;
        NullableString name;
        NullableString description;
    };
    // Mixes null and empty strings across both out-parameters, so a call that cleared, filled or
    // swapped either one would show.
    const Arguments cases[] = {
        {0, 0, std::nullopt, std::nullopt},
        {1, 42, "Totalizer reset", "Resets all three totalizers"},
        {-1, kMinInt, "", std::nullopt},
        {1000, kMaxInt, std::nullopt, ""},
    };
    const auto info = CreateKernelInformation();
    for (const Arguments& passed : cases) {
        // The call takes its arguments by reference: the copy is handed in and then compared with
        // the untouched original.
        Arguments after = passed;
        info->GetExtMenuDescription(after.index, after.applicationId, after.name, after.description);
        EXPECT_EQ(after.applicationId, passed.applicationId) << "index " << passed.index;
        EXPECT_EQ(after.name, passed.name) << "index " << passed.index << ": " << Show(after.name);
        EXPECT_EQ(after.description, passed.description)
            << "index " << passed.index << ": " << Show(after.description);
    }
}

// ---- icons ---------------------------------------------------------------------

struct Icon {
    const char* name;
    // A pointer to a member function, called below on the object made by CreateKernelInformation.
    host::Ptr<host::IPicture> (host::IKernelInformation::*load)();
    // Gives the bytes of the icon file built into the component.
    std::span<const std::uint8_t> (*file)();
    std::int32_t pixels;
    std::uint32_t imageBytes;  // what the icon resource of the Windows build holds
};

const Icon kIcons[] = {
    {"maker", &host::IKernelInformation::ManufacturerIcon, &entry::icons::Manufacturer, 32, 3240},
    {"device", &host::IKernelInformation::DeviceIcon, &entry::icons::Device, 48, 7336},
};

std::uint32_t LittleEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    // The top byte is widened to uint32 before the shift by 24, since a plain byte promotes to int
    // and could shift into its sign bit; for example bytes A8 0C 00 00 give 3240.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

TEST(KernelInformation, IconFilesHoldOneImageOfTheResourceSize) {
    for (const Icon& icon : kIcons) {
        SCOPED_TRACE(icon.name);
        const auto file = icon.file();
        // ICO layout: a 6-byte directory whose image count sits at offset 4, then one 16-byte
        // entry with width at 6, height at 7, data size at 14 and data offset at 18.
        constexpr std::size_t kDirectory = 6, kEntry = 16;
        ASSERT_GE(file.size(), kDirectory + kEntry);
        EXPECT_EQ(file[4], 1) << "images in the file";
        EXPECT_EQ(file[6], icon.pixels) << "width";
        EXPECT_EQ(file[7], icon.pixels) << "height";
        EXPECT_EQ(LittleEndian32(file, 14), icon.imageBytes) << "image data size";
        // Offset 22 means the image follows the single entry directly, so the maker icon's file is
        // 22 + 3240 = 3262 bytes.
        EXPECT_EQ(LittleEndian32(file, 18), kDirectory + kEntry) << "image data offset";
        EXPECT_EQ(file.size(), kDirectory + kEntry + icon.imageBytes);
    }
}

TEST(KernelInformation, EveryIconCallGivesANewPictureOfTheIconsSize) {
    const auto info = CreateKernelInformation();
    for (const Icon& icon : kIcons) {
        SCOPED_TRACE(icon.name);
        const auto first = ((*info).*icon.load)();
        const auto second = ((*info).*icon.load)();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Distinct addresses show that each call allocates its own picture rather than handing out
        // a shared one.
        EXPECT_NE(first.get(), second.get());
        for (const auto& picture : {first, second}) {
            EXPECT_EQ(picture->Width(), icon.pixels);
            EXPECT_EQ(picture->Height(), icon.pixels);
            EXPECT_EQ(picture->BitsPerPixel(), 24);
        }
    }
}

// ---- the component's folder ----------------------------------------------------

TEST(ServerPath, IsTheProgramsFolderWhenTheComponentIsLinkedIn) {
    // canonical resolves the /proc link to the real executable, so the folder matches what the
    // component reports when it is linked into this program.
    const fs::path program = fs::canonical("/proc/self/exe");
    const auto info = CreateKernelInformation();
    EXPECT_EQ(info->ServerPath(), program.parent_path().string());
}

// A fresh folder "<temp>/veltra dd XXXXXX/with blanks", removed with everything in it.
class FolderWithBlanks {
public:
    FolderWithBlanks() {
        // The temp folder is made canonical so the path compared later matches a resolved
        // location; mkdtemp replaces the six trailing X in place, which is why it needs a writable
        // buffer.
        std::string pattern = (fs::canonical(fs::temp_directory_path()) / "veltra dd XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            // Throws, so the test stops here instead of going on with the unfilled template path.
            throw fs::filesystem_error("mkdtemp", pattern, std::error_code(errno, std::generic_category()));
        }
        top_ = pattern;
        folder_ = top_ / "with blanks";
        fs::create_directory(folder_);
    }
    ~FolderWithBlanks() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing if removal fails.
        fs::remove_all(top_, ignored);
    }
    // Copying is deleted so that two objects cannot both remove the same folder.
    FolderWithBlanks(const FolderWithBlanks&) = delete;
    FolderWithBlanks& operator=(const FolderWithBlanks&) = delete;

    const fs::path& path() const { return folder_; }

private:
    fs::path top_;
    fs::path folder_;
};

struct LibraryCloser {
    // unique_ptr calls this only for a non-null handle, so a failed dlopen is never passed to
    // dlclose.
    void operator()(void* handle) const { dlclose(handle); }
};

TEST(ServerPath, IsTheSharedLibrarysFolderWhenLoadedAtRunTime) {
    const FolderWithBlanks folder;
    const fs::path library = folder.path() / fs::path(VELTRA_DD_SHARED_LIBRARY).filename();
    // The library is loaded from a copy in the blank-containing folder, so ServerPath can only
    // match by reporting where the loaded file lies, blanks included.
    fs::copy_file(VELTRA_DD_SHARED_LIBRARY, library);

    // RTLD_NOW resolves every symbol at load time, so a missing one fails at this assertion;
    // RTLD_LOCAL keeps the copy's symbols out of the global scope, where the linked-in component's
    // symbols already are.
    const std::unique_ptr<void, LibraryCloser> handle(dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL));
    ASSERT_NE(handle, nullptr) << dlerror();
    using Create = host::IKernelInformation* (*)();
    // The factory is looked up by its exported name in this handle, so the object it returns is
    // built by the copied library.
    const auto create = reinterpret_cast<Create>(dlsym(handle.get(), "VeltraDD_CreateKernelInformation"));
    ASSERT_NE(create, nullptr) << dlerror();

    // Released before the library is closed: its code lives there.
    const std::unique_ptr<host::IKernelInformation> info(create());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ServerPath(), folder.path().string());
    // The server name must not change with the folder the component is loaded from.
    EXPECT_EQ(info->ServerName(), "ZEMOKLV_HE13A0401.dll");
}

}  // namespace
}  // namespace veltra
