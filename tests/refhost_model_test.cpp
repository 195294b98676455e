// The reference host's objects and look-ups: list positions, the kernel's
// look-ups by name and kind, array elements and collection members, values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refhost/host.hpp"
#include "refhost/profile.hpp"
#include "support/item_reference.hpp"

namespace veltra {
namespace {

using refhost::Host;
using test_support::Reference;

// Reads positions 1 through Count, so it relies on the list being 1-based, and returns the names
// in list order. Each test can then compare a whole list's contents in one check.
std::vector<std::string> Names(host::IItemRefList& list) {
    std::vector<std::string> names;
    for (std::int32_t i = 1; i <= list.Count(); ++i) names.push_back(list.Item(i)->Name());
    return names;
}

// ---- lists ---------------------------------------------------------------------

TEST(RefhostListTest, AddPlacesByPosition) {
    // One Add call: the name to insert, its before and after positions, and the full name order
    // the list must hold once that call is done.
    struct Step {
        const char* name;
        std::int32_t before;
        std::int32_t after;
        std::vector<std::string> expected;
    };
    // Traced in order: with both positions 0 the entry goes to the end. Before 1 puts "c" at the
    // head. After 1 puts "d" behind "c". Before 3 puts "e" ahead of the third entry, "a". With
    // five entries, before 6 (Count + 1) still appends "f". With six, after 6 (Count) appends "g".
    const Step steps[] = {
        {"a", 0, 0, {"a"}},
        {"b", 0, 0, {"a", "b"}},
        {"c", 1, 0, {"c", "a", "b"}},           // at the head
        {"d", 0, 1, {"c", "d", "a", "b"}},      // after the first
        {"e", 3, 0, {"c", "d", "e", "a", "b"}},  // before the third
        {"f", 6, 0, {"c", "d", "e", "a", "b", "f"}},
        {"g", 0, 6, {"c", "d", "e", "a", "b", "f", "g"}},
    };
    // One list serves every step, so each expected order builds on what the earlier steps left.
    auto list = host::New<host::IItemRefList>();
    for (const auto& step : steps) {
        list->Add(Reference(step.name, 0), step.before, step.after);
        EXPECT_EQ(Names(*list), step.expected) << "after adding " << step.name;
    }
}

TEST(RefhostListTest, RefusesPositionsOutsideTheList) {
    auto list = host::New<host::IItemRefList>();
    list->Add(Reference("a", 0), 0, 0);
    // With one entry: before 3 and after 2 lie past the ends, (1, 1) sets both positions, and
    // negatives are out of range. Each must raise kBadIndex with the list's Add as source.
    for (auto [before, after] : {std::pair{3, 0}, {0, 2}, {1, 1}, {-1, 0}, {0, -1}}) {
        try {
            list->Add(Reference("x", 0), before, after);
            ADD_FAILURE() << "(" << before << ", " << after << ") was taken";
        } catch (const host::Error& error) {
            EXPECT_EQ(error.number(), refhost::hresult::kBadIndex);
            EXPECT_EQ(error.source(), "IItemRefList.Add");
        }
    }
    // The refused adds left the single entry alone.
    EXPECT_EQ(Names(*list), std::vector<std::string>{"a"});
    // Valid positions run 1 through Count, so 0 and Count + 1 both throw.
    EXPECT_THROW(list->Item(0), host::Error);
    EXPECT_THROW(list->Item(2), host::Error);
}

// Filled last-first at the head, a list ends in calling order: the component's way.
TEST(RefhostListTest, HeadInsertionsEndInWireOrder) {
    // Inserts the items last to first, each before position 1, so each new one becomes the head.
    // wire[0], added last, ends first and the list matches the wire order. entries() is reached
    // through the concrete DataItemList type.
    auto list = host::New<host::IDataItemList>();
    std::vector<host::Ptr<host::IDataItem>> wire;
    for (int i = 0; i < 3; ++i) wire.push_back(host::New<host::IDataItem>());
    for (auto it = wire.rbegin(); it != wire.rend(); ++it) list->Add(*it, 1, 0);
    EXPECT_EQ(std::dynamic_pointer_cast<refhost::DataItemList>(list)->entries(), wire);
}

// ---- items and look-ups ------------------------------------------------------------

class RefhostModelTest : public ::testing::Test {
protected:
    // Each test gets a fresh Host with six registered items, one of each kind the look-ups below
    // ask for.
    Host host;
    host::Ptr<refhost::DevVariable> assign = host.AddItem<refhost::DevVariable>("CURROUTPASSIGN", host::kKindVariable);
    host::Ptr<refhost::DevVariable> flow = host.AddItem<refhost::DevVariable>("MEASVARVOLFLOW", host::kKindVariable);
    host::Ptr<refhost::DevMenu> menu = host.AddItem<refhost::DevMenu>("root_menu", host::kKindMenu);
    host::Ptr<refhost::DevMethod> method = host.AddItem<refhost::DevMethod>("TrimmCurrOutp1", host::kKindMethod);
    host::Ptr<refhost::DevArray> array = host.AddItem<refhost::DevArray>("transmitter_variables", host::kKindArray);
    host::Ptr<refhost::DevCollection> collection =
        host.AddItem<refhost::DevCollection>("volumeflow_collection", host::kKindCollection);

    // Builds an element carrying the given index and a reference, then appends it with positions
    // (0, 0).
    void AddElement(host::IArrayElementList& list, std::int32_t index, const std::string& name, std::int32_t kind) {
        auto element = host::New<host::IArrayElement>();
        element->Index(index);
        element->Reference(Reference(name, kind));
        list.Add(element, 0, 0);
    }
};

TEST_F(RefhostModelTest, TypedAndGenericItemsLeadToEachOther) {
    // Item() must hand back the same generic object on each call. Only the accessor for the item's
    // own kind leads back to the typed item; the others give null.
    auto generic = assign->Item();
    EXPECT_EQ(generic, assign->Item());  // the same while the model holds it
    EXPECT_EQ(generic->Variable(), assign);
    EXPECT_EQ(generic->Method(), nullptr);
    EXPECT_EQ(generic->Array(), nullptr);
    EXPECT_EQ(generic->Collection(), nullptr);
    EXPECT_EQ(generic->Reference()->Name(), "CURROUTPASSIGN");
    EXPECT_EQ(array->Item()->Array(), array);
    // The component model's item collection finds the item by name only when the reference's kind
    // matches; the same name with kind 2 finds nothing.
    EXPECT_EQ(host.ComponentModel()->Items()->Item(Reference("CURROUTPASSIGN", 0)), generic);
    EXPECT_EQ(host.ComponentModel()->Items()->Item(Reference("CURROUTPASSIGN", 2)), nullptr);
}

TEST_F(RefhostModelTest, KernelFindsByNameAndKind) {
    struct Case {
        // A pointer to an IKernel member function, so one table drives GetVariable, GetArray,
        // GetCollection and GetMethod alike.
        host::Ptr<host::IObject> (host::IKernel::*lookUp)(const host::Ptr<host::IItemReference>&);
        const char* name;
        std::int32_t kind;
        host::Ptr<host::IObject> expected;
    };
    auto& k = *host.Kernel();
    const Case cases[] = {
        {&host::IKernel::GetVariable, "CURROUTPASSIGN", 0, assign},
        {&host::IKernel::GetVariable, "root_menu", 0, nullptr},        // a menu of that name
        {&host::IKernel::GetVariable, "root_menu", 2, nullptr},        // not a variable's kind
        {&host::IKernel::GetVariable, "CURROUTPASSIGN", 8, nullptr},   // reference of another kind
        {&host::IKernel::GetVariable, "curroutpassign", 0, nullptr},   // names match exactly
        {&host::IKernel::GetVariable, "UNKNOWN", 0, nullptr},
        {&host::IKernel::GetArray, "transmitter_variables", 8, array},
        {&host::IKernel::GetArray, "CURROUTPASSIGN", 8, nullptr},
        {&host::IKernel::GetCollection, "volumeflow_collection", 9, collection},
        {&host::IKernel::GetMethod, "TrimmCurrOutp1", 4, method},
        {&host::IKernel::GetMethod, "TrimmCurrOutp1", 0, nullptr},
    };
    for (const auto& c : cases) {
        // Calls the chosen look-up through .* on the kernel and names the case in any failure.
        EXPECT_EQ((k.*c.lookUp)(Reference(c.name, c.kind)), c.expected) << c.name << " kind " << c.kind;
    }
    // A null reference is an error, not a miss.
    EXPECT_THROW(k.GetVariable(nullptr), host::Error);
}

TEST_F(RefhostModelTest, ArrayElementByTheNumericValueOfTheIndex) {
    auto elements = host::New<host::IArrayElementList>();
    array->Elements(elements);
    AddElement(*elements, 0, "MEASVARVOLFLOW", host::kKindVariable);
    AddElement(*elements, 1, "volumeflow_collection", host::kKindCollection);
    AddElement(*elements, 2, "CURROUTPASSIGN", host::kKindVariable);
    AddElement(*elements, 3, "NOT_REGISTERED", host::kKindVariable);
    // Index 2 now has two entries; the case table expects the first one's item.
    AddElement(*elements, 2, "MEASVARVOLFLOW", host::kKindVariable);  // a second 2: the first wins

    // An empty pointer, the expected answer whenever no element matches.
    const host::Ptr<host::IDevItem> none;
    const struct {
        host::Variant index;
        host::Ptr<host::IDevItem> expected;
    } cases[] = {
        {host::Variant::I2(1), collection->Item()},
        {host::Variant::I4(2), assign->Item()},
        {host::Variant::UI1(0), flow->Item()},
        {host::Variant::R8(2.0), assign->Item()},
        {host::Variant::R4(1.0f), collection->Item()},
        {host::Variant::R8(1.5), none},
        {host::Variant::I2(3), none},  // its reference names no item
        {host::Variant::I2(9), none},
        {host::Variant::Empty(), none},  // not element 0
        {host::Variant::Null(), none},
        {host::Variant::Str("1"), none},
        {host::Variant::Bool(false), flow->Item()},  // a Boolean is numeric: False is 0
    };
    auto& k = *host.Kernel();
    for (const auto& c : cases) {
        // Matching goes by the index's numeric value: I2(1), I4(2), UI1(0), R8(2.0) and R4(1.0)
        // all find elements. R8(1.5), Empty, Null and the string "1" find none. Bool(false) counts
        // as 0. trace_text::Of prints the index in trace form when a case fails.
        EXPECT_EQ(k.GetArrayElement(array, c.index), c.expected) << refhost::trace_text::Of(host.Trace(), c.index);
    }

    // The answer follows the array's current list.
    auto replaced = host::New<host::IArrayElementList>();
    // Swaps in an empty list; look-ups read the array's current list, so index 1 now misses.
    array->Elements(replaced);
    EXPECT_EQ(k.GetArrayElement(array, host::Variant::I2(1)), none);
    AddElement(*replaced, 1, "CURROUTPASSIGN", host::kKindVariable);
    // Adding to the list after it was attached still shows, so the array holds this list, not a
    // snapshot of it.
    EXPECT_EQ(k.GetArrayElement(array, host::Variant::I2(1)), assign->Item());
    // A new array with no element list at all answers none rather than failing.
    EXPECT_EQ(k.GetArrayElement(host.AddItem<refhost::DevArray>("empty", 8), host::Variant::I2(1)), none);
}

TEST_F(RefhostModelTest, CollectionMemberByName) {
    auto members = host::New<host::ICollectionMemberList>();
    collection->Members(members);
    auto member = host::New<host::ICollectionMember>();
    member->Name("DIGITAL_VALUE");
    member->Reference(Reference("MEASVARVOLFLOW", host::kKindVariable));
    members->Add(member);

    auto& k = *host.Kernel();
    // Member names match exactly: a case change misses. A numeric index finds nothing, even though
    // one member exists.
    EXPECT_EQ(k.GetCollectionMember(collection, host::Variant::Str("DIGITAL_VALUE")), flow->Item());
    EXPECT_EQ(k.GetCollectionMember(collection, host::Variant::Str("digital_value")), nullptr);
    EXPECT_EQ(k.GetCollectionMember(collection, host::Variant::Str("ANALOG_VALUE")), nullptr);
    EXPECT_EQ(k.GetCollectionMember(collection, host::Variant::I2(1)), nullptr);
}

TEST_F(RefhostModelTest, ValuesComeFromTheProfileAndOverrides) {
    // Before any override, a variable reads its name's profile value, and the host's Value reads
    // the same table by name.
    EXPECT_EQ(assign->Value(), host::Variant::I2(1));
    EXPECT_EQ(host.Value("HMISTATELOCKING"), host::Variant::I2(0));
    EXPECT_EQ(host.Value("HWBLOCKTABLEENTRY2"), host::Variant::I2(68));
    EXPECT_EQ(host.Value("HWBLOCKTABLEENTRY3"), host::Variant::I2(72));
    EXPECT_EQ(host.Value("HWBLOCKTABLEENTRY4"), host::Variant::I2(76));

    // An override may itself be Null; the variable then reads Null, not the profile value.
    host.SetValue("CURROUTPASSIGN", host::Variant::Null());
    host.SetValue("MEASVARVOLFLOW", host::Variant::R4(12.5f));
    EXPECT_EQ(assign->Value(), host::Variant::Null());
    EXPECT_EQ(flow->Value(), host::Variant::R4(12.5f));
    // A name with no profile entry, and a variable bound to no name at all, both read Empty.
    EXPECT_TRUE(host.AddItem<refhost::DevVariable>("NO_VALUE", 0)->Value().is(host::VarType::Empty));
    EXPECT_TRUE(host::New<host::IDevVariable>()->Value().is(host::VarType::Empty));  // not bound to a name

    // Drops every override; values fall back to the profile.
    host.ResetValues();
    EXPECT_EQ(assign->Value(), host::Variant::I2(1));
    EXPECT_EQ(flow->Value(), refhost::DeviceProfile().at("MEASVARVOLFLOW"));
}

// ---- the creation service and the platform objects -------------------------------------

template <class... Interfaces>
void ExpectEachClassCreates(Host& host) {
    // The comma fold creates one object per interface, left to right, in a traced run with no
    // pre-numbered objects, so numbering starts at #1.
    auto run = host.RunTraced({}, [] { (host::New<Interfaces>(), ...); });
    std::vector<std::string> expected;
    int number = 0;
    ((expected.push_back("new " + std::string(refhost::kInterfaceName<Interfaces>) + " #" + std::to_string(++number))),
     ...);
    EXPECT_EQ(run.lines, expected);
}

TEST_F(RefhostModelTest, CreatesEveryClassTheComponentAsksFor) {
    ExpectEachClassCreates<host::IItemReference, host::IItemRefList, host::IDevVariable, host::IDevCommand,
                           host::IDevMenu, host::IDevMethod, host::IDevArray, host::IDevCollection,
                           host::IRefreshRelation, host::IVariableType, host::IEnumValue, host::IBitEnumValue,
                           host::IStatusClassSet, host::IOutputClassList, host::IOutputClass, host::IValueList,
                           host::ITransactionList, host::ITransaction, host::IDataItemList, host::IDataItem,
                           host::IResponseCodeList, host::IResponseCode, host::IMenuItemList, host::IMenuItem,
                           host::IArrayElementList, host::IArrayElement, host::ICollectionMemberList,
                           host::ICollectionMember, host::IReferenceList, host::IMethodString,
                           host::ICollection>(host);
    try {
        // A class id outside the registered set must raise kClassNotRegistered rather than return
        // an object.
        host::CreateObject(static_cast<host::ClassId>(200));
        ADD_FAILURE() << "an unknown class was created";
    } catch (const host::Error& error) {
        EXPECT_EQ(error.number(), refhost::hresult::kClassNotRegistered);
    }
}

TEST_F(RefhostModelTest, MethodStringKeepsItsCapacity) {
    auto text = host::New<host::IMethodString>();
    // Size sets a fixed capacity. A longer Value is cut to it ("abcdef" gives "abc"), and Item is
    // 0-based, so Item(2) is 'c'.
    text->Size(3);
    text->Value("abcdef");
    EXPECT_EQ(text->Value(), "abc");
    EXPECT_EQ(text->Item(2), 'c');
    // A shorter value leaves the rest of the capacity as zero bytes: after "a", Item(1) is 0.
    // Positions outside 0..Size-1 and a negative Size throw.
    text->Value("a");
    EXPECT_EQ(text->Value(), "a");
    EXPECT_EQ(text->Item(1), 0);
    EXPECT_THROW(text->Item(3), host::Error);
    EXPECT_THROW(text->Item(-1), host::Error);
    EXPECT_THROW(text->Size(-1), host::Error);
}

TEST_F(RefhostModelTest, StandardCollectionByPositionOrKey) {
    auto locals = host::New<host::ICollection>();
    // An empty key is accepted for the second entry.
    locals->Add(host::Variant::I2(60), "slen1");
    locals->Add(host::Variant::Str("x"), "");
    EXPECT_EQ(locals->Count(), 2);
    // Positions are 1-based: I4(2) is the second entry. Keys match regardless of case, so "SLEN1"
    // finds "slen1" and adding "Slen1" counts as a duplicate.
    EXPECT_EQ(locals->Item(host::Variant::I4(2)), host::Variant::Str("x"));
    EXPECT_EQ(locals->Item(host::Variant::Str("SLEN1")), host::Variant::I2(60));
    EXPECT_THROW(locals->Add(host::Variant::I2(1), "Slen1"), host::Error);
    EXPECT_THROW(locals->Item(host::Variant::I4(3)), host::Error);
    // A non-integral position is refused, not rounded.
    EXPECT_THROW(locals->Item(host::Variant::R8(1.5)), host::Error);
    EXPECT_THROW(locals->Item(host::Variant::Str("missing")), host::Error);
}

}  // namespace
}  // namespace veltra
