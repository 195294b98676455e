// The JSON view: what was set, and only that; null for Nothing; typed variants
// where the host received variants.
#include <gtest/gtest.h>

#include <stdexcept>

#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "support/item_reference.hpp"

namespace veltra {
namespace {

using nlohmann::json;
using refhost::ItemJson;
using test_support::Reference;

// Every test gets a fresh host with MEASVARVOLFLOW added first. RegistrationAndErrors relies on
// that order.
class RefhostJsonTest : public ::testing::Test {
protected:
    refhost::Host host;
    host::Ptr<refhost::DevVariable> variable = host.AddItem<refhost::DevVariable>("MEASVARVOLFLOW", 0);
};

TEST_F(RefhostJsonTest, AVariableNothingWasSetOnIsEmpty) {
    EXPECT_EQ(ItemJson(variable), json::object());
    // Reading is not setting: the host's class set and descriptor stay out.
    variable->Classes();
    variable->Type();
    EXPECT_EQ(ItemJson(variable), json::object());
}

TEST_F(RefhostJsonTest, AVariableShowsWhatWasSet) {
    variable->Validity(true);
    variable->Label("|en|VOLUME FLOW");
    // All thirteen codes are touched, but only those left True are listed, ascending: 9 and then 2
    // give [2, 9].
    auto classes = variable->Classes();
    for (std::int32_t code = 0; code <= 12; ++code) classes->Item(code, false);
    classes->Item(9, true);
    classes->Item(2, true);
    // Handling code 0 shows as "write" and code 1 as "read" in the expected JSON.
    variable->Handling(0, false);
    variable->Handling(1, true);
    auto actions = host::New<host::IItemRefList>();
    actions->Add(Reference("give_update_notice", host::kKindMethod), 1, 0);
    variable->PostEditActions(actions);
    // Setting nullptr explicitly shows the key with null, unlike a property never set, which is
    // left out.
    variable->PreEditActions(nullptr);
    auto type = host::New<host::IVariableType>();
    // The type is attached before its fields are filled, and the view still shows them. ItemJson
    // therefore reads the attached object as it is when called.
    variable->Type(type);
    type->Kind(0);
    type->ScalingFactor(host::Variant::I2(1));
    type->DisplayFormat("7.6f");
    // Min and max are keyed by index, shown as the string "0", and each keeps its variant type.
    type->MinValue(0, host::Variant::R8(-1e21));
    type->MaxValue(0, host::Variant::I4(16777215));

    EXPECT_EQ(ItemJson(variable), json::parse(R"({
        "validity": true,
        "label": "|en|VOLUME FLOW",
        "classes": [2, 9],
        "handling": {"read": true, "write": false},
        "postEditActions": [{"name": "give_update_notice", "kind": 4}],
        "preEditActions": null,
        "type": {"kind": 0, "scalingFactor": {"I2": 1}, "displayFormat": "7.6f",
                 "min": {"0": {"R8": -1e21}}, "max": {"0": {"I4": 16777215}}}
    })"));

    // Touched and all False is an empty list, not a missing key.
    classes->Item(2, false);
    // Once every class is False again, the key stays and holds an empty list.
    classes->Item(9, false);
    EXPECT_EQ(ItemJson(variable)["classes"], json::array());
}

TEST_F(RefhostJsonTest, EntriesKeepTheOrderOfFirstAttachment) {
    auto type = variable->Type();
    type->Kind(4);
    // Help is set to "", so the expected entries show "help": "". Empty strings count as set.
    auto entry = [](std::int32_t value, const std::string& text) {
        auto e = host::New<host::IEnumValue>();
        e->Value(value);
        e->Description(text);
        e->Help("");
        return e;
    };
    type->EnumValue(1, entry(1, "one"));
    type->EnumValue(0, entry(0, "zero"));
    // Key 0 was attached after key 1, so it still comes second even though it is lower.
    type->EnumValue(1, entry(1, "one again"));  // same key: same place, new entry

    auto bit = host::New<host::IBitEnumValue>();
    bit->Value(8);
    bit->Actions(nullptr);
    bit->Classes(nullptr);
    auto status = host::New<host::IStatusClassSet>();
    bit->StatusClasses(status);
    auto outputs = host::New<host::IOutputClassList>();
    status->OutputClasses(outputs);
    auto output = host::New<host::IOutputClass>();
    output->Kind(2);
    output->Flag(0, true);
    output->Flag(1, false);
    outputs->Add(output);
    type->BitEnumValue(8, bit);
    auto copied = host::New<host::IBitEnumValue>();
    copied->Value(4);
    copied->StatusClasses(nullptr);
    // Only Value and StatusClasses are set on this entry, so its actions, classes and
    // outputClasses keys are absent.
    type->BitEnumValue(4, copied);

    EXPECT_EQ(ItemJson(variable)["type"], json::parse(R"({
        "kind": 4,
        "enum": [{"value": 1, "description": "one again", "help": ""},
                 {"value": 0, "description": "zero", "help": ""}],
        "bitEnum": [{"value": 8, "actions": null, "classes": null, "statusClasses": [],
                     "outputClasses": [{"kind": 2, "flag0": true, "flag1": false}]},
                    {"value": 4, "statusClasses": null}]
    })"));
}

// The array shows as a reference with kind 8 (kKindArray). Index values print as bare numbers, not
// as typed variants like min and max.
TEST_F(RefhostJsonTest, IndexTypeNamesItsArrayAndValues) {
    auto array = host.AddItem<refhost::DevArray>("arrVarParams1SubIdx2", host::kKindArray);
    auto type = variable->Type();
    type->IndexedArray(array);
    auto values = host::New<host::IValueList>();
    values->Add(host::Variant::I2(2));
    values->Add(host::Variant::I2(870));
    type->IndexValues(values);
    EXPECT_EQ(ItemJson(variable)["type"], json::parse(R"({
        "indexedArray": {"name": "arrVarParams1SubIdx2", "kind": 8}, "indexValues": [2, 870]})"));
}

TEST_F(RefhostJsonTest, EachItemKindHasItsShape) {
    auto command = host.AddItem<refhost::DevCommand>("write_polling_address", host::kKindCommand);
    // A fresh command already owns an empty transaction list, yet the key is absent until
    // something is added through Transactions().
    EXPECT_EQ(ItemJson(command), json::object());  // its own empty transaction list is not shown
    command->Number(6);
    command->Operation(1);
    auto transaction = host::New<host::ITransaction>();
    transaction->Number(0);
    auto request = host::New<host::IDataItemList>();
    transaction->Request(request);
    auto byName = host::New<host::IDataItem>();
    byName->Kind(1);
    byName->Reference(Reference("polling_address", 0));
    byName->Mask(0);
    request->Add(byName, 1, 0);
    auto constant = host::New<host::IDataItem>();
    constant->Kind(0);
    constant->Value(254);
    constant->Info(true);
    constant->Index(false);
    request->Add(constant, 0, 0);
    auto unresolved = host::New<host::IDataItem>();
    unresolved->Kind(1);
    // A data item whose reference was set to nullptr keeps a "ref": null key.
    unresolved->Reference(nullptr);
    request->Add(unresolved, 0, 0);
    command->Transactions()->Add(transaction);
    auto codes = host::New<host::IResponseCodeList>();
    command->ResponseCodes(codes);
    auto code = host::New<host::IResponseCode>();
    code->Code(0);
    code->Type(0);
    code->Description("Success");
    code->Help("");
    codes->Add(code);
    EXPECT_EQ(ItemJson(command), json::parse(R"({
        "number": 6, "operation": 1,
        "transactions": [{"number": 0, "request": [
            {"kind": 1, "ref": {"name": "polling_address", "kind": 0}, "mask": 0},
            {"kind": 0, "value": 254, "info": true, "index": false},
            {"kind": 1, "ref": null}]}],
        "responseCodes": [{"code": 0, "type": 0, "description": "Success", "help": ""}]
    })"));

    auto menu = host.AddItem<refhost::DevMenu>("hot_key", host::kKindMenu);
    auto entries = host::New<host::IMenuItemList>();
    menu->Items(entries);
    auto shown = host::New<host::IMenuItem>();
    shown->Reference(Reference("MEASVARVOLFLOW", 0));
    // Qualifiers set as 1 then 0 are listed ascending.
    shown->Qualifier(1, true);
    shown->Qualifier(0, true);
    entries->Add(shown, 0, 0);
    // A menu item with nothing set appears as an empty object, holding its place in the list.
    entries->Add(host::New<host::IMenuItem>(), 0, 0);
    EXPECT_EQ(ItemJson(menu), json::parse(R"({"items": [
        {"ref": {"name": "MEASVARVOLFLOW", "kind": 0}, "qualifiers": [0, 1]}, {}]})"));

    auto array = host.AddItem<refhost::DevArray>("dynamic_variables", host::kKindArray);
    array->Help("TV");
    auto elements = host::New<host::IArrayElementList>();
    array->Elements(elements);
    auto element = host::New<host::IArrayElement>();
    element->Index(1);
    element->Description("PV");
    element->Help("");
    elements->Add(element, 0, 0);
    EXPECT_EQ(ItemJson(array), json::parse(R"({"help": "TV",
        "elements": [{"index": 1, "description": "PV", "help": ""}]})"));

    auto collection = host.AddItem<refhost::DevCollection>("DTMData", host::kKindCollection);
    auto members = host::New<host::ICollectionMemberList>();
    collection->Members(members);
    auto member = host::New<host::ICollectionMember>();
    member->Name("TAG");
    member->Reference(Reference("tag", 0));
    members->Add(member);
    EXPECT_EQ(ItemJson(collection), json::parse(R"({"members": [{"name": "TAG", "ref": {"name": "tag", "kind": 0}}]})"));

    auto relation = host.AddItem<refhost::RefreshRelation>("TOTRSTALL_Refresh", host::kKindRelation);
    auto left = host::New<host::IReferenceList>();
    relation->LeftItems(left);
    left->Add(Reference("TOTALLRST", 0));
    // A null right side is shown as null, and the left side lists its references.
    relation->RightItems(nullptr);
    EXPECT_EQ(ItemJson(relation), json::parse(R"({"left": [{"name": "TOTALLRST", "kind": 0}], "right": null})"));

    auto method = host.AddItem<refhost::DevMethod>("IsRelSymmetry", host::kKindMethod);
    method->Label("IsRelSymmetry");
    auto methodClasses = method->Classes();
    methodClasses->Item(0, false);
    methodClasses->Item(8, true);
    // Writing the host's state directly still shows up as validity. nlohmann::json objects compare
    // without regard to key order, so its place in the literal does not matter.
    method->state().validity = false;  // the host's flag
    EXPECT_EQ(ItemJson(method), json::parse(R"({"label": "IsRelSymmetry", "classes": [8], "validity": false})"));

    EXPECT_EQ(ItemJson(Reference("tag", 0)), json::parse(R"({"name": "tag", "kind": 0})"));
    // A value list is not an item kind ItemJson handles, so it throws.
    EXPECT_THROW(ItemJson(host::New<host::IValueList>()), std::invalid_argument);
}

// Each variant becomes a one-key object named by its type. EMPTY and NULL both carry a null
// payload.
TEST_F(RefhostJsonTest, VariantsCarryTheirType) {
    const struct {
        host::Variant value;
        const char* expected;
    } cases[] = {
        {host::Variant::Empty(), R"({"EMPTY": null})"},     {host::Variant::Null(), R"({"NULL": null})"},
        {host::Variant::I2(-15), R"({"I2": -15})"},         {host::Variant::I4(16777215), R"({"I4": 16777215})"},
        {host::Variant::UI1(255), R"({"UI1": 255})"},       {host::Variant::R4(0.5f), R"({"R4": 0.5})"},
        {host::Variant::R8(0.00027778), R"({"R8": 0.00027778})"},
        {host::Variant::Bool(true), R"({"BOOL": true})"},  {host::Variant::Str("%G"), R"({"STR": "%G"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(refhost::VariantJson(c.value), json::parse(c.expected)) << c.expected;
    // dump() checks the text form: 1e21 stays a double and prints as 1e+21.
    EXPECT_EQ(refhost::VariantJson(host::Variant::R8(1e21)).dump(), R"({"R8":1e+21})");
}

// The command is built with host::New rather than AddItem. It is registered by adding its
// reference to the command list and its Item to the component model. RegistrationJson lists items
// in the order added, fixture variable first, and an empty relationList because none was added.
TEST_F(RefhostJsonTest, RegistrationAndErrors) {
    auto command = host::New<host::IDevCommand>();
    auto reference = Reference("read_message", host::kKindCommand);
    host.CommandList()->Add(reference, 0, 0);
    command->Reference(reference);
    host.ComponentModel()->Items()->Add(command->Item());
    host.ComponentModel()->Errors()->Add("E1\\\\3A\\\\0401\\\\kv3A0401.ddl:1329, 30: reference evaluates to Nothing");

    EXPECT_EQ(refhost::RegistrationJson(host), json::parse(R"({
        "items": [{"name": "MEASVARVOLFLOW", "kind": 0}, {"name": "read_message", "kind": 1}],
        "commandList": [{"name": "read_message", "kind": 1}],
        "relationList": []})"));
    // ErrorsJson returns the recorded error strings unchanged as a JSON array of strings.
    EXPECT_EQ(refhost::ErrorsJson(host.errors()),
              json::array({"E1\\\\3A\\\\0401\\\\kv3A0401.ddl:1329, 30: reference evaluates to Nothing"}));
}

}  // namespace
}  // namespace veltra
