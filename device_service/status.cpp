/*
 * Turns the host's status values into what people read. UpdateHeader stores whether the last
 * exchange failed, then runs the description's header_status_update method untraced. StatusBits
 * gathers device_status and each variable whose name starts with xmtr_specific_status_, then lists
 * the label and language-picked text of every set bit.
 */
#include "device_service/status.hpp"

#include <cstdint>

#include "device_service/texts.hpp"
#include "device_service/views.hpp"
#include "refhost/method_run.hpp"

namespace veltra::device_service {

void UpdateHeader(Device& device, bool lastExchangeFailed) {
    // Stored before the method runs, so that the method works from this exchange's outcome.
    device.host().SetValue("__ZEMO__LASTCOMMUNICATIONSTATUS", host::Variant::UI1(lastExchangeFailed ? 1 : 0));
    refhost::MethodRun run(device.host(), device.model(), {});
    device.host().RunUntraced([&] { run.Execute("header_status_update"); });
}

std::optional<Carrier> StatusCarrier(Device& device) {
    return CarrierFor(device, "xmtr_specific_status_0", kReadOperation);
}

std::vector<StatusBit> StatusBits(Device& device, std::string_view lang) {
    std::vector<std::string> names = {"device_status"};
    for (auto& name : device.Names(host::kKindVariable)) {
        if (name.starts_with("xmtr_specific_status_")) names.push_back(std::move(name));
    }
    ItemViews views(device, lang);
    std::vector<StatusBit> set;
    for (const auto& name : names) {
        const auto value = device.host().Value(name);
        // A value that is not numeric counts as no bits set, and a fractional one is truncated.
        const std::int64_t bits = value.isNumeric() ? static_cast<std::int64_t>(value.toDouble()) : 0;
        if (bits == 0) continue;
        const VariableDetail detail = views.Detail(name);
        if (!detail.type) continue;
        for (const auto& [mask, entry] : detail.type->bitEnumValues) {
            // Each bit listed in the type is tested on its own: with bits 0x05, mask 0x04 is
            // listed and mask 0x02 is not.
            if ((bits & mask) == 0) continue;
            auto own = refhost::OwnOf<refhost::BitEnumValue>(entry);
            set.push_back(
                {detail.label, own ? std::string(PickLanguage(own->state().description.value_or(""), lang))
                                   : std::string()});
        }
    }
    return set;
}

}  // namespace veltra::device_service
