#include "trace/replay.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "entry/entry.hpp"
#include "device_service/operations.hpp"
#include "refhost/host.hpp"
#include "refhost/objects.hpp"
#include "device_service/device.hpp"
#include "device_service/values.hpp"

namespace veltra::trace {
namespace {

void Append(std::string& text, std::string_view heading, const refhost::TracedRun& run) {
    text.append("## ").append(heading).append("\n").append(run.Text());
}

// Device states besides the built-in profile that the hand-derived traces pin:
// a module not fitted, service access, a parameter index with no element, and
// an assignment that resolves nothing (reference errors reported both ways).
constexpr std::array<std::array<std::string_view, 2>, 4> kDeviceStates = {{
    {"HWBLOCKTABLEENTRY3=255", ""},
    {"HMISTATELOCKING=2", ""},
    {"varIdx11=1646", "varIdx12=5"},
    {"CURROUTPASSIGN=empty", ""},
}};

// Every registered item's attribute operation, and the validity operations, in
// the order of registration.
void ReplayItems(std::string& text, device_service::Device& session, std::string_view state) {
    for (const auto& item : session.host().items().items()) {
        auto generic = std::dynamic_pointer_cast<refhost::DevItem>(item);
        if (!generic) continue;
        const auto reference = generic->reference();
        const std::string name = refhost::NameOf(reference);
        const std::int32_t kind = reference->Kind();
        for (const auto& operation : device_service::Operations()) {
            if (operation.itemKind != kind) continue;
            if (&operation != device_service::AttributesOperation(kind) && !operation.kindWord.ends_with("-validity")) continue;
            std::string heading = std::string(operation.kindWord) + " " + name;
            if (!state.empty()) heading.append(" [").append(state).append("]");
            Append(text, heading, operation.run(session, name).run);
        }
    }
}

}  // namespace

std::string Replay() {
    std::string text;
    device_service::Device session;
    host::IDDDataModel& model = session.model();

    // Each Init operation on an empty host of its own.
    for (const auto& init : device_service::kInitOperations) {
        refhost::Host empty;
        Append(text, init.name, empty.RunTraced({empty.ComponentModel(), empty.CommandList(), empty.RelationList()}, [&] {
            (model.*init.member)(empty.ComponentModel(), empty.CommandList(), empty.RelationList());
        }));
    }

    // A host call that fails: its error reaches the component and comes back
    // to the host unchanged, ending the operation there.
    {
        refhost::Host failing;
        failing.Trace().FailNext("IDevCommand.Item", host::Error(-5, "host", "no item"));
        Append(text, "InitCommands, IDevCommand.Item failing",
               failing.RunTraced({failing.ComponentModel(), failing.CommandList(), failing.RelationList()}, [&] {
                   model.InitCommands(failing.ComponentModel(), failing.CommandList(), failing.RelationList());
               }));
    }

    ReplayItems(text, session, "");
    for (const auto& state : kDeviceStates) {
        std::vector<refhost::Assignment> values;
        std::string shown;
        for (std::string_view setting : state) {
            if (setting.empty()) continue;
            values.push_back(*device_service::ParseAssignment(setting));
            shown.append(shown.empty() ? "" : " ").append(setting);
        }
        device_service::Device changed(values);
        ReplayItems(text, changed, shown);
    }
    return text;
}

}  // namespace veltra::trace
