// The fifteen commands: the host calls of a computation (golden traces), the
// layouts and response codes the host holds afterwards, the elements the
// parameter-access commands resolve, and what a repeated computation leaves.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "commands/response_codes.hpp"
#include "entry/entry.hpp"
#include "refhost/codec.hpp"
#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "refhost/objects.hpp"
#include "support/prepared_host.hpp"

namespace veltra {
namespace {

using json = nlohmann::json;
using Lines = std::vector<std::string>;
using refhost::Host;

// ---- the response codes: their codes and types, and the texts of their rows -----------

struct Code {
    // The same code can appear with different types (6 as 6 and as 3) or with different texts (8),
    // so rows are told apart by letter, not by code.
    int code;
    int type;
    std::string description;
};

// Copies a string_view text constant into an owned string, so kEntries can store it alongside its
// one literal row.
std::string TextOf(std::string_view text) { return std::string(text); }

// Letters name the rows, so a command's codes are written as a string such as "AFK" and expanded
// in that order; at() throws on a letter not listed.
const std::map<char, Code> kEntries = {
    {'A', {0, 0, TextOf(commands::texts::kNoSpecificError)}},
    {'B', {2, 3, TextOf(commands::texts::kInvalidSelection)}},
    {'C', {3, 3, TextOf(commands::texts::kValueTooHigh)}},
    {'D', {4, 3, TextOf(commands::texts::kValueTooLow)}},
    {'E', {5, 6, TextOf(commands::texts::kTooFewDataBytes)}},
    {'F', {6, 6, TextOf(commands::texts::kDeviceSpecificError)}},
    {'G', {6, 3, "INVALID VALUE SELECTION"}},
    {'H', {7, 4, TextOf(commands::texts::kWriteProtected)}},
    {'I', {8, 2, TextOf(commands::texts::kUpdateFailed)}},
    {'J', {8, 2, TextOf(commands::texts::kUpdateInProgress)}},
    {'K', {16, 4, TextOf(commands::texts::kAccessRestricted)}},
};

// Builds the JSON shape ItemJson gives a response-code list, each row with an empty help; order
// matters because the comparison is whole-array equality.
json ResponseCodes(const std::string& letters) {
    json codes = json::array();
    for (char letter : letters) {
        const auto& entry = kEntries.at(letter);
        codes.push_back({{"code", entry.code}, {"type", entry.type}, {"description", entry.description}, {"help", ""}});
    }
    return codes;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The error for sub-index 2 when varIdx12 names no element; 672 is 636 + 18 * 2, the position the
// read_member_of_array trace computes for transaction 2.
const std::string kSubIndex2Nothing = R"(E1\\3A\\0401\\kv3A0401.ddl: 672, 27: reference evaluates to Nothing)";

// ---- the fixture ---------------------------------------------------------------------------

class CommandsTest : public ::testing::Test, public test_support::PreparedHost {
protected:
    host::Ptr<host::IDevCommand> Registered(const std::string& name) {
        return host.Find<refhost::DevCommand>(name, host::kKindCommand);
    }

    // The traced run numbers the kernel #1, the component model #2 and obj #3, then records every
    // host call ComputeCmdAttrs makes. The name is passed apart from obj, so a test can give a
    // name that does not match it.
    refhost::TracedRun Compute(std::string name, host::Ptr<host::IDevCommand> obj) {
        const host::Ptr<host::IDevCommand> passed = obj;
        auto run = host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] {
            model->ComputeCmdAttrs(host.Kernel(), host.ComponentModel(), name, obj);
        });
        // The lambda captures obj by reference; this checks the computation leaves the caller's
        // pointer on the object that was passed.
        EXPECT_EQ(obj, passed) << name << ": Obj is handed back";
        return run;
    }

    refhost::TracedRun Compute(const std::string& name) { return Compute(name, Registered(name)); }

    // ItemJson reads the registered object, so it reflects whatever the last computation wrote
    // into it.
    json Json(const std::string& name) { return refhost::ItemJson(Registered(name)); }

};

// ---- golden traces ----------------------------------------------------------------------------

TEST_F(CommandsTest, ReadUniqueIdentifierBuildsItsReplyFromTheLastItemToTheFirst) {
    auto run = Compute("read_unique_identifier");

    // "=" is a setter, "->" a getter with its result, and "new" an object numbered when created.
    // The transaction list is only fetched, while the response-code list is created and set. The
    // JSON view still lists the reply items in wire order, response_code first, as kCommands
    // shows.
    const Lines expected = {
        "#3 IDevCommand.Number = 0",
        "#3 IDevCommand.Operation = 0",
        "new ITransaction #4",
        "#4 ITransaction.Number = 0",
        "new IDataItemList #5",
        "#4 ITransaction.Request = #5",
        "new IDataItemList #6",
        "#4 ITransaction.Reply = #6",
        "new IDataItem #7",
        "#7 IDataItem.Kind = 1",
        "new IItemReference #8",
        R"(#8 IItemReference.Init("device_id", 0))",
        "#7 IDataItem.Reference = #8",
        "#7 IDataItem.Mask = 0",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#7, 1, 0)",
        "new IDataItem #9",
        "#9 IDataItem.Kind = 1",
        "new IItemReference #10",
        R"(#10 IItemReference.Init("device_flags", 0))",
        "#9 IDataItem.Reference = #10",
        "#9 IDataItem.Mask = 0",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#9, 1, 0)",
        "new IDataItem #11",
        "#11 IDataItem.Kind = 1",
        "new IItemReference #12",
        R"(#12 IItemReference.Init("physical_signaling_code", 0))",
        "#11 IDataItem.Reference = #12",
        "#11 IDataItem.Mask = 7",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#11, 1, 0)",
        "new IDataItem #13",
        "#13 IDataItem.Kind = 1",
        "new IItemReference #14",
        R"(#14 IItemReference.Init("hardware_revision", 0))",
        "#13 IDataItem.Reference = #14",
        "#13 IDataItem.Mask = 248",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#13, 1, 0)",
        "new IDataItem #15",
        "#15 IDataItem.Kind = 1",
        "new IItemReference #16",
        R"(#16 IItemReference.Init("software_revision", 0))",
        "#15 IDataItem.Reference = #16",
        "#15 IDataItem.Mask = 0",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#15, 1, 0)",
        "new IDataItem #17",
        "#17 IDataItem.Kind = 1",
        "new IItemReference #18",
        R"(#18 IItemReference.Init("transmitter_revision", 0))",
        "#17 IDataItem.Reference = #18",
        "#17 IDataItem.Mask = 0",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#17, 1, 0)",
        "new IDataItem #19",
        "#19 IDataItem.Kind = 1",
        "new IItemReference #20",
        R"(#20 IItemReference.Init("universal_revision", 0))",
        "#19 IDataItem.Reference = #20",
        "#19 IDataItem.Mask = 0",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#19, 1, 0)",
        "new IDataItem #21",
        "#21 IDataItem.Kind = 1",
        "new IItemReference #22",
        R"(#22 IItemReference.Init("request_preambles", 0))",
        "#21 IDataItem.Reference = #22",
        "#21 IDataItem.Mask = 0",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#21, 1, 0)",
        "new IDataItem #23",
        "#23 IDataItem.Kind = 1",
        "new IItemReference #24",
        R"(#24 IItemReference.Init("device_type", 0))",
        "#23 IDataItem.Reference = #24",
        "#23 IDataItem.Mask = 0",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#23, 1, 0)",
        "new IDataItem #25",
        "#25 IDataItem.Kind = 1",
        "new IItemReference #26",
        R"(#26 IItemReference.Init("manufacturer_id", 0))",
        "#25 IDataItem.Reference = #26",
        "#25 IDataItem.Mask = 0",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#25, 1, 0)",
        "new IDataItem #27",
        "#27 IDataItem.Kind = 0",
        "#27 IDataItem.Value = 254",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#27, 1, 0)",
        "new IDataItem #28",
        "#28 IDataItem.Kind = 1",
        "new IItemReference #29",
        R"(#29 IItemReference.Init("device_status", 0))",
        "#28 IDataItem.Reference = #29",
        "#28 IDataItem.Mask = 0",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#28, 1, 0)",
        "new IDataItem #30",
        "#30 IDataItem.Kind = 1",
        "new IItemReference #31",
        R"(#31 IItemReference.Init("response_code", 0))",
        "#30 IDataItem.Reference = #31",
        "#30 IDataItem.Mask = 0",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#30, 1, 0)",
        "#3 IDevCommand.Transactions -> #32",
        "#32 ITransactionList.Add(#4)",
        "new IResponseCodeList #33",
        "#3 IDevCommand.ResponseCodes = #33",
        "new IResponseCode #34",
        "#34 IResponseCode.Code = 0",
        "#34 IResponseCode.Type = 0",
        "#34 IResponseCode.Description = " + Quoted(kEntries.at('A').description),
        R"(#34 IResponseCode.Help = "")",
        "#3 IDevCommand.ResponseCodes -> #33",
        "#33 IResponseCodeList.Add(#34)",
        "new IResponseCode #35",
        "#35 IResponseCode.Code = 6",
        "#35 IResponseCode.Type = 6",
        "#35 IResponseCode.Description = " + Quoted(kEntries.at('F').description),
        R"(#35 IResponseCode.Help = "")",
        "#3 IDevCommand.ResponseCodes -> #33",
        "#33 IResponseCodeList.Add(#35)",
        "new IResponseCode #36",
        "#36 IResponseCode.Code = 16",
        "#36 IResponseCode.Type = 4",
        "#36 IResponseCode.Description = " + Quoted(kEntries.at('K').description),
        R"(#36 IResponseCode.Help = "")",
        "#3 IDevCommand.ResponseCodes -> #33",
        "#33 IResponseCodeList.Add(#36)",
    };
    // run.error is the flag for a failed computation, and run.errors holds the lines the component
    // added to the error list; a clean run leaves both empty.
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
    EXPECT_TRUE(run.errors.empty());
}

// The current output's variable and percent of range, through element 1 of
// dynamic_variables and its collection (CURROUTPASSIGN = 1: volume flow).
TEST_F(CommandsTest, PrimaryVariableRepliesResolveTheCollectionMembersOfElementOne) {
    auto run = Compute("read_pv_current_and_percent_range");

    // On the second pass the array, its item, the element and the collection keep #9 to #12, while
    // each member and its reference is new.
    const Lines expected = {
        "#3 IDevCommand.Number = 2",
        "#3 IDevCommand.Operation = 0",
        "new ITransaction #4",
        "#4 ITransaction.Number = 0",
        "new IDataItemList #5",
        "#4 ITransaction.Request = #5",
        "new IDataItemList #6",
        "#4 ITransaction.Reply = #6",
        "new IDataItem #7",
        "#7 IDataItem.Kind = 1",
        "new IItemReference #8",
        R"(#8 IItemReference.Init("dynamic_variables", 8))",
        "#1 IKernel.GetArray(#8) -> #9",
        "#9 IDevArray.Item -> #10",
        "#10 IDevItem.Array -> #9",
        "#1 IKernel.GetArrayElement(#9, I2(1)) -> #11",
        "#11 IDevItem.Collection -> #12",
        R"(#1 IKernel.GetCollectionMember(#12, STR("PERCENT_RANGE")) -> #13)",
        "#13 IDevItem.Reference -> #14",
        "#14 IItemReference.Kind -> 0",
        "#7 IDataItem.Reference = #14",
        "#7 IDataItem.Mask = 0",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#7, 1, 0)",
        "new IDataItem #15",
        "#15 IDataItem.Kind = 1",
        "new IItemReference #16",
        R"(#16 IItemReference.Init("dynamic_variables", 8))",
        "#1 IKernel.GetArray(#16) -> #9",
        "#9 IDevArray.Item -> #10",
        "#10 IDevItem.Array -> #9",
        "#1 IKernel.GetArrayElement(#9, I2(1)) -> #11",
        "#11 IDevItem.Collection -> #12",
        R"(#1 IKernel.GetCollectionMember(#12, STR("ANALOG_VALUE")) -> #17)",
        "#17 IDevItem.Reference -> #18",
        "#18 IItemReference.Kind -> 0",
        "#15 IDataItem.Reference = #18",
        "#15 IDataItem.Mask = 0",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#15, 1, 0)",
        "new IDataItem #19",
        "#19 IDataItem.Kind = 1",
        "new IItemReference #20",
        R"(#20 IItemReference.Init("device_status", 0))",
        "#19 IDataItem.Reference = #20",
        "#19 IDataItem.Mask = 0",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#19, 1, 0)",
        "new IDataItem #21",
        "#21 IDataItem.Kind = 1",
        "new IItemReference #22",
        R"(#22 IItemReference.Init("response_code", 0))",
        "#21 IDataItem.Reference = #22",
        "#21 IDataItem.Mask = 0",
        "#4 ITransaction.Reply -> #6",
        "#6 IDataItemList.Add(#21, 1, 0)",
        "#3 IDevCommand.Transactions -> #23",
        "#23 ITransactionList.Add(#4)",
        "new IResponseCodeList #24",
        "#3 IDevCommand.ResponseCodes = #24",
        "new IResponseCode #25",
        "#25 IResponseCode.Code = 0",
        "#25 IResponseCode.Type = 0",
        "#25 IResponseCode.Description = " + Quoted(kEntries.at('A').description),
        R"(#25 IResponseCode.Help = "")",
        "#3 IDevCommand.ResponseCodes -> #24",
        "#24 IResponseCodeList.Add(#25)",
        "new IResponseCode #26",
        "#26 IResponseCode.Code = 6",
        "#26 IResponseCode.Type = 6",
        "#26 IResponseCode.Description = " + Quoted(kEntries.at('F').description),
        R"(#26 IResponseCode.Help = "")",
        "#3 IDevCommand.ResponseCodes -> #24",
        "#24 IResponseCodeList.Add(#26)",
        "new IResponseCode #27",
        "#27 IResponseCode.Code = 8",
        "#27 IResponseCode.Type = 2",
        "#27 IResponseCode.Description = " + Quoted(kEntries.at('I').description),
        R"(#27 IResponseCode.Help = "")",
        "#3 IDevCommand.ResponseCodes -> #24",
        "#24 IResponseCodeList.Add(#27)",
        "new IResponseCode #28",
        "#28 IResponseCode.Code = 16",
        "#28 IResponseCode.Type = 4",
        "#28 IResponseCode.Description = " + Quoted(kEntries.at('K').description),
        R"(#28 IResponseCode.Help = "")",
        "#3 IDevCommand.ResponseCodes -> #24",
        "#24 IResponseCodeList.Add(#28)",
    };
    EXPECT_EQ(run.lines, expected);
    EXPECT_TRUE(run.errors.empty());
    // Items 0 and 1 are the status items, so the ANALOG_VALUE member's reference lands at 2 and
    // PERCENT_RANGE's at 3.
    const auto reply = Json("read_pv_current_and_percent_range")["transactions"][0]["reply"];
    EXPECT_EQ(reply[2]["ref"], (json{{"name", "CURROUTPNOMINALCURR"}, {"kind", 0}}));
    EXPECT_EQ(reply[3]["ref"], (json{{"name", "flow_percent_range"}, {"kind", 0}}));
}

// Writes the longer traces the way they are derived by hand: objects numbered
// at first appearance, one helper per sequence of calls that one data item,
// transaction or response code needs. Items are written in the order the
// component must add them, the last wire position first.
class ExpectedTrace {
public:
    Lines lines;

    // A new object: "new I #n".
    int New(const std::string& interfaceName) {
        // Each call takes the next free number; the same counter feeds Met, so created and met
        // objects are numbered in one sequence.
        const int n = next_++;
        lines.push_back("new " + interfaceName + " " + Ref(n));
        return n;
    }
    // An object the host hands out, numbered when first met.
    int Met(const std::string& key) {
        // try_emplace stores next_ only for an unseen key, so the first meeting takes a number and
        // later ones reuse it, as the trace repeats #9 for the array.
        auto [it, first] = known_.try_emplace(key, next_);
        if (first) ++next_;
        return it->second;
    }
    static std::string Ref(int n) { return "#" + std::to_string(n); }

    void Header(int number, int operation) {
        lines.push_back("#3 IDevCommand.Number = " + std::to_string(number));
        lines.push_back("#3 IDevCommand.Operation = " + std::to_string(operation));
    }

    // A new transaction; its lists are opened with List.
    int Transaction(int number) {
        // Becomes the current transaction; List and the item helpers write against it until the
        // next Transaction.
        transaction_ = New("ITransaction");
        lines.push_back(Ref(transaction_) + " ITransaction.Number = " + std::to_string(number));
        return transaction_;
    }
    void List(const std::string& direction) {
        // The direction also names the getter AddItem writes before each Add.
        direction_ = direction;
        list_ = New("IDataItemList");
        lines.push_back(Ref(transaction_) + " ITransaction." + direction_ + " = " + Ref(list_));
    }
    void EndTransaction() {
        // The transaction list belongs to the command and is met only once, so every transaction's
        // Add names the same number.
        const int transactions = Met("transaction list");
        lines.push_back("#3 IDevCommand.Transactions -> " + Ref(transactions));
        lines.push_back(Ref(transactions) + " ITransactionList.Add(" + Ref(transaction_) + ")");
    }

    void Variable(const std::string& name, int mask = 0, bool info = false, bool index = false) {
        // Writes a kind 1 item with its own new reference; the Info and Index lines follow the
        // mask in that order, only when set.
        const int item = BeginItem(1);
        const int reference = New("IItemReference");
        lines.push_back(Ref(reference) + " IItemReference.Init(\"" + name + "\", 0)");
        lines.push_back(Ref(item) + " IDataItem.Reference = " + Ref(reference));
        lines.push_back(Ref(item) + " IDataItem.Mask = " + std::to_string(mask));
        if (info) lines.push_back(Ref(item) + " IDataItem.Info = True");
        if (index) lines.push_back(Ref(item) + " IDataItem.Index = True");
        AddItem(item);
    }
    void InfoIndex(const std::string& name) { Variable(name, 0, true, true); }
    void Info(const std::string& name) { Variable(name, 0, true); }

    void Constant(int value) {
        // A constant has only a Value, with no reference or mask line.
        const int item = BeginItem(0);
        lines.push_back(Ref(item) + " IDataItem.Value = " + std::to_string(value));
        AddItem(item);
    }

    // The element of `array` at the value `index` of `indexVariable`: the
    // element's variable, or "" for none, reported with `nothingText`.
    void Element(const std::string& array, const std::string& indexVariable, int index, const std::string& variable,
                 const std::string& nothingText) {
        // The array and the index variable are met by name, so later transactions reuse their
        // numbers, while the item's two references are new each time.
        const int item = BeginItem(1);
        const int arrayReference = New("IItemReference");
        lines.push_back(Ref(arrayReference) + " IItemReference.Init(\"" + array + "\", 8)");
        const int arrayObject = Met(array);
        lines.push_back("#1 IKernel.GetArray(" + Ref(arrayReference) + ") -> " + Ref(arrayObject));
        const int arrayItem = Met(array + " item");
        lines.push_back(Ref(arrayObject) + " IDevArray.Item -> " + Ref(arrayItem));
        const int variableReference = New("IItemReference");
        lines.push_back(Ref(variableReference) + " IItemReference.Init(\"" + indexVariable + "\", 0)");
        const int variableObject = Met(indexVariable);
        lines.push_back("#1 IKernel.GetVariable(" + Ref(variableReference) + ") -> " + Ref(variableObject));
        const std::string value = "I2(" + std::to_string(index) + ")";
        lines.push_back(Ref(variableObject) + " IDevVariable.Value -> " + value);
        lines.push_back(Ref(arrayItem) + " IDevItem.Array -> " + Ref(arrayObject));
        const std::string call = "#1 IKernel.GetArrayElement(" + Ref(arrayObject) + ", " + value + ") -> ";
        // An unresolved element gets Nothing from GetArrayElement, adds nothingText to the shared
        // error list fetched from #2, and sets the reference to Nothing; the mask line follows in
        // both branches.
        if (variable.empty()) {
            lines.push_back(call + "Nothing");
            const int errors = Met("error list");
            lines.push_back("#2 IComponentModel.Errors -> " + Ref(errors));
            lines.push_back(Ref(errors) + " IErrorList.Add(" + Quoted(nothingText) + ")");
            lines.push_back(Ref(item) + " IDataItem.Reference = Nothing");
        } else {
            // Keyed by the element's variable name, so a request and a reply resolving the same
            // element share its numbers.
            const int element = Met(variable);
            lines.push_back(call + Ref(element));
            const int reference = Met(variable + " reference");
            lines.push_back(Ref(element) + " IDevItem.Reference -> " + Ref(reference));
            lines.push_back(Ref(item) + " IDataItem.Reference = " + Ref(reference));
        }
        lines.push_back(Ref(item) + " IDataItem.Mask = 0");
        AddItem(item);
    }

    void ResponseCodes(const std::string& letters) {
        // Each letter gives a new code with four setters, a fresh fetch of the list and an Add:
        // six lines per row.
        const int list = New("IResponseCodeList");
        lines.push_back("#3 IDevCommand.ResponseCodes = " + Ref(list));
        for (char letter : letters) {
            const auto& entry = kEntries.at(letter);
            const int code = New("IResponseCode");
            lines.push_back(Ref(code) + " IResponseCode.Code = " + std::to_string(entry.code));
            lines.push_back(Ref(code) + " IResponseCode.Type = " + std::to_string(entry.type));
            lines.push_back(Ref(code) + " IResponseCode.Description = " + Quoted(entry.description));
            lines.push_back(Ref(code) + " IResponseCode.Help = \"\"");
            lines.push_back("#3 IDevCommand.ResponseCodes -> " + Ref(list));
            lines.push_back(Ref(list) + " IResponseCodeList.Add(" + Ref(code) + ")");
        }
    }

private:
    int BeginItem(int kind) {
        const int item = New("IDataItem");
        lines.push_back(Ref(item) + " IDataItem.Kind = " + std::to_string(kind));
        return item;
    }
    void AddItem(int item) {
        // Every Add is preceded by a fresh read of the list from the transaction and passes 1, 0
        // as its other two arguments.
        lines.push_back(Ref(transaction_) + " ITransaction." + direction_ + " -> " + Ref(list_));
        lines.push_back(Ref(list_) + " IDataItemList.Add(" + Ref(item) + ", 1, 0)");
    }

    int next_ = 4;  // #1 Kernel, #2 ComponentModel, #3 Obj
    std::map<std::string, int> known_;
    // Both stay 0 until Transaction and List run, so an item written earlier would name #0.
    int transaction_ = 0;
    int list_ = 0;
    std::string direction_;
};

// varIdx11 names HMIACCESSCODE; varIdx12 names nothing, which is reported at
// its transaction's position and leaves that one item without a reference.
TEST_F(CommandsTest, ReadMemberOfArrayResolvesEachSubIndexAndReportsTheOneWithoutElement) {
    host.SetValue("varIdx11", host::Variant::I2(1646));
    host.SetValue("varIdx12", host::Variant::I2(5));

    auto run = Compute("read_member_of_array");

    ExpectedTrace t;
    t.Header(174, 0);
    // Elements for sub-index 2 to 4 in order; the empty first entry sends transaction 2 down the
    // Nothing branch.
    const std::vector<std::string> elementOfSubIndex2To4 = {"", "HWBLOCKTABLEENTRY3", "HWBLOCKTABLEENTRY4"};
    for (int s = 1; s <= 4; ++s) {
        const std::string index = "varIdx1" + std::to_string(s);
        t.Transaction(s);
        t.List("Request");
        // The sub-index constant is added before the index, and items are added last wire position
        // first, so on the wire the index comes before the sub-index.
        t.Constant(s);
        t.InfoIndex(index);
        t.List("Reply");
        // 636 + 18 * s gives 654 for s = 1 and 672 for s = 2; only the Nothing branch writes it
        // out.
        const std::string nothing = R"(E1\\3A\\0401\\kv3A0401.ddl: )" + std::to_string(636 + 18 * s) +
                                    ", 27: reference evaluates to Nothing";
        if (s == 1) {
            t.Element("arrVarParams1SubIdx1", index, 1646, "HMIACCESSCODE", nothing);
        } else {
            // varIdx13 and varIdx14 keep the prepared profile's 2, so only s == 2 uses the 5 set
            // above.
            t.Element("arrVarParams1SubIdx" + std::to_string(s), index, s == 2 ? 5 : 2,
                      elementOfSubIndex2To4[static_cast<std::size_t>(s - 2)], nothing);
        }
        t.Info("dummy_unit");
        t.Info("varSubIdx");
        t.InfoIndex(index);
        t.Variable("device_status");
        t.Variable("response_code");
        t.EndTransaction();
    }
    // 1648 and 1647 are 0x0670 and 0x066F.
    for (const auto& [number, low, backup] : {std::tuple{5, 112, "HMISTATELOCKING_Backup"},
                                              std::tuple{6, 111, "HMIPRIVATECODE_Backup"}}) {
        // Constants 1, low and 6, added last-first, put 6, low, 1 on the wire; the reply repeats
        // low and 6 after the status items, ahead of sub-index, unit and the backup parameter.
        t.Transaction(number);
        t.List("Request");
        t.Constant(1);
        t.Constant(low);
        t.Constant(6);
        t.List("Reply");
        t.Variable(backup);
        t.Info("dummy_unit");
        t.Info("varSubIdx");
        t.Constant(low);
        t.Constant(6);
        t.Variable("device_status");
        t.Variable("response_code");
        t.EndTransaction();
    }
    t.ResponseCodes("ABEG");

    EXPECT_EQ(run.lines, t.lines);
    EXPECT_FALSE(run.error);
    // Only transaction 2 reports, because the other three sub-indices resolve.
    EXPECT_EQ(run.errors, Lines{kSubIndex2Nothing});

    const auto transactions = Json("read_member_of_array")["transactions"];
    ASSERT_EQ(transactions.size(), 6u);
    EXPECT_EQ(transactions[0]["reply"].back()["ref"], (json{{"name", "HMIACCESSCODE"}, {"kind", 0}}));
    // The unresolved item stays kind 1 with a null reference at the last reply position.
    EXPECT_EQ(transactions[1]["reply"].back()["ref"], nullptr);
    EXPECT_EQ(transactions[1]["reply"].back()["kind"], 1);
}

TEST_F(CommandsTest, WriteMemberOfArrayResolvesRequestAndReplyEachAtItsOwnPosition) {
    host.SetValue("varIdx11", host::Variant::I2(2926));

    auto run = Compute("write_member_of_array");

    ExpectedTrace t;
    t.Header(175, 1);
    t.Transaction(1);
    t.List("Request");
    // The request and the reply each resolve the element with their own Element call; because it
    // resolves, the empty nothingText is never written.
    t.Element("arrVarParams1SubIdx1", "varIdx11", 2926, "CURROUTPADJSEL", "");
    t.Info("dummy_unit");
    t.Constant(1);
    t.InfoIndex("varIdx11");
    t.List("Reply");
    t.Element("arrVarParams1SubIdx1", "varIdx11", 2926, "CURROUTPADJSEL", "");
    t.Info("dummy_unit");
    t.Info("varSubIdx");
    t.InfoIndex("varIdx11");
    t.Variable("device_status");
    t.Variable("response_code");
    t.EndTransaction();
    t.ResponseCodes("ABCDEGH");

    EXPECT_EQ(run.lines, t.lines);
    EXPECT_TRUE(run.errors.empty());
}

TEST_F(CommandsTest, WriteMemberOfArrayReportsRequestAndReplyAtTheirPositions) {
    host.SetValue("varIdx11", host::Variant::I2(2));

    auto run = Compute("write_member_of_array");

    EXPECT_FALSE(run.error);
    // With varIdx11 = 2 neither the request nor the reply resolves; each reports at its own
    // position, and the computation as a whole does not fail.
    EXPECT_EQ(run.errors, (Lines{R"(E1\\3A\\0401\\kv3A0401.ddl: 768, 27: reference evaluates to Nothing)",
                                 R"(E1\\3A\\0401\\kv3A0401.ddl: 777, 27: reference evaluates to Nothing)"}));
}

// ---- every command as the host holds it ------------------------------------------------------

// A list of items in one line: a variable by name, "/i" INFO, "/x" INDEX,
// "&m" a mask, "=v" a constant, "-" an item without a reference.
std::string Compact(const json& items) {
    // Writes items in list order; a zero mask and false flags are left out, and INFO comes before
    // INDEX.
    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) text += ' ';
        // A constant prints only its value, never a mask or flags.
        if (item["kind"] == 0) {
            text += "=" + std::to_string(item["value"].get<int>());
            continue;
        }
        text += item["ref"].is_null() ? std::string("-") : item["ref"]["name"].get<std::string>();
        if (item.value("mask", 0) != 0) text += "&" + std::to_string(item["mask"].get<int>());
        if (item.value("info", false)) text += "/i";
        if (item.value("index", false)) text += "/x";
    }
    return text;
}

struct Transaction {
    int number;
    std::string request;
    std::string reply;  // after the two status bytes
};

struct Command {
    std::string name;
    int number;
    int operation;
    std::vector<Transaction> transactions;
    // Response-code letters of kEntries, in the order the command adds them.
    std::string codes;
};

// With the device profile: varIdx11 = 618 (the volume flow), varIdx12 to 14 = 2,
// CURROUTPASSIGN = 1 (volume flow).
const std::vector<Command> kCommands = {
    {"read_unique_identifier", 0, 0,
     {{0, "",
       "=254 manufacturer_id device_type request_preambles universal_revision transmitter_revision "
       "software_revision hardware_revision&248 physical_signaling_code&7 device_flags device_id"}},
     "AFK"},
    {"read_pv_current_and_percent_range", 2, 0, {{0, "", "CURROUTPNOMINALCURR flow_percent_range"}}, "AFIK"},
    {"write_polling_address", 6, 1, {{0, "polling_address", "polling_address"}}, "ABEFHK"},
    {"read_unique_identifier_with_tag", 11, 2,
     {{0, "tag",
       "=254 manufacturer_id device_type request_preambles universal_revision transmitter_revision "
       "software_revision hardware_revision&248 physical_signaling_code&7 device_flags device_id"}},
     "AEFK"},
    {"read_message", 12, 0, {{0, "", "message"}}, "AFK"},
    {"read_tag_descriptor_date", 13, 0, {{0, "", "tag descriptor date"}}, "AFK"},
    {"read_pv_output_info", 15, 0,
     {{0, "",
       "ALARMSELECTCODEDUMMY transfer_function dummy_unit/i UPPERRANGEVALDUMMY LOWERRANGEVALDUMMY "
       "CURROUTPTIMECONST write_protect private_label_distributor"}},
     "AFK"},
    {"read_final_assembly_number", 16, 0, {{0, "", "final_assembly_number"}}, "AFK"},
    {"write_message", 17, 1, {{0, "message", "message"}}, "AEFHK"},
    {"write_tag_descriptor_date", 18, 1, {{0, "tag descriptor date", "tag descriptor date"}}, "AEFHK"},
    {"write_final_assembly_number", 19, 1, {{0, "final_assembly_number", "final_assembly_number"}}, "AEFHK"},
    {"reset_configuration_change_flag", 38, 2, {{0, "", ""}}, "AFHK"},
    {"read_additional_transmitter_status", 48, 0,
     {{0, "",
       "xmtr_specific_status_0 xmtr_specific_status_1 xmtr_specific_status_2 xmtr_specific_status_3 "
       "xmtr_specific_status_4 xmtr_specific_status_5 xmtr_specific_status_6 xmtr_specific_status_7 "
       "xmtr_specific_status_8 xmtr_specific_status_9 xmtr_specific_status_10 xmtr_specific_status_11 "
       "xmtr_specific_status_12 xmtr_specific_status_13 xmtr_specific_status_14 xmtr_specific_status_15 "
       "xmtr_specific_status_16 xmtr_specific_status_17 xmtr_specific_status_18 xmtr_specific_status_19 "
       "xmtr_specific_status_20 xmtr_specific_status_21 xmtr_specific_status_22 xmtr_specific_status_23 "
       "xmtr_specific_status_24"}},
     "AFJK"},
    {"read_member_of_array", 174, 0,
     {{1, "varIdx11/i/x =1", "varIdx11/i/x varSubIdx/i dummy_unit/i MEASVARVOLFLOW"},
      {2, "varIdx12/i/x =2", "varIdx12/i/x varSubIdx/i dummy_unit/i HWBLOCKTABLEENTRY2"},
      {3, "varIdx13/i/x =3", "varIdx13/i/x varSubIdx/i dummy_unit/i HWBLOCKTABLEENTRY3"},
      {4, "varIdx14/i/x =4", "varIdx14/i/x varSubIdx/i dummy_unit/i HWBLOCKTABLEENTRY4"},
      {5, "=6 =112 =1", "=6 =112 varSubIdx/i dummy_unit/i HMISTATELOCKING_Backup"},
      {6, "=6 =111 =1", "=6 =111 varSubIdx/i dummy_unit/i HMIPRIVATECODE_Backup"}},
     "ABEG"},
    {"write_member_of_array", 175, 1,
     {{1, "varIdx11/i/x =1 dummy_unit/i MEASVARVOLFLOW", "varIdx11/i/x varSubIdx/i dummy_unit/i MEASVARVOLFLOW"}},
     "ABCDEGH"},
};

TEST_F(CommandsTest, EveryCommandAsTheCatalogueGivesIt) {
    const auto& names = host.commandList().entries();
    // Count and registration order are checked first, so kCommands must list the commands in the
    // order the host registered them.
    ASSERT_EQ(names.size(), kCommands.size());
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        const auto& command = kCommands[i];
        EXPECT_EQ(refhost::NameOf(names[i]), command.name) << "registration order";
        auto run = Compute(command.name);
        EXPECT_FALSE(run.error) << command.name;
        EXPECT_TRUE(run.errors.empty()) << command.name;

        const auto item = Json(command.name);
        EXPECT_EQ(item["number"], command.number) << command.name;
        EXPECT_EQ(item["operation"], command.operation) << command.name;
        EXPECT_EQ(item["responseCodes"], ResponseCodes(command.codes)) << command.name;
        ASSERT_EQ(item["transactions"].size(), command.transactions.size()) << command.name;
        for (std::size_t t = 0; t < command.transactions.size(); ++t) {
            const auto& transaction = item["transactions"][t];
            const auto& expected = command.transactions[t];
            EXPECT_EQ(transaction["number"], expected.number) << command.name;
            EXPECT_EQ(Compact(transaction["request"]), expected.request) << command.name << " " << expected.number;
            // The two status items lead every reply, so they are prefixed here instead of being
            // repeated in kCommands; an empty reply, as for reset_configuration_change_flag,
            // leaves only them.
            const std::string status = "response_code device_status";
            EXPECT_EQ(Compact(transaction["reply"]), expected.reply.empty() ? status : status + " " + expected.reply)
                << command.name << " " << expected.number;
        }
    }
}

// The element follows the index variable at every computation; transactions
// 5 and 6 address their fixed parameters whatever the index variables hold.
TEST_F(CommandsTest, TheElementFollowsTheIndexAtEveryComputation) {
    // A fresh Codec per index recomputes the command. The element sits at request item 3 (after
    // the index, the sub-index and the unit) and at reply item 5 (after the status items too), and
    // both follow varIdx11.
    for (const auto& [index, variable] : {std::pair{2926, "CURROUTPADJSEL"}, std::pair{2927, "CURROUTPADJVAL"}}) {
        host.SetValue("varIdx11", host::Variant::I2(static_cast<std::int16_t>(index)));
        refhost::Codec codec(host, *model);
        const auto write = refhost::ItemJson(codec.DescribeCommand("write_member_of_array"));
        EXPECT_EQ(write["transactions"][0]["request"][3]["ref"]["name"], variable);
        EXPECT_EQ(write["transactions"][0]["reply"][5]["ref"]["name"], variable);
    }
    // Index 0 and a Null index both leave the element unresolved, shown as "-", while transactions
    // 5 and 6 keep their fixed requests.
    host.SetValue("varIdx11", host::Variant::I2(0));
    host.SetValue("varIdx12", host::Variant::Null());
    refhost::Codec codec(host, *model);
    const auto read = refhost::ItemJson(codec.DescribeCommand("read_member_of_array"));
    EXPECT_EQ(Compact(read["transactions"][0]["reply"]), "response_code device_status varIdx11/i/x varSubIdx/i dummy_unit/i -");
    EXPECT_EQ(Compact(read["transactions"][1]["reply"]), "response_code device_status varIdx12/i/x varSubIdx/i dummy_unit/i -");
    EXPECT_EQ(Compact(read["transactions"][4]["request"]), "=6 =112 =1");
    EXPECT_EQ(Compact(read["transactions"][5]["request"]), "=6 =111 =1");
}

// The component only adds transactions to the list the command has and
// attaches a new response-code list; the reference host therefore hands every
// computation a fresh command object.
TEST_F(CommandsTest, ASecondComputationAddsTransactionsAndReplacesTheResponseCodes) {
    auto obj = Registered("read_message");
    // Computing twice on one object appends a second transaction and sets a new response-code list
    // with the same rows; the pointer comparison shows the list was replaced, not refilled.
    Compute("read_message", obj);
    const auto firstCodes = std::dynamic_pointer_cast<refhost::DevCommand>(obj)->state().responseCodes;
    Compute("read_message", obj);

    const auto item = refhost::ItemJson(obj);
    EXPECT_EQ(item["transactions"].size(), 2u);
    EXPECT_EQ(item["responseCodes"], ResponseCodes("AFK"));
    EXPECT_NE(std::dynamic_pointer_cast<refhost::DevCommand>(obj)->state().responseCodes, firstCodes);

    // DescribeCommand starts from a new object, by name or by number 12, so it holds exactly one
    // transaction.
    refhost::Codec codec(host, *model);
    EXPECT_EQ(refhost::ItemJson(codec.DescribeCommand("read_message"))["transactions"].size(), 1u);
    EXPECT_EQ(refhost::ItemJson(codec.DescribeCommand("12"))["transactions"].size(), 1u);
}

TEST_F(CommandsTest, ANameInAnotherCaseIsNoCommand) {
    // Names are matched in their case: a name in another case makes no host call and leaves the
    // object's JSON view empty.
    for (const std::string name : {"READ_UNIQUE_IDENTIFIER", "Read_unique_identifier", "read_unique_identifieR"}) {
        auto obj = Registered("read_unique_identifier");
        auto run = Compute(name, obj);
        EXPECT_TRUE(run.lines.empty()) << name;
        EXPECT_EQ(refhost::ItemJson(obj), json::object()) << name;
    }
}

}  // namespace
}  // namespace veltra
