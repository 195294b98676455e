// The refresh relations: which variables the host reads again after a write.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/json_view.hpp"

namespace veltra {
namespace {

using Lines = std::vector<std::string>;
using nlohmann::json;

class RefreshRelationTest : public ::testing::Test {
protected:
    // Registering the model before each test enters every item by name and kind, which Find relies
    // on.
    void SetUp() override { host_.Register(*model_); }

    // The relation is passed third to RunTraced and appears as #3 in the golden trace, so objects
    // made during the computation are numbered from #4.
    refhost::TracedRun Compute(const std::string& name, host::Ptr<host::IRefreshRelation>& obj) {
        std::string nameArgument = name;
        return host_.RunTraced({host_.Kernel(), host_.ComponentModel(), obj}, [&] {
            model_->ComputeRefreshSpecifier(host_.Kernel(), host_.ComponentModel(), nameArgument, obj);
        });
    }

    // Every reference in a relation's list is expected to have kind 0, the kind under which the
    // names are found as variables below.
    std::vector<std::string> Names(const json& references) {
        std::vector<std::string> names;
        for (const auto& reference : references) {
            EXPECT_EQ(reference["kind"], 0);
            names.push_back(reference["name"]);
        }
        return names;
    }

    std::unique_ptr<host::IDDDataModel> model_ = CreateDDDataModel();
    refhost::Host host_;
};

// Derived by hand: the left list attached and filled before the right list is attached.
TEST_F(RefreshRelationTest, GoldenTraceOfTheTotalizerResetRelation) {
    // In the trace each list is made and assigned, then the reference is made and initialised,
    // then the list is read back through its getter and the reference added. The left side
    // finishes before the right starts.
    auto obj = host_.Find<host::IRefreshRelation>("TOTRSTALL_Refresh", host::kKindRelation);
    auto run = Compute("TOTRSTALL_Refresh", obj);
    const Lines expected = {
        "new IReferenceList #4",
        "#3 IRefreshRelation.LeftItems = #4",
        "new IItemReference #5",
        "#5 IItemReference.Init(\"TOTALLRST\", 0)",
        "#3 IRefreshRelation.LeftItems -> #4",
        "#4 IReferenceList.Add(#5)",
        "new IReferenceList #6",
        "#3 IRefreshRelation.RightItems = #6",
        "new IItemReference #7",
        "#7 IItemReference.Init(\"TOTALLRST\", 0)",
        "#3 IRefreshRelation.RightItems -> #6",
        "#6 IReferenceList.Add(#7)",
    };
    EXPECT_EQ(run.lines, expected);
}

TEST_F(RefreshRelationTest, VolumeFlowUnitMakesSevenValuesStale) {
    auto obj = host_.Find<host::IRefreshRelation>("SYSUNITVOLFLOW_Refresh", host::kKindRelation);
    Compute("SYSUNITVOLFLOW_Refresh", obj);
    const json relation = refhost::ItemJson(obj);
    // The seven left names must appear in this order; the right side is the unit itself.
    EXPECT_EQ(Names(relation["left"]),
              (std::vector<std::string>{"HMIHUNDREDPERCENTVAL", "CURROUTPASSIGNEDVAL20MA", "FREQOUTPENDVAL",
                                        "STATERELOUTPVALON", "STATERELOUTPVALOFF", "PROCPARALOWFLOWCUTONVAL",
                                        "SUPERVISIONSIMVAL"}));
    EXPECT_EQ(Names(relation["right"]), std::vector<std::string>{"SYSUNITVOLFLOW"});
}

// Every relation: one right variable, registered, whose name the relation bears
// (but the reset of all totalizers); one to seven left variables, all registered;
// a second computation gives the same lists, not doubled ones.
TEST_F(RefreshRelationTest, EveryRelationNamesRegisteredVariablesAndRecomputesTheSame) {
    // The number of left entries is summed over all relations and must come to 39.
    std::size_t leftEntries = 0;
    for (const auto& reference : host_.relationList().entries()) {
        const std::string name = refhost::NameOf(reference);
        auto obj = host_.Find<host::IRefreshRelation>(name, host::kKindRelation);
        // Computing twice and comparing both the JSON and the trace shows that a recompute
        // replaces the lists rather than appending to them.
        auto first = Compute(name, obj);
        const json once = refhost::ItemJson(obj);
        auto second = Compute(name, obj);
        EXPECT_FALSE(first.error) << name;
        EXPECT_EQ(refhost::ItemJson(obj), once) << name;
        EXPECT_EQ(first.lines, second.lines) << name;

        const auto left = Names(once["left"]);
        const auto right = Names(once["right"]);
        ASSERT_EQ(right.size(), 1u) << name;
        // The reset of all totalizers is the one relation not named after its right variable,
        // since its right variable is TOTALLRST; the ternary compares its name with itself.
        EXPECT_EQ(name, name == "TOTRSTALL_Refresh" ? "TOTRSTALL_Refresh" : right[0] + "_Refresh");
        EXPECT_GE(left.size(), 1u) << name;
        EXPECT_LE(left.size(), 7u) << name;
        leftEntries += left.size();
        for (const auto& variable : left) EXPECT_TRUE(host_.Find<host::IDevVariable>(variable, 0)) << variable;
        EXPECT_TRUE(host_.Find<host::IDevVariable>(right[0], 0)) << right[0];
    }
    // The per-relation bounds of one to seven left names allow many totals, so this sum pins the
    // whole set.
    EXPECT_EQ(leftEntries, 39u);

    auto all = host_.Find<host::IRefreshRelation>("TOTRSTALL_Refresh", host::kKindRelation);
    EXPECT_EQ(Names(refhost::ItemJson(all)["right"]), std::vector<std::string>{"TOTALLRST"});
    EXPECT_EQ(Names(refhost::ItemJson(all)["left"]), std::vector<std::string>{"TOTALLRST"});
}

// A failing host call ends the computation; what was attached before stays.
TEST_F(RefreshRelationTest, AHostFailureEndsTheComputation) {
    auto obj = host_.Find<host::IRefreshRelation>("SYSUNITVOL_Refresh", host::kKindRelation);
    // FailNext makes the next RightItems call fail with error -7. The left list, already attached
    // and filled by then, keeps PULSEOUTPVAL, and no right list is ever set, so the JSON has no
    // "right" key.
    host_.Trace().FailNext("IRefreshRelation.RightItems", host::Error(-7, "host", "refused"));
    auto run = Compute("SYSUNITVOL_Refresh", obj);
    ASSERT_TRUE(run.error);
    const json relation = refhost::ItemJson(obj);
    EXPECT_EQ(Names(relation["left"]), std::vector<std::string>{"PULSEOUTPVAL"});
    EXPECT_FALSE(relation.contains("right"));
}

}  // namespace
}  // namespace veltra
