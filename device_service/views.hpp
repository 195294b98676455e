// What people see of the device's items, typed: a variable's label, value as
// people read it (scaled, with its unit and enumeration text), whether it is
// valid and writable; a menu's entries; a method's label; one computed item of
// any kind as a few rows; the component's own identity. Every view is computed
// now, untraced, from the host's objects; texts are in the language asked for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device_service/device.hpp"
#include "device_service/operations.hpp"
#include "device_service/tree.hpp"
#include "host/comps.hpp"
#include "refhost/objects.hpp"

namespace veltra::device_service {

// A variable's parts an edit needs: its choices, limits and actions.
struct VariableDetail {
    std::string label;  // the name where there is none
    std::string unit;
    bool valid = true;
    bool writable = true;
    host::Ptr<refhost::VariableType> typeObject;  // held: a later computation replaces the variable's
    const refhost::VariableTypeState* type = nullptr;
    std::vector<std::string> preEdit;
    std::vector<std::string> postEdit;
};

// The items of a device's host, each computed untraced when asked for; errors()
// are the texts those computations added to the host's error list.
class ItemViews final : public TreeSource {
public:
    ItemViews(Device& device, std::string_view lang);

    MenuView Menu(const std::string& name) override;
    TreeNode Variable(const std::string& name) override;
    TreeNode Method(const std::string& name) override;
    VariableDetail Detail(const std::string& name);
    std::vector<std::string> errors() const;

private:
    Device& device_;
    std::string_view lang_;
    std::size_t errorsBefore_;
};

// A value of a variable as people read it, from the variable as last computed:
// scaled, in its display format (DisplayFormatted), with its unit and the text
// of its enumeration entry; a text quoted. Every place that shows a variable's
// value to people goes through here; JSON keeps the exact number.
std::string ValueForPeople(const host::Variant& value, const refhost::DevVariable& variable,
                           std::string_view lang);
// The variable's current value.
std::string ValueForPeople(const refhost::Host& host, const std::string& name,
                           const refhost::DevVariable& variable, std::string_view lang);
// A value of the named variable, its type and unit computed now for the host's
// values; a name that is no registered variable (a method's own) gives ValueText.
std::string ValueForPeople(Device& device, const std::string& name, const host::Variant& value,
                           std::string_view lang);

// "1 (VOLUME FLOW)", an enumeration's value as ValueForPeople shows it, as
// "VOLUME FLOW" where only the text matters (a header); any other text as it is.
std::string EntryText(const std::string& shown);

// One computed item as people read it: its label where it has one, and rows of
// what its kind holds (a variable's value, validity and writability; a menu's
// entries; an array's elements; ...).
struct ItemSummary {
    struct Row {
        std::string key;
        std::string text;
    };
    std::optional<std::string> label;
    std::vector<Row> rows;
};
ItemSummary Summarize(const refhost::Host& host, const std::string& name, const Outcome& outcome,
                      std::string_view lang);

// Every identity answer of KernelInformation, as the host receives it.
struct ComponentInfo {
    struct Picture {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t bitsPerPixel = 0;
    };
    // The standard places the host asks about, and a few it never fills.
    static constexpr std::int32_t kPlaces = 14;

    std::string deviceName;
    std::string deviceDescription;
    std::string manufacturerName;
    std::string serverName;
    std::string serverPath;
    std::string localVersion;
    std::string externalHelpFile;
    host::NullableString extMenuEntry;
    Picture manufacturerIcon;
    Picture deviceIcon;
    std::array<host::NullableString, kPlaces> stdMenuEntry;
};
ComponentInfo ReadComponentInfo(host::IKernelInformation& information);

}  // namespace veltra::device_service
