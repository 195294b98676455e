// The Init operations: every item entered by name and kind into the host's
// component model, commands and relations also into their lists.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/model.hpp"
#include "refhost/objects.hpp"

namespace veltra {
namespace {

using Lines = std::vector<std::string>;

class RegistrationTest : public ::testing::Test {
protected:
    // Kind code and name of every item in the model, in the order added.
    std::vector<std::pair<std::int32_t, std::string>> Registered() const {
        std::vector<std::pair<std::int32_t, std::string>> items;
        for (const auto& item : host_.items().items()) {
            const auto reference = std::dynamic_pointer_cast<refhost::DevItem>(item)->reference();
            items.emplace_back(refhost::KindOf(reference), refhost::NameOf(reference));
        }
        return items;
    }

    refhost::Host host_;
    std::unique_ptr<host::IDDDataModel> model_ = CreateDDDataModel();
};

// Where each kind's list begins and ends, and how long it is.
struct KindSpan {
    std::int32_t kind;
    std::size_t count;
    std::string first;
    std::string last;
};

TEST_F(RegistrationTest, EightInitOperationsRegisterEveryItemInOrder) {
    host_.Register(*model_);
    const auto items = Registered();
    const KindSpan spans[] = {
        {0, 231, "company_identification_code", "__ZEMO__InterfaceVersion"},
        {1, 15, "read_unique_identifier", "write_member_of_array"},
        {2, 65, "flow_root_hart", "menu_Simulation_Output_CH_1"},
        {4, 18, "return_to_normal", "header_status_update"},
        {5, 25, "SYSUNITVOLFLOW_Refresh", "VERSIONINFOREMOVESWOPTION_Refresh"},
        {8, 7, "arrVarParams1SubIdx1", "loop_warning_variables"},
        {9, 5, "off_collection", "DTMData"},
    };
    std::size_t at = 0;
    for (const auto& span : spans) {
        ASSERT_LE(at + span.count, items.size()) << "kind " << span.kind;
        EXPECT_EQ(items[at].second, span.first);
        EXPECT_EQ(items[at + span.count - 1].second, span.last);
        for (std::size_t i = at; i < at + span.count; ++i) {
            EXPECT_EQ(items[i].first, span.kind) << items[i].second;
        }
        at += span.count;
    }
    EXPECT_EQ(items.size(), 366u);

    // A few names in the middle, with their place in registration order.
    EXPECT_EQ(items[98].second, "MEASVARVOLFLOW");       // variable 99
    EXPECT_EQ(items[177].second, "SYSUNITVOLFLOW");      // variable 178
    EXPECT_EQ(items[231 + 13].second, "read_member_of_array");
    EXPECT_EQ(items[231 + 15 + 6].second, "root_menu");
    EXPECT_EQ(items[231 + 15 + 65 + 12].second, "__ZEMO__ResetCCFMethod");
}

// The same reference object is bound to the item and entered in the list.
TEST_F(RegistrationTest, CommandAndRelationListsHoldTheBoundReferences) {
    host_.Register(*model_);
    const auto& commands = host_.commandList().entries();
    const auto& relations = host_.relationList().entries();
    ASSERT_EQ(commands.size(), 15u);
    ASSERT_EQ(relations.size(), 25u);
    EXPECT_EQ(refhost::NameOf(commands.front()), "read_unique_identifier");
    EXPECT_EQ(refhost::NameOf(relations.back()), "VERSIONINFOREMOVESWOPTION_Refresh");
    for (const auto& reference : commands) {
        auto command = host_.Find<host::IDevCommand>(refhost::NameOf(reference), host::kKindCommand);
        ASSERT_TRUE(command);
        EXPECT_EQ(std::dynamic_pointer_cast<refhost::DevCommand>(command)->binding().value_or(nullptr), reference);
    }
    for (const auto& reference : relations) {
        EXPECT_EQ(refhost::KindOf(reference), host::kKindRelation);
        auto relation = host_.Find<host::IRefreshRelation>(refhost::NameOf(reference), host::kKindRelation);
        ASSERT_TRUE(relation);
        EXPECT_EQ(std::dynamic_pointer_cast<refhost::RefreshRelation>(relation)->binding().value_or(nullptr),
                  reference);
    }
}

// Derived by hand from the registration steps of a command: new command, new
// reference and its Init, the list entry without a position, the binding, the
// generic item added to the model's items.
TEST_F(RegistrationTest, InitCommandsGoldenTraceOfTheFirstTwoCommands) {
    auto run = host_.RunTraced({host_.ComponentModel(), host_.CommandList(), host_.RelationList()}, [&] {
        model_->InitCommands(host_.ComponentModel(), host_.CommandList(), host_.RelationList());
    });
    ASSERT_FALSE(run.error);
    const Lines expected = {
        "new IDevCommand #4",
        "new IItemReference #5",
        "#5 IItemReference.Init(\"read_unique_identifier\", 1)",
        "#2 IItemRefList.Add(#5, 0, 0)",
        "#4 IDevCommand.Reference = #5",
        "#4 IDevCommand.Item -> #6",
        "#1 IComponentModel.Items -> #7",
        "#7 IItemCollection.Add(#6)",
        "new IDevCommand #8",
        "new IItemReference #9",
        "#9 IItemReference.Init(\"read_pv_current_and_percent_range\", 1)",
        "#2 IItemRefList.Add(#9, 0, 0)",
        "#8 IDevCommand.Reference = #9",
        "#8 IDevCommand.Item -> #10",
        "#1 IComponentModel.Items -> #7",
        "#7 IItemCollection.Add(#10)",
    };
    ASSERT_GE(run.lines.size(), expected.size());
    EXPECT_EQ(Lines(run.lines.begin(), run.lines.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_EQ(run.lines.size(), 15u * 8u);
}

// Only commands and relations touch the lists; InitEditDisplays touches nothing.
TEST_F(RegistrationTest, ListsAreTouchedOnlyByCommandsAndRelations) {
    using Init = void (host::IDDDataModel::*)(host::Ptr<host::IComponentModel>, host::Ptr<host::IItemRefList>,
                                               host::Ptr<host::IItemRefList>);
    const std::pair<const char*, Init> inits[] = {
        {"InitVariables", &host::IDDDataModel::InitVariables}, {"InitMenus", &host::IDDDataModel::InitMenus},
        {"InitEditDisplays", &host::IDDDataModel::InitEditDisplays}, {"InitMethods", &host::IDDDataModel::InitMethods},
        {"InitArrays", &host::IDDDataModel::InitArrays}, {"InitCollections", &host::IDDDataModel::InitCollections},
    };
    for (const auto& [name, init] : inits) {
        auto run = host_.RunTraced({host_.ComponentModel(), host_.CommandList(), host_.RelationList()}, [&] {
            ((*model_).*init)(host_.ComponentModel(), host_.CommandList(), host_.RelationList());
        });
        EXPECT_FALSE(run.error) << name;
        for (const auto& line : run.lines) {
            EXPECT_NE(line.rfind("#2 ", 0), 0u) << name << ": " << line;
            EXPECT_NE(line.rfind("#3 ", 0), 0u) << name << ": " << line;
        }
    }
    EXPECT_TRUE(host_.commandList().entries().empty());
    EXPECT_TRUE(host_.relationList().entries().empty());
    // Nothing for the lists is fine where they are not used.
    EXPECT_NO_THROW(model_->InitVariables(host_.ComponentModel(), nullptr, nullptr));
}

// There is no guard: a second registration registers again.
TEST_F(RegistrationTest, ARepeatedInitRegistersAgain) {
    host_.Register(*model_);
    host_.Register(*model_);
    EXPECT_EQ(host_.items().items().size(), 2u * 366u);
    EXPECT_EQ(host_.commandList().entries().size(), 30u);
    EXPECT_EQ(host_.relationList().entries().size(), 50u);
}

// A failing host call ends registration there; what was registered stays. A
// command whose addition to the model fails is already in the command list.
TEST_F(RegistrationTest, AFailingHostCallEndsRegistrationAndKeepsWhatWasDone) {
    host_.Trace().FailNext("IDevCommand.Item", host::Error(-5, "host", "no item"));
    auto run = host_.RunTraced({host_.ComponentModel(), host_.CommandList(), host_.RelationList()}, [&] {
        model_->InitCommands(host_.ComponentModel(), host_.CommandList(), host_.RelationList());
    });
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->number(), -5);
    EXPECT_EQ(run.lines.back(), "! Error(-5, \"host\", \"no item\")");
    EXPECT_EQ(host_.commandList().entries().size(), 1u);
    EXPECT_TRUE(host_.items().items().empty());

    // With a Nothing command list the first command fails at its list entry.
    refhost::Host other;
    auto failed = other.RunTraced({other.ComponentModel()}, [&] {
        model_->InitCommands(other.ComponentModel(), nullptr, other.RelationList());
    });
    ASSERT_TRUE(failed.error);
    EXPECT_TRUE(other.items().items().empty());
}

}  // namespace
}  // namespace veltra
