// ddhost describe in this process: it lets go of what was computed for each
// item once the item is shown, and must show every item all the same as a
// host that keeps everything it computed would.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "device_service/json.hpp"
#include "device_service/operations.hpp"
#include "tools/ddhost/queries.hpp"
#include "refhost/model.hpp"
#include "refhost/objects.hpp"
#include "device_service/device.hpp"

namespace veltra {
namespace {

using nlohmann::json;

const refhost::VariableState& AttributesOf(device_service::Device& session, const std::string& name) {
    const auto variable = session.host().Find<host::IDevVariable>(name, host::kKindVariable);
    return refhost::OwnOf<refhost::DevVariable>(variable)->state();
}

std::size_t EnumEntriesOf(const refhost::VariableState& variable) {
    const auto type = refhost::OwnOf<refhost::VariableType>(variable.type.value_or(nullptr));
    return type ? type->state().enumValues.size() : 0;
}

TEST(DescribeTest, ShowsEveryItemAsAHostThatKeepsWhatItComputedWould) {
    device_service::Device described;
    std::ostringstream out;
    ASSERT_EQ(ddhost::DescribeDevice(described, true, "en", out), 0);
    const json shown = json::parse(out.str())["items"];

    // The same items computed in the same order on a host that lets go of nothing.
    device_service::Device kept;
    std::size_t at = 0;
    for (const auto& item : kept.host().items().items()) {
        const auto reference = refhost::ReferenceOf(item);
        const std::int32_t kind = refhost::KindOf(reference);
        const std::string name = refhost::NameOf(reference);
        const device_service::Operation* operation = device_service::AttributesOperation(kind);
        if (!operation) continue;
        json expected = json::parse(device_service::OutcomeJson(operation->run(kept, name, device_service::Tracing::Off)));
        expected["kind"] = kind;
        expected["name"] = name;
        ASSERT_LT(at, shown.size());
        EXPECT_EQ(shown[at++], expected) << name;
    }
    EXPECT_EQ(at, shown.size());

    // A variable shown holds nothing computed any more; a code table other
    // variables copy entries from keeps its entries.
    const auto& flow = AttributesOf(described, "MEASVARVOLFLOW");
    EXPECT_FALSE(flow.label.has_value());
    EXPECT_EQ(EnumEntriesOf(AttributesOf(described, "SYSUNITVOLFLOW")), 0u);
    EXPECT_GT(EnumEntriesOf(AttributesOf(described, "company_identification_code")), 100u);
    EXPECT_TRUE(AttributesOf(kept, "MEASVARVOLFLOW").label.has_value());
}

}  // namespace
}  // namespace veltra
