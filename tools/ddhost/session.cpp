/*
 * Sets up the reference host for one run: the data model is created, every item registered, each
 * --set value checked against a registered variable and stored, and then Prepare computes, with
 * the host active and tracing paused, the attributes of every array and collection and of the four
 * code tables. Release lets an item drop what was computed for it after display, and ReadByOthers
 * keeps exactly the items Prepare computes, so a later read of them still finds their attributes.
 */
#include "session.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "command_line.hpp"
#include "entry/entry.hpp"
#include "refhost/objects.hpp"

namespace veltra::ddhost {
namespace {

// The code tables whose entries other variables copy.
constexpr std::array<std::string_view, 4> kCodeTables = {
    "company_identification_code", "write_protect_code", "flag_assignment", "physical_signaling_codes"};

// Whether other items read what is computed for this one: the items Prepare computes.
bool ReadByOthers(const refhost::DevItem& item) {
    // Arrays and collections are always kept, whatever their name.
    if (item.As<host::IDevArray>() || item.As<host::IDevCollection>()) return true;
    const auto reference = item.reference();
    // Only a variable can be one of the code tables; any other kind is released without its name
    // being looked at.
    if (refhost::KindOf(reference) != host::kKindVariable) return false;
    std::string fetched;
    const std::string_view name = refhost::NameOf(reference, fetched);
    return std::find(kCodeTables.begin(), kCodeTables.end(), name) != kCodeTables.end();
}

}  // namespace

Session::Session(const std::vector<Assignment>& values) : model_(CreateDDDataModel()) {
    // Items are registered before the values, since RequireRegistered refuses a name that is not
    // yet registered.
    host_.Register(*model_);
    for (const auto& [name, value] : values) {
        RequireRegistered(host_, name, host::kKindVariable, "--set");
        host_.SetValue(name, value);
    }
    // Prepare comes after the values so that what it computes reflects them.
    Prepare();
}

void Session::Prepare() {
    // The host stays active for the whole computation, and nothing computed here reaches the
    // trace.
    refhost::HostScope active(host_);
    refhost::Recorder::Pause untraced(host_.Trace());
    const auto& kernel = host_.Kernel();
    const auto& componentModel = host_.ComponentModel();
    for (const auto& item : host_.items().items()) {
        auto generic = refhost::OwnOf<refhost::DevItem>(item);
        // Items that are not the reference host's own DevItem are skipped.
        if (!generic) continue;
        std::string name = refhost::NameOf(generic->Reference());
        if (auto array = generic->As<host::IDevArray>()) {
            model_->ComputeArrayAttrs(kernel, componentModel, name, array);
        } else if (auto collection = generic->As<host::IDevCollection>()) {
            model_->ComputeCollectionAttrs(kernel, componentModel, name, collection);
        }
    }
    // The code tables are looked up by name; one the description lacks is skipped.
    for (std::string_view table : kCodeTables) {
        std::string name(table);
        if (auto variable = host_.Find<host::IDevVariable>(name, host::kKindVariable)) {
            model_->ComputeVarAttrs(kernel, componentModel, name, variable);
        }
    }
}

void Session::Release(const host::Ptr<host::IDevItem>& item) {
    auto* generic = refhost::OwnOf<refhost::DevItem>(item.get());
    if (generic && !ReadByOthers(*generic)) generic->ForgetAttributes();
}

}  // namespace veltra::ddhost
