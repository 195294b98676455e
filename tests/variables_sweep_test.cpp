// Every variable of the catalogue, computed through the data model as a host
// computes it, under every device state that takes a tested value to both sides
// of its tests, and with values no device reports in every variable it reads.
// One test per variable and kind of sweep; a failure names the device state.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "refhost/objects.hpp"
#include "support/device_states.hpp"
#include "variables/catalogue.hpp"

namespace veltra {
namespace {

using json = nlohmann::json;
using test_support::DeviceState;
using test_support::ValuesRead;
using variables::Handling;
using variables::kVariables;
using variables::VariableRow;

// The code tables whose entries other variables copy: computed first, as a host
// computes them before anything else.
constexpr std::string_view kCodeTables[] = {"company_identification_code", "write_protect_code",
                                            "flag_assignment", "physical_signaling_codes"};

// The variables named in "IItemReference.Init("NAME", 0)" lines: those the
// computation looked up.
std::set<std::string> LookedUp(const refhost::TracedRun& run) {
    static constexpr std::string_view kInit = "IItemReference.Init(\"";
    std::set<std::string> names;
    for (const auto& line : run.lines) {
        const auto at = line.find(kInit);
        if (at == std::string::npos || !line.ends_with("\", 0)")) continue;
        const auto from = at + kInit.size();
        names.insert(line.substr(from, line.size() - from - 5));
    }
    return names;
}

json CodesOf(const VariableRow& row) {
    std::set<int> codes;
    for (auto code : row.classes) {
        if (code >= 0) codes.insert(code);
    }
    return json(codes);
}

// What the handling rule grants whatever the device's state.
bool AlwaysReadable(Handling handling) {
    return handling != Handling::None && handling != Handling::WriteOnly && handling != Handling::Header;
}

// One registered variable of the catalogue in a host of its own.
class VariableSweep : public ::testing::TestWithParam<std::size_t> {
protected:
    VariableSweep() : row_(kVariables[GetParam()]) {
        host_.Register(*model_);
        for (std::string_view table : kCodeTables) {
            host::Ptr<host::IDevVariable> obj = Obj(table);
            std::string name(table);
            model_->ComputeVarAttrs(host_.Kernel(), host_.ComponentModel(), name, obj);
        }
    }

    host::Ptr<refhost::DevVariable> Obj(std::string_view name) const {
        return host_.Find<refhost::DevVariable>(name, host::kKindVariable);
    }

    // The device profile with `changes` over it.
    void Enter(const test_support::Settings& changes) {
        host_.ResetValues();
        for (const auto& [name, value] : changes) host_.SetValue(name, value);
    }

    refhost::TracedRun Attributes() {
        host::Ptr<host::IDevVariable> obj = Obj(row_.name);
        std::string name(row_.name);
        const host::Ptr<host::IDevVariable> passed = obj;
        host::Ptr<host::IDevVariable> result;
        auto run = host_.RunTraced({host_.Kernel(), host_.ComponentModel(), obj}, [&] {
            result = model_->ComputeVarAttrs(host_.Kernel(), host_.ComponentModel(), name, obj);
        });
        if (!run.error) {
            EXPECT_EQ(result, passed) << "the operation hands Obj back";
        }
        return run;
    }

    refhost::TracedRun Validity(bool& valid) {
        host::Ptr<host::IDevVariable> obj = Obj(row_.name);
        std::string name(row_.name);
        return host_.RunTraced({host_.Kernel(), host_.ComponentModel(), obj}, [&] {
            valid = model_->ComputeVarValidity(host_.Kernel(), host_.ComponentModel(), name, obj);
        });
    }

    // In the current state: the class set, holding every code before, ends with
    // exactly the row's codes; the computation fails nowhere and reports no
    // reference error; a second computation makes the same calls and leaves the
    // same item; the validity operation answers the validity the attributes
    // left. The first run, for further checks.
    refhost::TracedRun ExpectComputesAlikeTwice() {
        auto concrete = Obj(row_.name);
        for (int code = 0; code <= 12; ++code) concrete->OwnClasses()->state().insert_or_assign(code, true);

        auto first = Attributes();
        if (first.error) {
            ADD_FAILURE() << first.Text();
            return first;
        }
        EXPECT_EQ(first.errors, std::vector<std::string>{});
        const json once = refhost::ItemJson(concrete);
        const auto second = Attributes();
        EXPECT_FALSE(second.error) << second.Text();
        EXPECT_EQ(second.lines, first.lines);
        EXPECT_EQ(refhost::ItemJson(concrete), once);

        EXPECT_EQ(once["classes"], CodesOf(row_));
        EXPECT_EQ(once.contains("label"), row_.label.has_value());
        EXPECT_EQ(once.contains("help"), row_.help.has_value());
        EXPECT_EQ(once.contains("handling"), row_.handling != Handling::None);
        if (AlwaysReadable(row_.handling)) {
            EXPECT_EQ(once["handling"]["read"], true);
        }

        bool valid = false;
        const auto validity = Validity(valid);
        EXPECT_FALSE(validity.error) << validity.Text();
        if (row_.validity.shape != variables::Validity::Shape::None) {
            EXPECT_EQ(once.value("validity", json()), valid);
        }
        return first;
    }

    const VariableRow& row_;
    std::unique_ptr<host::IDDDataModel> model_ = CreateDDDataModel();  // outlives the host
    refhost::Host host_;
};

// Under every device state. Beyond the checks of ExpectComputesAlikeTwice: the
// computation looks up only the variables its row names. So a state that
// changes none of them gives the computation under the profile again, and is
// skipped; a row that names none computes under the profile alone.
TEST_P(VariableSweep, UnderEveryDeviceState) {
    const auto read = ValuesRead(row_);
    std::set<std::string> mayLookUp(read.begin(), read.end());
    if (!row_.entries.copiedFrom.empty()) mayLookUp.emplace(row_.entries.copiedFrom);
    const auto changesWhatItReads = [&](const DeviceState& state) {
        for (const auto& [name, value] : state.changes) {
            if (mayLookUp.contains(name)) return true;
        }
        return false;
    };

    for (const DeviceState& state : test_support::DeviceStates()) {
        if (!state.changes.empty() && !changesWhatItReads(state)) continue;
        SCOPED_TRACE("device state: " + state.name);
        Enter(state.changes);
        const auto run = ExpectComputesAlikeTwice();
        for (const auto& name : LookedUp(run)) {
            EXPECT_TRUE(mayLookUp.contains(name)) << "looks up " << name;
        }
    }
}

// With a value no device reports in each variable the row reads, and in all of
// them at once: the computation still ends normally and alike twice.
TEST_P(VariableSweep, WithImpossibleValues) {
    const auto read = ValuesRead(row_);
    for (const auto& [label, value] : test_support::ImpossibleValues()) {
        for (std::string_view variable : read) {
            SCOPED_TRACE(std::string(variable) + " = " + label);
            Enter({{std::string(variable), value}});
            ExpectComputesAlikeTwice();
        }
        if (read.size() < 2) continue;
        SCOPED_TRACE("every variable it reads = " + label);
        test_support::Settings all;
        for (std::string_view variable : read) all.emplace_back(std::string(variable), value);
        Enter(all);
        ExpectComputesAlikeTwice();
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, VariableSweep, ::testing::Range<std::size_t>(0, kVariables.size()),
                         [](const ::testing::TestParamInfo<std::size_t>& variable) {
                             return std::string(kVariables[variable.param].name);
                         });

// Every variable a row reads is changed by some device state: a new condition
// fails here until a state takes it to both sides.
TEST(DeviceStates, ChangeEveryVariableARowReads) {
    std::set<std::string> changed;
    for (const auto& state : test_support::DeviceStates()) {
        for (const auto& [name, value] : state.changes) changed.insert(name);
    }
    for (const VariableRow& row : kVariables) {
        for (std::string_view name : ValuesRead(row)) {
            EXPECT_TRUE(changed.contains(std::string(name))) << name << ", read by " << row.name;
        }
    }
}

// Each state has a name of its own and changes each variable once.
TEST(DeviceStates, NamedOnceAndEachVariableSetOnce) {
    std::set<std::string> names;
    for (const auto& state : test_support::DeviceStates()) {
        EXPECT_TRUE(names.insert(state.name).second) << state.name;
        std::set<std::string> set;
        for (const auto& [name, value] : state.changes) {
            EXPECT_TRUE(set.insert(name).second) << state.name << " sets " << name << " twice";
        }
    }
}

}  // namespace
}  // namespace veltra
