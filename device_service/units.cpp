/*
 * Keeps the units that variables had before an enumeration is written, then reads back from the
 * device each valid variable whose unit has changed. Construct it before the write and call
 * ReadChanged after it.
 */
#include "device_service/units.hpp"

#include "device_service/carrying.hpp"
#include "refhost/type_kinds.hpp"

namespace veltra::device_service {

UnitsBefore::UnitsBefore(Device& device, const std::string& written) {
    const auto* type = ComputedType(device, written);
    if (!type || type->kind != refhost::kind::kEnumerated) return;
    auto& host = device.host();
    for (const auto& name : device.Names(host::kKindVariable)) {
        const auto variable = host.ComputedVariable(device.model(), name);
        if (variable && variable->state().unit) units_.emplace_back(name, *variable->state().unit);
    }
}

void UnitsBefore::ReadChanged(Device& device, link::Master& master, const std::string& lang) const {
    auto& host = device.host();
    for (const auto& [name, unit] : units_) {
        const auto variable = host.ComputedVariable(device.model(), name);
        // An unset unit now counts as unchanged, and an unset validity counts as valid.
        if (!variable || variable->state().unit.value_or(unit) == unit ||
            !variable->state().validity.value_or(true))
            continue;
        const auto read = CarrierFor(device, name, kReadOperation);
        if (!read) continue;
        try {
            // Failures are swallowed one variable at a time, so one failed read does not stop the
            // rest.
            Transact(device, master, *read, lang, "read " + name + " in its new unit");
        } catch (const DeviceProblem&) {
            // Kept as it was: the write itself went through.
        }
    }
}

}  // namespace veltra::device_service
