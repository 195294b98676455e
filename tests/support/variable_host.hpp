// The reference host with every item of the data model registered, and the
// helpers the variable tests share: setting current values, finding a
// registered variable, computing a row's attributes into it under the trace,
// and reading back what the host holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/host_context.hpp"
#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "refhost/objects.hpp"
#include "variables/catalogue.hpp"
#include "variables/evaluator.hpp"

namespace veltra::test_support {

// Current values to set over the device profile, by variable name.
using Values = std::vector<std::pair<std::string, host::Variant>>;

inline host::Variant I2(int value) { return host::Variant::I2(static_cast<std::int16_t>(value)); }

// The catalogue row of a variable, from any group.
inline const variables::VariableRow& RowOf(std::string_view name) {
    for (const auto& row : variables::kVariables) {
        if (row.name == name) return row;
    }
    throw std::invalid_argument("no row " + std::string(name));
}

// The compact record the engine reads for a variable.
inline const variables::VariableRecord& RecordOf(std::string_view name) {
    for (const auto& record : variables::kVariableRecords) {
        if (std::string_view(record.name) == name) return record;
    }
    throw std::invalid_argument("no record " + std::string(name));
}

// The texts a row holds, for expectations that take them from the catalogue
// instead of writing them out again.
inline std::string LabelOf(std::string_view name) {
    const auto& label = RowOf(name).label;
    if (!label) throw std::invalid_argument("no label on " + std::string(name));
    return std::string(*label);
}
inline std::string HelpOf(std::string_view name) {
    const auto& help = RowOf(name).help;
    if (!help) throw std::invalid_argument("no help on " + std::string(name));
    return std::string(*help);
}

// The entry of that value in a row's own enumeration (its steps or its table).
inline variables::EnumStep EntryOf(std::string_view name, int value) {
    const auto& entries = RowOf(name).entries;
    for (const auto& step : entries.steps) {
        if (!step.isGuard() && step.value == value) return step;
    }
    if (value >= 0 && static_cast<std::size_t>(value) < entries.table.texts.size()) {
        return variables::Entry(value, entries.table.texts[static_cast<std::size_t>(value)]);
    }
    throw std::invalid_argument("no entry " + std::to_string(value) + " in " + std::string(name));
}
inline std::string EntryTextOf(std::string_view name, int value) {
    return std::string(EntryOf(name, value).description);
}

// The description of a row's bit entry.
inline std::string BitTextOf(std::string_view name, int mask) {
    for (const auto& bit : RowOf(name).entries.bits) {
        if (bit.mask == mask) return std::string(bit.description);
    }
    throw std::invalid_argument("no bit " + std::to_string(mask) + " in " + std::string(name));
}

// The entry values a variable holds, in the order first attached; none where
// it holds no entries.
inline std::vector<int> EntryValues(const nlohmann::json& variable) {
    std::vector<int> values;
    if (!variable.contains("type") || !variable["type"].contains("enum")) return values;
    for (const auto& entry : variable["type"]["enum"]) values.push_back(entry["value"]);
    return values;
}

// Whether the run looked the variable up by name.
inline bool ReadsVariable(const refhost::TracedRun& run, std::string_view name) {
    const std::string init = "IItemReference.Init(\"" + std::string(name) + "\", 0)";
    for (const auto& line : run.lines) {
        if (line.find(init) != std::string::npos) return true;
    }
    return false;
}

// The volume units a volume unit selector offers, entry k for value k.
inline const std::vector<std::string> kVolumeUnitEntries = {
    "|en|cm³",
    "|en|dm³",
    "|en|m³",
    "|en|ml",
    "|en|l",
    "|en|hl",
    "|en|Ml MEGA",
    "|en|cc",
    "|en|af",
    "|en|ft³",
    "|en|oz f",
    "|en|US gal",
    "|en|US Mgal",
    "|en|US bbl NORM.FL.",
    "|en|US bbl BEER",
    "|en|US bbl PETROCH.",
    "|en|US bbl TANK",
    "|en|imp.gal",
    "|en|imp.Mgal",
    "|en|imp.bbl BEER",
    "|en|imp.bbl PETROCH.",
};

// A host with every item registered, holding the device profile's values;
// rows are computed by the engine directly.
class VariableHost {
public:
    VariableHost() { host.Register(*model); }

    void Set(const Values& values) { SetEach(values); }
    // Any other list of (name, value) pairs, a map for one.
    template <class Pairs>
    void Set(const Pairs& values) {
        SetEach(values);
    }

    // The registered variable of that name.
    host::Ptr<host::IDevVariable> Obj(std::string_view name) const {
        auto obj = host.Find<host::IDevVariable>(name, host::kKindVariable);
        if (!obj) throw std::invalid_argument("not registered: " + std::string(name));
        return obj;
    }

    // The row's attributes computed into the registered variable, traced.
    refhost::TracedRun Compute(std::string_view name) {
        auto obj = Obj(name);
        return Compute(RowOf(name), obj);
    }

    // The row's attributes computed into `obj`, traced; the evaluator must
    // hand the same object back.
    refhost::TracedRun Compute(const variables::VariableRow& row, host::Ptr<host::IDevVariable>& obj) {
        const host::Ptr<host::IDevVariable> passed = obj;
        host::Ptr<host::IDevVariable> result;
        auto run = host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] {
            result = variables::ComputeAttributes(RecordOf(row.name), HostContext{host.Kernel(), host.ComponentModel()}, obj);
        });
        if (!run.error) {
            EXPECT_EQ(result, passed) << row.name << ": the evaluator hands Obj back";
        }
        return run;
    }

    // What the host holds for the registered variable.
    nlohmann::json Json(std::string_view name) const { return refhost::ItemJson(Obj(name)); }

    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    refhost::Host host;

private:
    template <class Pairs>
    void SetEach(const Pairs& values) {
        for (const auto& [name, value] : values) host.SetValue(name, value);
    }
};

// The same host as a test fixture.
class VariableHostTest : public ::testing::Test, public VariableHost {};

}  // namespace veltra::test_support
