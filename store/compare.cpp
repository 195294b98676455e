#include "store/compare.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/device_codes.hpp"
#include "device_service/device.hpp"
#include "device_service/secrets.hpp"
#include "host/types.hpp"

namespace veltra::store {
namespace {

// The device's own identity differs between sister meters by nature.
constexpr std::string_view kOwnIdentity = "device_id";

bool SameFloat(float single, double number) {
    if (std::isnan(single) || std::isnan(number)) return std::isnan(single) && std::isnan(number);
    // Beyond a float's range no double rounds to a finite float.
    if (std::abs(number) > std::numeric_limits<float>::max()) return static_cast<double>(single) == number;
    return static_cast<float>(number) == single;
}

}  // namespace

bool SameValue(const host::Variant& a, const host::Variant& b) {
    using host::VarType;
    if (!a.isNumeric() || !b.isNumeric()) return a == b;
    if (a.is(VarType::R4)) return SameFloat(a.as<float>(), b.toDouble());
    if (b.is(VarType::R4)) return SameFloat(b.as<float>(), a.toDouble());
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x == y || (std::isnan(x) && std::isnan(y));
}

Comparison::Comparison() {
    device_service::Device device;
    for (const auto& name : device.Names(host::kKindVariable)) {
        const auto variable = device.host().ComputedVariable(device.model(), name);
        const auto& classes = variable->OwnClasses()->state();
        const auto dynamic = classes.find(codes::kClassDynamic);
        const bool measured = dynamic != classes.end() && dynamic->second;
        // Access codes are not kept, so never compared.
        if (name != kOwnIdentity && !measured && !device_service::IsSecret(name)) compared_.push_back(name);
        known_.push_back(name);
    }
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
        if (!x && !y) return;
        if (x && y && SameValue(*x, *y)) return;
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
    unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
    for (const auto& variable : unknown) compare(variable);
    return differences;
}

std::vector<Difference> Compare(const Configuration& a, const Configuration& b) { return Comparison()(a, b); }

}  // namespace veltra::store
