/*
 * Builds a device over a fresh data model. It registers every item with the host, checks each
 * given value names a registered variable before storing any, and then computes arrays,
 * collections and four code tables. Release and ReadByOthers pick the same set of items, so what
 * Recompute computes is never forgotten. Names lists the registered references of one kind.
 */
#include "device_service/device.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "device_service/refusal.hpp"
#include "entry/entry.hpp"
#include "refhost/objects.hpp"

namespace veltra::device_service {
namespace {

// The code tables whose entries other variables copy.
constexpr std::array<std::string_view, 4> kCodeTables = {"company_identification_code", "write_protect_code",
                                                         "flag_assignment", "physical_signaling_codes"};

// Whether other items read what is computed for this one: the items Prepare computes.
bool ReadByOthers(const refhost::DevItem& item) {
    // Arrays and collections always count; any other item counts only as a variable named in
    // kCodeTables.
    if (item.As<host::IDevArray>() || item.As<host::IDevCollection>()) return true;
    const auto reference = item.reference();
    if (refhost::KindOf(reference) != host::kKindVariable) return false;
    std::string fetched;
    const std::string_view name = refhost::NameOf(reference, fetched);
    return std::find(kCodeTables.begin(), kCodeTables.end(), name) != kCodeTables.end();
}

}  // namespace

Device::Device(std::span<const refhost::Assignment> values, std::string_view context)
    : model_(CreateDDDataModel()) {
    host_.Register(*model_);
    // Every name is checked before any value is stored, so a Refusal leaves none of the given
    // values in the store.
    for (const auto& value : values) RequireRegistered(host_, value.variable, host::kKindVariable, context);
    for (const auto& [name, value] : values) host_.SetValue(name, value);
    // This runs last so the computed attributes reflect the values just stored.
    Recompute();
}

void Device::Recompute() {
    const auto& kernel = host_.Kernel();
    const auto& componentModel = host_.ComponentModel();
    for (const auto& item : host_.items().items()) {
        auto generic = refhost::OwnOf<refhost::DevItem>(item);
        // Items the reference host does not own as DevItem are skipped.
        if (!generic) continue;
        std::string name = refhost::NameOf(generic->Reference());
        if (auto array = generic->As<host::IDevArray>()) {
            model_->ComputeArrayAttrs(kernel, componentModel, name, array);
        } else if (auto collection = generic->As<host::IDevCollection>()) {
            model_->ComputeCollectionAttrs(kernel, componentModel, name, collection);
        }
    }
    for (std::string_view table : kCodeTables) {
        std::string name(table);
        if (auto variable = host_.Find<host::IDevVariable>(name, host::kKindVariable)) {
            model_->ComputeVarAttrs(kernel, componentModel, name, variable);
        }
    }
}

void Device::Release(const host::Ptr<host::IDevItem>& item) {
    auto* generic = refhost::OwnOf<refhost::DevItem>(item.get());
    if (generic && !ReadByOthers(*generic)) generic->ForgetAttributes();
}

std::vector<std::string> Device::Names(std::int32_t kind) const {
    std::vector<std::string> names;
    // NameOf may write the name into |fetched|; emplace_back copies it into a new string before
    // the next iteration reuses the buffer.
    std::string fetched;
    for (const auto& item : host_.items().items()) {
        const auto reference = refhost::ReferenceOf(item);
        if (refhost::KindOf(reference) == kind) names.emplace_back(refhost::NameOf(reference, fetched));
    }
    return names;
}

}  // namespace veltra::device_service
