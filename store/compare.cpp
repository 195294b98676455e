/*
 * Works out, once per Comparison, which variables configure the device, then lists where two
 * configurations differ on them. The constructor walks the variables of a freshly built
 * device_service::Device, keeping every name in known_ and only the configuring ones in compared_.
 * The call operator compares compared_ in that order, then each variable either configuration
 * holds that the description lacks, sorted by name.
 */
#include "store/compare.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/device_codes.hpp"
#include "device_service/device.hpp"
#include "device_service/secrets.hpp"
#include "device_service/values.hpp"
#include "host/types.hpp"

namespace veltra::store {
namespace {

// The device's own identity differs between sister meters by nature.
constexpr std::string_view kOwnIdentity = "device_id";

}  // namespace

Comparison::Comparison() {
    device_service::Device device;
    for (const auto& name : device.Names(host::kKindVariable)) {
        const auto variable = device.host().ComputedVariable(device.model(), name);
        // The class map is keyed by class code; a class counts only when it is present and set
        // true.
        const auto& classes = variable->OwnClasses()->state();
        const auto in = [&](std::int32_t code) {
            const auto found = classes.find(code);
            return found != classes.end() && found->second;
        };
        const bool measured = in(codes::kClassDynamic);
        // The methods' own helpers (local, no handling of their own: an index
        // a method last used) are the host's scratch, not the device's configuration.
        const bool helper = in(codes::kClassLocal) && variable->state().handling.empty();
        // Access codes are not kept, so never compared.
        if (name != kOwnIdentity && !measured && !helper && !device_service::IsSecret(name))
            compared_.push_back(name);
        // Every name is known, excluded ones too, so an excluded variable never comes back in the
        // pass over unknown names.
        known_.push_back(name);
    }
    // Sorted for the binary search in operator().
    std::sort(known_.begin(), known_.end());
}

std::vector<Difference> Comparison::operator()(const Configuration& a, const Configuration& b) const {
    std::vector<Difference> differences;
    const auto value = [](const Configuration& in,
                          const std::string& variable) -> std::optional<host::Variant> {
        const auto found = in.values.find(variable);
        if (found == in.values.end()) return std::nullopt;
        return found->second;
    };
    const auto compare = [&](const std::string& variable) {
        auto x = value(a, variable);
        auto y = value(b, variable);
        // A variable neither side holds is no difference; one held by only one side gives a
        // Difference with the other side empty, e.g. a has I2 5 and b lacks it.
        if (!x && !y) return;
        if (x && y && device_service::SameValue(*x, *y)) return;
        differences.push_back({.variable = variable, .a = std::move(x), .b = std::move(y)});
    };
    for (const auto& variable : compared_) compare(variable);
    // Variables of another description's configuration, by name.
    const auto known = [&](const std::string& variable) {
        return std::binary_search(known_.begin(), known_.end(), variable);
    };
    std::vector<std::string> unknown;
    for (const auto* in : {&a, &b}) {
        for (const auto& [variable, unused] : in->values) {
            if (!known(variable)) unknown.push_back(variable);
        }
    }
    std::sort(unknown.begin(), unknown.end());
    // A name held by both configurations was pushed twice; sorting and then unique leaves it once.
    unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
    for (const auto& variable : unknown) compare(variable);
    return differences;
}

// Builds the device and both lists again on every call; code that compares many pairs keeps one
// Comparison.
std::vector<Difference> Compare(const Configuration& a, const Configuration& b) { return Comparison()(a, b); }

}  // namespace veltra::store
