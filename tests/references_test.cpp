// References through arrays and collections, the reference error texts and their
// report, and the reset helpers: golden host-call traces written from the
// resolution steps, against arrays and collections built by hand in the
// reference host.
#include "common/references.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/identity.hpp"
#include "common/resets.hpp"
#include "refhost/host.hpp"
#include "refhost/model.hpp"
#include "refhost/objects.hpp"
#include "support/item_reference.hpp"

namespace veltra::refs {
namespace {

using namespace std::string_view_literals;
using host::Variant;
using test_support::Reference;
using Lines = std::vector<std::string>;

// ---- reference error texts -----------------------------------------------------------

// Line right-aligned to 4, column to 3.
static_assert(ReferenceErrorText(text::Fixed{"P"}, 694, 131, text::Fixed{"m"}).view() == "P: 694,131: m"sv);
static_assert(ReferenceErrorText(text::Fixed{"P"}, 694, 94, text::Fixed{"m"}).view() == "P: 694, 94: m"sv);
// A four-digit line fills its field, so no blank remains between the colon and the number.
static_assert(ReferenceErrorText(text::Fixed{"P"}, 1329, 30, text::Fixed{"m"}).view() == "P:1329, 30: m"sv);
// Inner zeros are digits, not padding; zero itself is one digit.
static_assert(ReferenceErrorText(text::Fixed{"P"}, 1005, 100, text::Fixed{"m"}).view() == "P:1005,100: m"sv);
// Zero prints as one digit and is padded like any other number: three blanks before the line and
// two before the column.
static_assert(ReferenceErrorText(text::Fixed{"P"}, 0, 7, text::Fixed{"m"}).view() == "P:   0,  7: m"sv);
// The two whole texts; the second message ends in a blank.
static_assert(ReferenceErrorText(identity::kUniversalSourcePath, 694, 131, kMustBeVariable).view() ==
              R"(00\\02\\0501\\UNIV5.DDL: 694,131: reference must evaluate to variable)"sv);
static_assert(
    ReferenceErrorText(identity::kDeviceSourcePath, 4253, 28, kMustBeMenuEntry).view() ==
    R"(E1\\3A\\0401\\kv3A0401.ddl:4253, 28: reference must evaluate to variables, menus, edit displays, or methods )"sv);

// The texts of the sites below, as their procedures hold them.
constexpr auto kPrimaryMissing =
    ReferenceErrorText(identity::kDeviceSourcePath, 1329, 30, kEvaluatesToNothing);
constexpr auto kRootMenuMissing =
    ReferenceErrorText(identity::kDeviceSourcePath, 4253, 28, kEvaluatesToNothing);
constexpr auto kRootMenuKind = ReferenceErrorText(identity::kDeviceSourcePath, 4253, 28, kMustBeMenuEntry);
constexpr auto kCommand2Missing =
    ReferenceErrorText(identity::kUniversalSourcePath, 694, 131, kEvaluatesToNothing);
constexpr auto kCommand2Kind = ReferenceErrorText(identity::kUniversalSourcePath, 694, 131, kMustBeVariable);

// The kinds a site accepts.
static_assert(SiteAccepts(MemberSite::CommandDataItem, host::kKindVariable));
// A command data item takes variables only; every other kind tried here is refused.
static_assert(!SiteAccepts(MemberSite::CommandDataItem, host::kKindMenu) &&
              !SiteAccepts(MemberSite::CommandDataItem, host::kKindEditDisplay) &&
              !SiteAccepts(MemberSite::CommandDataItem, host::kKindMethod) &&
              !SiteAccepts(MemberSite::CommandDataItem, host::kKindCommand));
// Menu entries take exactly the four kinds named in the must-be message.
static_assert(SiteAccepts(MemberSite::MenuEntry, host::kKindVariable) &&
              SiteAccepts(MemberSite::MenuEntry, host::kKindMenu) &&
              SiteAccepts(MemberSite::MenuEntry, host::kKindEditDisplay) &&
              SiteAccepts(MemberSite::MenuEntry, host::kKindMethod));
// Commands, relations, arrays and collections are refused as menu entries.
static_assert(!SiteAccepts(MemberSite::MenuEntry, host::kKindCommand) &&
              !SiteAccepts(MemberSite::MenuEntry, host::kKindRelation) &&
              !SiteAccepts(MemberSite::MenuEntry, host::kKindArray) &&
              !SiteAccepts(MemberSite::MenuEntry, host::kKindCollection));

// ---- a small model: the dynamic-variable chain --------------------------------------

// What an array element or a collection member stands for.
struct Element {
    // The element's array index, the name its reference points to, and the kind that reference
    // carries.
    std::int32_t index;
    std::string target;
    std::int32_t kind;
};
// The name the member is looked up by, and the target and kind of the reference it holds.
struct Member {
    std::string name;
    std::string target;
    std::int32_t kind;
};

// Builds a small item model by hand: five variables, a command, an edit display, six collections
// and two arrays of collections.
class ReferencesTest : public ::testing::Test {
protected:
    ReferencesTest() {
        // Plain variables that the collections refer to; CURROUTPASSIGN also serves as an index
        // variable.
        for (const char* name : {"CURROUTPASSIGN", "OFFVALUE", "MEASVARVOLFLOW", "TOTSUM1", "TOTSUM2"}) {
            host.AddItem<refhost::DevVariable>(name, host::kKindVariable);
        }
        // Stand-ins for a member of each other kind: what counts is the kind of
        // the reference the host gives.
        host.AddItem<refhost::DevCommand>("read_dynamic_variables", host::kKindCommand);
        host.AddItem<refhost::DevMenu>("edit_trim", host::kKindEditDisplay);

        // Most collections hold a single DIGITAL_VALUE member, so only the member's target and
        // kind tell them apart; TOTSUM holds two members.
        Collection("off_collection", {{"DIGITAL_VALUE", "OFFVALUE", host::kKindVariable}});
        Collection("volumeflow_collection", {{"DIGITAL_VALUE", "MEASVARVOLFLOW", host::kKindVariable}});
        Collection("totsum1_collection", {{"DIGITAL_VALUE", "TOTSUM1", host::kKindVariable}});
        Collection("TOTSUM",
                   {{"SUM1", "TOTSUM1", host::kKindVariable}, {"SUM2", "TOTSUM2", host::kKindVariable}});
        Collection("command_collection", {{"DIGITAL_VALUE", "read_dynamic_variables", host::kKindCommand}});
        Collection("edit_collection", {{"DIGITAL_VALUE", "edit_trim", host::kKindEditDisplay}});

        // transmitter_variables covers indices 0 to 2. dynamic_variables has no index 0 and is
        // kept in a member, so tests can refill its elements.
        Array("transmitter_variables", {{0, "off_collection", host::kKindCollection},
                                        {1, "volumeflow_collection", host::kKindCollection},
                                        {2, "totsum1_collection", host::kKindCollection}});
        dynamicVariables = Array("dynamic_variables", {{1, "volumeflow_collection", host::kKindCollection},
                                                       {2, "totsum1_collection", host::kKindCollection}});
    }

    // Registers an array with its element list filled through the host interfaces.
    host::Ptr<refhost::DevArray> Array(const std::string& name, const std::vector<Element>& elements) {
        // AddItem registers the array under its name and kind before its elements are filled.
        auto array = host.AddItem<refhost::DevArray>(name, host::kKindArray);
        FillElements(*array, elements);
        return array;
    }

    // Builds a new element list and hands it to the array, so a second call replaces every earlier
    // element instead of adding to them.
    static void FillElements(host::IDevArray& array, const std::vector<Element>& elements) {
        auto list = host::New<host::IArrayElementList>();
        for (const auto& e : elements) {
            auto element = host::New<host::IArrayElement>();
            element->Index(e.index);
            element->Reference(Reference(e.target, e.kind));
            list->Add(element, 0, 0);
        }
        array.Elements(list);
    }

    // Same pattern as for arrays: each member gets its name and a reference, and the finished list
    // is set on the collection.
    void Collection(const std::string& name, const std::vector<Member>& members) {
        auto collection = host.AddItem<refhost::DevCollection>(name, host::kKindCollection);
        auto list = host::New<host::ICollectionMemberList>();
        for (const auto& m : members) {
            auto member = host::New<host::ICollectionMember>();
            member->Name(m.name);
            member->Reference(Reference(m.target, m.kind));
            list->Add(member);
        }
        collection->Members(list);
    }

    template <class Operation>
    refhost::TracedRun Run(Operation operation) {
        return host.RunTraced({host.Kernel(), host.ComponentModel()}, operation);
    }

    // Checks the name and kind of a resolved reference; on a null reference the ASSERT returns
    // from this helper, skipping the other two checks.
    static void ExpectRefersTo(const host::Ptr<host::IItemReference>& reference, std::string_view name,
                               std::int32_t kind) {
        ASSERT_TRUE(reference);
        EXPECT_EQ(refhost::NameOf(reference), name);
        EXPECT_EQ(refhost::KindOf(reference), kind);
    }

    refhost::Host host;
    // The context the resolvers receive: the same kernel and component model that the traces
    // number #1 and #2.
    HostContext context{host.Kernel(), host.ComponentModel()};
    host::Ptr<refhost::DevArray> dynamicVariables;
};

// ---- array elements ------------------------------------------------------------------

TEST_F(ReferencesTest, ArrayElementAtAVariablesValueReadAfterTheArray) {
    // The index is the variable's UI1 value, passed to GetArrayElement as read; index 1 maps to
    // volumeflow_collection.
    host.SetValue("CURROUTPASSIGN", Variant::UI1(1));
    host::Ptr<host::IItemReference> result;
    const auto run = Run([&] {
        result = ResolveArrayElement(context, "transmitter_variables", IndexVariable{"CURROUTPASSIGN"},
                                     kPrimaryMissing);
    });
    // The array is fetched before the index variable is read, and the element is asked for through
    // the array's item, #4.
    EXPECT_EQ(run.lines, (Lines{
                             R"(new IItemReference #3)",
                             R"(#3 IItemReference.Init("transmitter_variables", 8))",
                             R"(#1 IKernel.GetArray(#3) -> #4)",
                             R"(#4 IDevArray.Item -> #5)",
                             R"(new IItemReference #6)",
                             R"(#6 IItemReference.Init("CURROUTPASSIGN", 0))",
                             R"(#1 IKernel.GetVariable(#6) -> #7)",
                             R"(#7 IDevVariable.Value -> UI1(1))",
                             R"(#5 IDevItem.Array -> #4)",
                             R"(#1 IKernel.GetArrayElement(#4, UI1(1)) -> #8)",
                             R"(#8 IDevItem.Reference -> #9)",
                         }));
    ExpectRefersTo(result, "volumeflow_collection", host::kKindCollection);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_FALSE(run.error);
}

TEST_F(ReferencesTest, ArrayElementNotFoundIsReportedOnceAndGivesNoReference) {
    // Index 5 has no element, so the kernel gives Nothing and the text passed in as an argument is
    // reported.
    host.SetValue("CURROUTPASSIGN", Variant::I2(5));
    // Starts non-null, so the test shows that the resolver returns null rather than leaving the
    // old value.
    host::Ptr<host::IItemReference> result = Reference("stale", 0);
    const auto run = Run([&] {
        result = ResolveArrayElement(context, "transmitter_variables", IndexVariable{"CURROUTPASSIGN"},
                                     kPrimaryMissing);
    });
    EXPECT_EQ(
        run.lines,
        (Lines{
            R"(new IItemReference #3)",
            R"(#3 IItemReference.Init("transmitter_variables", 8))",
            R"(#1 IKernel.GetArray(#3) -> #4)",
            R"(#4 IDevArray.Item -> #5)",
            R"(new IItemReference #6)",
            R"(#6 IItemReference.Init("CURROUTPASSIGN", 0))",
            R"(#1 IKernel.GetVariable(#6) -> #7)",
            R"(#7 IDevVariable.Value -> I2(5))",
            R"(#5 IDevItem.Array -> #4)",
            R"(#1 IKernel.GetArrayElement(#4, I2(5)) -> Nothing)",
            R"(#2 IComponentModel.Errors -> #8)",
            R"(#8 IErrorList.Add("E1\\3A\\0401\\kv3A0401.ddl:1329, 30: reference evaluates to Nothing"))",
        }));
    EXPECT_FALSE(result);
    EXPECT_EQ(run.errors, (Lines{R"(E1\\3A\\0401\\kv3A0401.ddl:1329, 30: reference evaluates to Nothing)"}));
    EXPECT_FALSE(run.error);
}

// A constant int16 index is passed as I2 with no variable read; index 2 maps to
// totsum1_collection.
TEST_F(ReferencesTest, ArrayElementAtAConstantIsAskedForAsI2) {
    host::Ptr<host::IItemReference> result;
    const auto run = Run([&] {
        result = ResolveArrayElement(context, "transmitter_variables", std::int16_t{2}, kPrimaryMissing);
    });
    EXPECT_EQ(run.lines, (Lines{
                             R"(new IItemReference #3)",
                             R"(#3 IItemReference.Init("transmitter_variables", 8))",
                             R"(#1 IKernel.GetArray(#3) -> #4)",
                             R"(#4 IDevArray.Item -> #5)",
                             R"(#5 IDevItem.Array -> #4)",
                             R"(#1 IKernel.GetArrayElement(#4, I2(2)) -> #6)",
                             R"(#6 IDevItem.Reference -> #7)",
                         }));
    ExpectRefersTo(result, "totsum1_collection", host::kKindCollection);
}

// When the array itself is Nothing, the call raises a runtime error, shown on the ! line, and adds
// nothing to the error list.
TEST_F(ReferencesTest, AnArrayTheKernelDoesNotGiveEndsTheCallUnreported) {
    const auto run =
        Run([&] { ResolveArrayElement(context, "no_such_array", std::int16_t{1}, kPrimaryMissing); });
    EXPECT_EQ(
        run.lines,
        (Lines{
            R"(new IItemReference #3)",
            R"(#3 IItemReference.Init("no_such_array", 8))",
            R"(#1 IKernel.GetArray(#3) -> Nothing)",
            R"(! Error(-2146828197, "ZEMOKLV_HE13A0401", "Object variable or With block variable not set"))",
        }));
    EXPECT_TRUE(run.errors.empty());
}

// ---- members of array elements ----------------------------------------------------------

TEST_F(ReferencesTest, MemberOfAnElementWithAnAcceptedKind) {
    // Index 1 gives volumeflow_collection, whose DIGITAL_VALUE refers to MEASVARVOLFLOW; its kind,
    // 0 for a variable, is accepted for a menu entry.
    host::Ptr<host::IItemReference> result;
    const auto run = Run([&] {
        result = ResolveElementMember(context, "dynamic_variables", 1, "DIGITAL_VALUE", MemberSite::MenuEntry,
                                      kRootMenuMissing, kRootMenuKind);
    });
    EXPECT_EQ(run.lines, (Lines{
                             R"(new IItemReference #3)",
                             R"(#3 IItemReference.Init("dynamic_variables", 8))",
                             R"(#1 IKernel.GetArray(#3) -> #4)",
                             R"(#4 IDevArray.Item -> #5)",
                             R"(#5 IDevItem.Array -> #4)",
                             R"(#1 IKernel.GetArrayElement(#4, I2(1)) -> #6)",
                             R"(#6 IDevItem.Collection -> #7)",
                             R"(#1 IKernel.GetCollectionMember(#7, STR("DIGITAL_VALUE")) -> #8)",
                             R"(#8 IDevItem.Reference -> #9)",
                             R"(#9 IItemReference.Kind -> 0)",
                         }));
    ExpectRefersTo(result, "MEASVARVOLFLOW", host::kKindVariable);
    EXPECT_TRUE(run.errors.empty());
}

TEST_F(ReferencesTest, AMissingElementIsReportedTwiceWithTheSameText) {
    // Refilling leaves only index 2, so index 1 no longer has an element.
    FillElements(*dynamicVariables, {{2, "totsum1_collection", host::kKindCollection}});
    host::Ptr<host::IItemReference> result = Reference("stale", 0);
    const auto run = Run([&] {
        result = ResolveElementMember(context, "dynamic_variables", 1, "DIGITAL_VALUE", MemberSite::MenuEntry,
                                      kRootMenuMissing, kRootMenuKind);
    });
    // On this path the Nothing text is added twice, each time through a fresh read of Errors.
    EXPECT_EQ(
        run.lines,
        (Lines{
            R"(new IItemReference #3)",
            R"(#3 IItemReference.Init("dynamic_variables", 8))",
            R"(#1 IKernel.GetArray(#3) -> #4)",
            R"(#4 IDevArray.Item -> #5)",
            R"(#5 IDevItem.Array -> #4)",
            R"(#1 IKernel.GetArrayElement(#4, I2(1)) -> Nothing)",
            R"(#2 IComponentModel.Errors -> #6)",
            R"(#6 IErrorList.Add("E1\\3A\\0401\\kv3A0401.ddl:4253, 28: reference evaluates to Nothing"))",
            R"(#2 IComponentModel.Errors -> #6)",
            R"(#6 IErrorList.Add("E1\\3A\\0401\\kv3A0401.ddl:4253, 28: reference evaluates to Nothing"))",
        }));
    EXPECT_FALSE(result);
    const std::string text = R"(E1\\3A\\0401\\kv3A0401.ddl:4253, 28: reference evaluates to Nothing)";
    EXPECT_EQ(run.errors, (Lines{text, text}));
    EXPECT_FALSE(run.error);
}

// totsum1_collection at index 2 has no PERCENT_RANGE member, so the lookup gives Nothing and the
// command site's missing text is reported once.
TEST_F(ReferencesTest, AMissingMemberOfAnElementIsReportedOnce) {
    host::Ptr<host::IItemReference> result;
    const auto run = Run([&] {
        result = ResolveElementMember(context, "dynamic_variables", 2, "PERCENT_RANGE",
                                      MemberSite::CommandDataItem, kCommand2Missing, kCommand2Kind);
    });
    // Requires at least four lines so that the three lines read from the end exist.
    ASSERT_GE(run.lines.size(), 4u);
    EXPECT_EQ(run.lines[run.lines.size() - 3],
              R"(#1 IKernel.GetCollectionMember(#7, STR("PERCENT_RANGE")) -> Nothing)");
    EXPECT_EQ(run.lines[run.lines.size() - 2], R"(#2 IComponentModel.Errors -> #8)");
    EXPECT_EQ(run.lines.back(),
              R"(#8 IErrorList.Add("00\\02\\0501\\UNIV5.DDL: 694,131: reference evaluates to Nothing"))");
    EXPECT_FALSE(result);
    EXPECT_EQ(run.errors, (Lines{R"(00\\02\\0501\\UNIV5.DDL: 694,131: reference evaluates to Nothing)"}));
}

TEST_F(ReferencesTest, ACommandIsNoMenuEntry) {
    // The element at index 1 now holds a command, kind 1, which menu entries refuse.
    FillElements(*dynamicVariables, {{1, "command_collection", host::kKindCollection}});
    host::Ptr<host::IItemReference> result = Reference("stale", 0);
    const auto run = Run([&] {
        result = ResolveElementMember(context, "dynamic_variables", 1, "DIGITAL_VALUE", MemberSite::MenuEntry,
                                      kRootMenuMissing, kRootMenuKind);
    });
    EXPECT_EQ(
        run.lines,
        (Lines{
            R"(new IItemReference #3)",
            R"(#3 IItemReference.Init("dynamic_variables", 8))",
            R"(#1 IKernel.GetArray(#3) -> #4)",
            R"(#4 IDevArray.Item -> #5)",
            R"(#5 IDevItem.Array -> #4)",
            R"(#1 IKernel.GetArrayElement(#4, I2(1)) -> #6)",
            R"(#6 IDevItem.Collection -> #7)",
            R"(#1 IKernel.GetCollectionMember(#7, STR("DIGITAL_VALUE")) -> #8)",
            R"(#8 IDevItem.Reference -> #9)",
            R"(#9 IItemReference.Kind -> 1)",
            R"(#2 IComponentModel.Errors -> #10)",
            R"(#10 IErrorList.Add("E1\\3A\\0401\\kv3A0401.ddl:4253, 28: reference must evaluate to variables, menus, edit displays, or methods "))",
        }));
    EXPECT_FALSE(result);
    EXPECT_EQ(
        run.errors,
        (Lines{
            R"(E1\\3A\\0401\\kv3A0401.ddl:4253, 28: reference must evaluate to variables, menus, edit displays, or methods )"}));
}

TEST_F(ReferencesTest, AnEditDisplayIsAMenuEntryButNoCommandDataItem) {
    // Index 1 now holds an edit display, kind 3; the same resolution runs once for each site.
    FillElements(*dynamicVariables, {{1, "edit_collection", host::kKindCollection}});
    struct Case {
        MemberSite site;
        std::string_view nothingText;
        std::string_view kindText;
        bool accepted;
    };
    for (const auto& c : {Case{MemberSite::MenuEntry, kRootMenuMissing, kRootMenuKind, true},
                          Case{MemberSite::CommandDataItem, kCommand2Missing, kCommand2Kind, false}}) {
        host::Ptr<host::IItemReference> result;
        const auto run = Run([&] {
            result = ResolveElementMember(context, "dynamic_variables", 1, "DIGITAL_VALUE", c.site,
                                          c.nothingText, c.kindText);
        });
        // The tenth line, index 9, is the Kind read. An accepted member ends the trace there; a
        // refused one adds the Errors read and the report.
        ASSERT_GE(run.lines.size(), 10u);
        EXPECT_EQ(run.lines[9], R"(#9 IItemReference.Kind -> 3)");
        if (c.accepted) {
            ExpectRefersTo(result, "edit_trim", host::kKindEditDisplay);
            EXPECT_EQ(run.lines.size(), 10u);
            EXPECT_TRUE(run.errors.empty());
        } else {
            EXPECT_FALSE(result);
            EXPECT_EQ(
                run.lines.back(),
                R"(#10 IErrorList.Add("00\\02\\0501\\UNIV5.DDL: 694,131: reference must evaluate to variable"))");
            EXPECT_EQ(run.errors,
                      (Lines{R"(00\\02\\0501\\UNIV5.DDL: 694,131: reference must evaluate to variable)"}));
        }
    }
}

// ---- members of collections -------------------------------------------------------------

TEST_F(ReferencesTest, CollectionMember) {
    host::Ptr<host::IItemReference> result;
    // A collection is initialized with kind 9 and fetched through GetCollection, then its member
    // is asked for by name.
    const auto run = Run([&] { result = ResolveCollectionMember(context, "TOTSUM", "SUM2"); });
    EXPECT_EQ(run.lines, (Lines{
                             R"(new IItemReference #3)",
                             R"(#3 IItemReference.Init("TOTSUM", 9))",
                             R"(#1 IKernel.GetCollection(#3) -> #4)",
                             R"(#4 IDevCollection.Item -> #5)",
                             R"(#5 IDevItem.Collection -> #4)",
                             R"(#1 IKernel.GetCollectionMember(#4, STR("SUM2")) -> #6)",
                             R"(#6 IDevItem.Reference -> #7)",
                         }));
    ExpectRefersTo(result, "TOTSUM2", host::kKindVariable);
}

TEST_F(ReferencesTest, AMissingCollectionMemberFailsUnreported) {
    // SUM3 is absent, so the Nothing from the kernel raises a runtime error instead of adding a
    // report to the error list.
    const auto run = Run([&] { ResolveCollectionMember(context, "TOTSUM", "SUM3"); });
    ASSERT_GE(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[run.lines.size() - 2],
              R"(#1 IKernel.GetCollectionMember(#4, STR("SUM3")) -> Nothing)");
    EXPECT_EQ(
        run.lines.back(),
        R"(! Error(-2146828197, "ZEMOKLV_HE13A0401", "Object variable or With block variable not set"))");
    EXPECT_TRUE(run.errors.empty());
}

// ---- reset helpers -------------------------------------------------------------------------

TEST_F(ReferencesTest, ResetHelpersClearEveryFlagAscending) {
    // The variable is #3 and the method #4 in this run, so their class sets appear as #5 and #6.
    auto variable = host.AddItem<refhost::DevVariable>("CURROUTPSPAN", host::kKindVariable);
    auto method = host.AddItem<refhost::DevMethod>("TrimmCurrOutp1", host::kKindMethod);
    const auto run = host.RunTraced({host.Kernel(), host.ComponentModel(), variable, method}, [&] {
        ResetVariableClasses(context, Deref(variable->Classes()));
        ResetVariableHandling(context, *variable);
        ResetMethodClasses(context, Deref(method->Classes()));
    });
    // Variable classes 0 to 12, then handling 0 and 1, then method classes 0 to 10, each put False
    // in ascending order.
    EXPECT_EQ(run.lines, (Lines{
                             "#3 IDevVariable.Classes -> #5",         "#5 IVariableClassSet.Item(0) = False",
                             "#5 IVariableClassSet.Item(1) = False",  "#5 IVariableClassSet.Item(2) = False",
                             "#5 IVariableClassSet.Item(3) = False",  "#5 IVariableClassSet.Item(4) = False",
                             "#5 IVariableClassSet.Item(5) = False",  "#5 IVariableClassSet.Item(6) = False",
                             "#5 IVariableClassSet.Item(7) = False",  "#5 IVariableClassSet.Item(8) = False",
                             "#5 IVariableClassSet.Item(9) = False",  "#5 IVariableClassSet.Item(10) = False",
                             "#5 IVariableClassSet.Item(11) = False", "#5 IVariableClassSet.Item(12) = False",
                             "#3 IDevVariable.Handling(0) = False",   "#3 IDevVariable.Handling(1) = False",
                             "#4 IDevMethod.Classes -> #6",           "#6 IMethodClassSet.Item(0) = False",
                             "#6 IMethodClassSet.Item(1) = False",    "#6 IMethodClassSet.Item(2) = False",
                             "#6 IMethodClassSet.Item(3) = False",    "#6 IMethodClassSet.Item(4) = False",
                             "#6 IMethodClassSet.Item(5) = False",    "#6 IMethodClassSet.Item(6) = False",
                             "#6 IMethodClassSet.Item(7) = False",    "#6 IMethodClassSet.Item(8) = False",
                             "#6 IMethodClassSet.Item(9) = False",    "#6 IMethodClassSet.Item(10) = False",
                         }));
    EXPECT_FALSE(run.error);
}

}  // namespace
}  // namespace veltra::refs
