// Conditions over current values: their shape as constants, three-valued
// evaluation with every operand read afresh, left to right, case selection, and
// host failures passed on.
#include "common/conditions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "refhost/host.hpp"
#include "refhost/objects.hpp"

namespace veltra::cond {

// Lets gtest print a Tristate by name when an EXPECT_EQ on results fails. It is declared in
// veltra::cond, beside the type, so argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, Tristate result) {
    switch (result) {
        case Tristate::False:
            return out << "False";
        case Tristate::True:
            return out << "True";
        case Tristate::Null:
            return out << "Null";
    }
    // Reached only when the value matches none of the three enumerators, for example after a cast;
    // it also makes every path return the stream.
    return out << "?";
}

namespace {

using host::Variant;
using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;
using enum Tristate;

// Rules of the device's kind, written as the catalogue writes them.
constexpr auto kAssigned = var("CURROUTPASSIGN") != 0;
// Pairs with kSimulatedFirst: the same two comparisons with the operands swapped, so the tests can
// show And with Null on either side and check that reads follow the written order.
constexpr auto kSimulated = var("CURROUTPASSIGN") != 0 && var("CURROUTPSIMMODE") == 1;
// Swapped order of kSimulated: CURROUTPSIMMODE is now looked up before CURROUTPASSIGN.
constexpr auto kSimulatedFirst = var("CURROUTPSIMMODE") == 1 && var("CURROUTPASSIGN") != 0;
// An And whose right operand is an Or, so it checks nesting; its five prefix nodes are asserted
// below.
constexpr auto kAdjustable =
    var("CURROUTPASSIGN") != 0 && (var("HMISTATELOCKING") == 2 || var("upload_started") == 1);
// With kUploadOrService, the same Or in both orders, used to put Null on the left and then on the
// right.
constexpr auto kServiceOrUpload = var("HMISTATELOCKING") == 2 || var("upload_started") == 1;
constexpr auto kUploadOrService = var("upload_started") == 1 || var("HMISTATELOCKING") == 2;
// A Not over a single comparison. Per the tests below, the comparison's tested result is negated,
// so a Null comparison makes this condition True.
constexpr auto kNotLocked = !(var("HMISTATELOCKING") == 0);
// Used both for an Or decided by its first operand and for the failing-read test, where TOTASSIGN2
// is never reached.
constexpr auto kAnyTotalizer = var("TOTASSIGN1") != 0 || var("TOTASSIGN2") != 0;
// Six comparisons joined by two And and three Or nodes, 11 in all. Its leaves read HMIASSIGNLINE,
// HMIASSIGNLINE, HMIASSIGNLINE2, HMIASSIGNLINE2, HMIASSIGNLINE, HMIASSIGNLINE2, which is the
// `lines` order in the evaluation test.
constexpr auto kDisplayFormat = (((var("HMIASSIGNLINE") >= 1 && var("HMIASSIGNLINE") <= 3) ||
                                  (var("HMIASSIGNLINE2") >= 1 && var("HMIASSIGNLINE2") <= 3)) ||
                                 var("HMIASSIGNLINE") == 29) ||
                                var("HMIASSIGNLINE2") == 29;

// ---- shape ------------------------------------------------------------------------

constexpr bool IsNode(const Node& node, Op op, std::string_view variable = {}, std::int16_t constant = 0) {
    // True only when operator, variable name and constant all match. The defaults let an operator
    // node be checked by its op, provided the node stores those same defaults.
    return node.op == op && node.variable == variable && node.constant == constant;
}

// Prefix order: the operator, then its left operand, then its right one.
static_assert(kAdjustable.nodes.size() == 5);
// Prefix layout of kAdjustable: the And, its whole left leaf, then the Or and its two leaves. Any
// subtree's nodes stay contiguous.
static_assert(IsNode(kAdjustable.nodes[0], Op::And));
static_assert(IsNode(kAdjustable.nodes[1], Op::NotEqual, "CURROUTPASSIGN", 0));
static_assert(IsNode(kAdjustable.nodes[2], Op::Or));
static_assert(IsNode(kAdjustable.nodes[3], Op::Equal, "HMISTATELOCKING", 2));
static_assert(IsNode(kAdjustable.nodes[4], Op::Equal, "upload_started", 1));

// A chain groups from the left: (A Or B) Or C.
constexpr auto kChain = var("A") == 1 || var("B") > 2 || var("C") <= 3;
// Left grouping puts both Or nodes first, outer then inner, followed by the three leaves in source
// order.
static_assert(IsNode(kChain.nodes[0], Op::Or) && IsNode(kChain.nodes[1], Op::Or) &&
              IsNode(kChain.nodes[2], Op::Equal, "A", 1) && IsNode(kChain.nodes[3], Op::Greater, "B", 2) &&
              IsNode(kChain.nodes[4], Op::LessEqual, "C", 3));
// Mixed chains are written with their parentheses (the compiler asks for them).
constexpr auto kMixed = var("A") >= -1 || (var("B") < 255 && var("C") != 32767);
// Here the parentheses make the And the right child of the Or, so it follows the A leaf. The
// constants -1, 255 and 32767 all fit the int16_t field.
static_assert(IsNode(kMixed.nodes[0], Op::Or) && IsNode(kMixed.nodes[1], Op::GreaterEqual, "A", -1) &&
              IsNode(kMixed.nodes[2], Op::And) && IsNode(kMixed.nodes[3], Op::Less, "B", 255) &&
              IsNode(kMixed.nodes[4], Op::NotEqual, "C", 32767));
// Not takes one operand, so the expression has two nodes: the Not, then the comparison.
static_assert(kNotLocked.nodes.size() == 2 && IsNode(kNotLocked.nodes[0], Op::Not) &&
              IsNode(kNotLocked.nodes[1], Op::Equal, "HMISTATELOCKING", 0));
// 11 = 6 comparisons + 2 And + 3 Or, matching the grouping in kDisplayFormat.
static_assert(kDisplayFormat.nodes.size() == 11);
// A byte's comparison is one node of its own, combined like any other.
constexpr auto kModuleFitted = var("HWBLOCKTABLEENTRY2").byte() != 255 && var("HWBLOCKTABLEENTRY3").byte() == 0;
// Calling .byte() on the variable turns == and != into ByteEqual and ByteNotEqual leaves. Those
// leaves keep the name and constant like any other comparison.
static_assert(IsNode(kModuleFitted.nodes[0], Op::And) &&
              IsNode(kModuleFitted.nodes[1], Op::ByteNotEqual, "HWBLOCKTABLEENTRY2", 255) &&
              IsNode(kModuleFitted.nodes[2], Op::ByteEqual, "HWBLOCKTABLEENTRY3", 0));

// Rows hold conditions of any size in one field; a row without one is always true.
struct ValidityRow {
    // Row key; the table pairs a name with the condition that gates it.
    std::string_view name;
    // Condition reads the expression through nodes(), so one field type holds expressions of 1, 2
    // or 11 nodes. The expression it views must outlive the row; here every row refers to
    // namespace-scope constants.
    Condition validity;
};
// Rows are built from expressions of different sizes, plus Always() for a row that has no rule.
constexpr ValidityRow kRows[] = {
    {.name = "CURROUTPSPAN", .validity = kAssigned},
    {.name = "HMIFORMAT", .validity = kDisplayFormat},
    {.name = "HMIPRIVATECODE", .validity = kNotLocked},
    {.name = "HMILANGUAGE", .validity = Condition::Always()},
};
// kAssigned is a single NotEqual comparison, so its view has exactly one node.
static_assert(kRows[0].validity.nodes().size() == 1);
static_assert(kRows[1].validity.nodes().size() == 11);
static_assert(kRows[2].validity.nodes()[0].op == Op::Not);
// always() tells a rule-less row apart from a real one-node condition such as kAssigned.
static_assert(kRows[3].validity.always() && !kRows[0].validity.always());
static_assert(Condition::Always().always());
// A view of a temporary expression would dangle.
static_assert(!std::is_constructible_v<Condition, Expr<1>&&>);
static_assert(std::is_constructible_v<Condition, const Expr<1>&>);

// Three-valued logic and the tested result.
static_assert(And(False, Null) == False && And(Null, False) == False && And(True, Null) == Null &&
              And(Null, True) == Null && And(Null, Null) == Null && And(True, True) == True);
// Mirror of And: True decides an Or against Null, while False with Null stays Null.
static_assert(Or(True, Null) == True && Or(Null, True) == True && Or(False, Null) == Null &&
              Or(Null, False) == Null && Or(Null, Null) == Null && Or(False, False) == False);
// A condition passes only when its result is True; Null is treated as not passing.
static_assert(Tested(True) && !Tested(False) && !Tested(Null));
// Negates the tested result rather than the raw value, so Null (tested false) gives True.
static_assert(Opposite(Null) == True && Opposite(True) == False && Opposite(False) == True);

// ---- one comparison -----------------------------------------------------------------

struct ComparisonCase {
    // Value handed to Compare, as the host would return it.
    Variant value;
    Op op;
    // Right-hand constant, limited to the int16_t range.
    std::int16_t constant;
    // Tristate that Compare must return for this row.
    Tristate expected;
};

// Numbers of every width and real type compare exactly against the constant. EMPTY acts as 0,
// while NULL, text, objects and NaN give Null. Byte comparisons accept -1 and 255 alike for 0xFF.
TEST(Compare, IsNumericWithEmptyAsZeroAndNullOrNonNumbersUnknown) {
    // A live object, which shows that Null comes from the value's kind and not from a null
    // pointer.
    const auto object = std::make_shared<refhost::ItemReference>();
    // Sample byte rows traced: I2(-1) ByteNotEqual 255 gives False because -1 is taken as 0xFF;
    // I2(-129) ByteEqual 127 gives False because -129 is outside both byte readings and is
    // compared as it stands.
    const std::vector<ComparisonCase> cases = {
        {Variant::I2(1), Op::Greater, 0, True},
        {Variant::I2(0), Op::Greater, 0, False},
        {Variant::I2(3), Op::GreaterEqual, 3, True},
        {Variant::I2(2), Op::GreaterEqual, 3, False},
        {Variant::I2(3), Op::LessEqual, 3, True},
        {Variant::I2(4), Op::LessEqual, 3, False},
        {Variant::I2(2), Op::Less, 3, True},
        {Variant::I2(3), Op::Less, 3, False},
        {Variant::I2(-5), Op::Equal, -5, True},
        {Variant::I2(-5), Op::NotEqual, -5, False},
        {Variant::UI1(255), Op::Equal, 255, True},
        {Variant::I4(65536), Op::Equal, 0, False},  // compared whole, not cut to 16 bits
        {Variant::I4(32768), Op::Greater, 32767, True},
        {Variant::R4(2.0f), Op::Equal, 2, True},
        {Variant::R8(2.0000000001), Op::Equal, 2, False},  // exact, no rounding
        {Variant::R8(0.5), Op::NotEqual, 0, True},
        {Variant::R8(-0.0), Op::Equal, 0, True},
        {Variant::Bool(true), Op::Equal, -1, True},  // the host's True is -1
        {Variant::Bool(false), Op::Equal, 0, True},
        // EMPTY counts as 0.
        {Variant::Empty(), Op::Equal, 0, True},
        {Variant::Empty(), Op::NotEqual, 0, False},
        {Variant::Empty(), Op::Greater, -1, True},
        // NULL, and values that are no number, leave the comparison unknown.
        {Variant::Null(), Op::Equal, 0, Null},
        {Variant::Null(), Op::NotEqual, 0, Null},
        {Variant::Str("2"), Op::Equal, 2, Null},
        {Variant::Str(""), Op::Equal, 0, Null},
        {Variant::Obj(object), Op::NotEqual, 0, Null},
        {Variant::Obj(nullptr), Op::Equal, 0, Null},
        {Variant::R8(std::numeric_limits<double>::quiet_NaN()), Op::NotEqual, 0, Null},
        {Variant::R4(std::numeric_limits<float>::infinity()), Op::Greater, 32767, True},
        // A byte: 0xFF as the signed reading (-1) and as the unsigned one (255).
        {Variant::I2(-1), Op::ByteNotEqual, 255, False},
        {Variant::I2(255), Op::ByteNotEqual, 255, False},
        {Variant::UI1(255), Op::ByteEqual, 255, True},
        {Variant::R4(-1.0f), Op::ByteEqual, 255, True},
        {Variant::I2(-128), Op::ByteEqual, 128, True},
        {Variant::I2(68), Op::ByteEqual, 68, True},
        {Variant::I2(0), Op::ByteNotEqual, 255, True},
        {Variant::I2(-2), Op::ByteNotEqual, 255, True},
        {Variant::I2(254), Op::ByteNotEqual, 255, True},
        // No byte's value: compared as it is, so nothing else reads as 0xFF.
        {Variant::I2(-129), Op::ByteEqual, 127, False},
        {Variant::I2(-257), Op::ByteNotEqual, 255, True},
        {Variant::I4(511), Op::ByteNotEqual, 255, True},
        {Variant::R8(-0.5), Op::ByteNotEqual, 255, True},
        {Variant::R8(-1.5), Op::ByteEqual, 254, False},
        {Variant::Empty(), Op::ByteEqual, 0, True},
        {Variant::Null(), Op::ByteNotEqual, 255, Null},
        {Variant::Str("255"), Op::ByteNotEqual, 255, Null},
    };
    // The index is printed with each failure, since the rows carry no names of their own.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(Compare(c.value, c.op, c.constant), c.expected) << "case " << i;
    }
}

// ---- evaluation against the reference host ----------------------------------------

class ConditionTest : public ::testing::Test {
protected:
    // Registers every variable the tests read as a variable item, so the kernel can look them up.
    // NOTREGISTERED is deliberately absent, and NOTAVARIABLE is added later as a menu.
    ConditionTest() {
        for (const char* name :
             {"CURROUTPASSIGN", "CURROUTPSIMMODE", "HMISTATELOCKING", "upload_started", "TOTASSIGN1",
              "TOTASSIGN2", "HMIASSIGNLINE", "HMIASSIGNLINE2", "SYSUNITVOLFLOW", "HWBLOCKTABLEENTRY2",
              "HWBLOCKTABLEENTRY3"}) {
            host.AddItem<refhost::DevVariable>(name, host::kKindVariable);
        }
    }

    // What one traced evaluation produced.
    struct Outcome {
        // Starts as Null and keeps that value if Evaluate never returns, for instance after a host
        // error.
        Tristate result = Null;
        // Full trace of host calls, together with any error raised during the run.
        refhost::TracedRun run;
        Names reads;  // the variables looked up, in order
    };

    // Runs Evaluate inside RunTraced with the kernel and component model. The lambda captures by
    // reference and stores the result in the outcome. The variable names read are then parsed from
    // the trace.
    Outcome Run(Condition condition) {
        Outcome outcome;
        outcome.run = host.RunTraced({host.Kernel(), host.ComponentModel()},
                                     [&] { outcome.result = cond::Evaluate(context, condition); });
        // ReadsOf also checks that each lookup was paired with exactly one value read.
        outcome.reads = ReadsOf(outcome.run.lines);
        return outcome;
    }

    // The names a trace looked up as variables. Each read is a new reference,
    // the kernel's variable and its value: so as many lookups and values as reads.
    static Names ReadsOf(const Lines& lines) {
        // Matches a whole Init line such as `#3 IItemReference.Init("TOTASSIGN1", 0)` and captures
        // the quoted name. It is static, so the pattern is compiled once.
        static const std::regex init(R"re(^#\d+ IItemReference\.Init\("([^"]*)", 0\)$)re");
        Names names;
        std::size_t lookups = 0;
        std::size_t values = 0;
        for (const auto& line : lines) {
            std::smatch match;
            // regex_match must cover the whole line, so text that merely contains an Init call
            // does not count as a read.
            if (std::regex_match(line, match, init)) names.push_back(match[1]);
            // Counted separately from the names, so the checks after the loop can catch a
            // reference that was never resolved or a variable that was never read.
            if (line.find(" IKernel.GetVariable(") != std::string::npos) ++lookups;
            if (line.find(" IDevVariable.Value -> ") != std::string::npos) ++values;
        }
        // Every reference must lead to one GetVariable and one Value call; a mismatch is reported
        // while the names are still returned.
        EXPECT_EQ(lookups, names.size());
        EXPECT_EQ(values, names.size());
        return names;
    }

    // Sets values on the host in list order; they stay set for later runs within the same test.
    void Set(std::initializer_list<std::pair<const char*, Variant>> values) {
        for (const auto& [name, value] : values) host.SetValue(name, value);
    }

    // Declared before context, so it is constructed first; context is initialised from its kernel
    // and component model.
    refhost::Host host;
    HostContext context{host.Kernel(), host.ComponentModel()};
};

// One evaluation row: its label, the condition, the host values to set first, the expected result
// and the expected read order.
struct EvaluationCase {
    const char* what;
    Condition condition;
    std::vector<std::pair<const char*, Variant>> values;
    Tristate expected;
    // Expected variable names, one per comparison, in prefix order; repeats are kept.
    Names reads;
};

// Every comparison is looked up and read once, left to right, even when the first operand already
// decides an And or Or. Results follow the three-valued tables asserted above.
TEST_F(ConditionTest, ThreeValuedWithEveryOperandReadLeftToRight) {
    const Names assign = {"CURROUTPASSIGN"};
    const Names lockingThenUpload = {"HMISTATELOCKING", "upload_started"};
    const Names uploadThenLocking = {"upload_started", "HMISTATELOCKING"};
    const Names assignThenSim = {"CURROUTPASSIGN", "CURROUTPSIMMODE"};
    const Names simThenAssign = {"CURROUTPSIMMODE", "CURROUTPASSIGN"};
    const Names totalizers = {"TOTASSIGN1", "TOTASSIGN2"};
    // One name per leaf of kDisplayFormat in prefix order, so each line variable appears three
    // times.
    const Names lines = {"HMIASSIGNLINE",  "HMIASSIGNLINE", "HMIASSIGNLINE2",
                         "HMIASSIGNLINE2", "HMIASSIGNLINE", "HMIASSIGNLINE2"};
    // clang-format off
    const std::vector<EvaluationCase> cases = {
        {"no condition reads nothing", Condition::Always(), {}, True, {}},
        {"assigned", kAssigned, {{"CURROUTPASSIGN", Variant::UI1(1)}}, True, assign},
        {"empty counts as 0", kAssigned, {{"CURROUTPASSIGN", Variant::Empty()}}, False, assign},
        {"null comparison", kAssigned, {{"CURROUTPASSIGN", Variant::Null()}}, Null, assign},
        {"text is unknown", kAssigned, {{"CURROUTPASSIGN", Variant::Str("1")}}, Null, assign},
        {"object is unknown", kAssigned, {{"CURROUTPASSIGN", Variant::Obj(host.Kernel())}}, Null, assign},
        // Or with null, both orders.
        {"null Or true", kServiceOrUpload,
         {{"HMISTATELOCKING", Variant::Null()}, {"upload_started", Variant::UI1(1)}}, True, lockingThenUpload},
        {"null Or false", kServiceOrUpload,
         {{"HMISTATELOCKING", Variant::Null()}, {"upload_started", Variant::UI1(0)}}, Null, lockingThenUpload},
        {"true Or null", kUploadOrService,
         {{"upload_started", Variant::UI1(1)}, {"HMISTATELOCKING", Variant::Null()}}, True, uploadThenLocking},
        {"false Or null", kUploadOrService,
         {{"upload_started", Variant::UI1(0)}, {"HMISTATELOCKING", Variant::Null()}}, Null, uploadThenLocking},
        // And with null, both orders.
        {"false And null", kSimulated,
         {{"CURROUTPASSIGN", Variant::UI1(0)}, {"CURROUTPSIMMODE", Variant::Null()}}, False, assignThenSim},
        {"null And false", kSimulatedFirst,
         {{"CURROUTPSIMMODE", Variant::Null()}, {"CURROUTPASSIGN", Variant::UI1(0)}}, False, simThenAssign},
        {"true And null", kSimulated,
         {{"CURROUTPASSIGN", Variant::UI1(1)}, {"CURROUTPSIMMODE", Variant::Null()}}, Null, assignThenSim},
        {"null And true", kSimulatedFirst,
         {{"CURROUTPSIMMODE", Variant::Null()}, {"CURROUTPASSIGN", Variant::UI1(1)}}, Null, simThenAssign},
        // Decided by the first operand, and still the second is read.
        {"decided Or", kAnyTotalizer, {{"TOTASSIGN1", Variant::UI1(1)}, {"TOTASSIGN2", Variant::UI1(0)}}, True,
         totalizers},
        {"decided And", kSimulated, {{"CURROUTPASSIGN", Variant::UI1(0)}, {"CURROUTPSIMMODE", Variant::UI1(1)}},
         False, assignThenSim},
        {"nested, decided early", kAdjustable,
         {{"CURROUTPASSIGN", Variant::UI1(0)}, {"HMISTATELOCKING", Variant::UI1(2)}, {"upload_started", Variant::UI1(0)}},
         False, {"CURROUTPASSIGN", "HMISTATELOCKING", "upload_started"}},
        // A byte is read as any value is, once per occurrence, both operands read.
        {"slot 2 empty as the wire gives it", kModuleFitted,
         {{"HWBLOCKTABLEENTRY2", Variant::I2(-1)}, {"HWBLOCKTABLEENTRY3", Variant::UI1(0)}}, False,
         {"HWBLOCKTABLEENTRY2", "HWBLOCKTABLEENTRY3"}},
        {"slot 2 fitted", kModuleFitted,
         {{"HWBLOCKTABLEENTRY2", Variant::I2(68)}, {"HWBLOCKTABLEENTRY3", Variant::I2(-256)}}, False,
         {"HWBLOCKTABLEENTRY2", "HWBLOCKTABLEENTRY3"}},
        {"slot 2 fitted, slot 3 byte 0", kModuleFitted,
         {{"HWBLOCKTABLEENTRY2", Variant::I2(68)}, {"HWBLOCKTABLEENTRY3", Variant::I2(0)}}, True,
         {"HWBLOCKTABLEENTRY2", "HWBLOCKTABLEENTRY3"}},
        // The opposite of a test: of its tested result, so null gives true.
        {"not locked: locked", kNotLocked, {{"HMISTATELOCKING", Variant::UI1(0)}}, False, {"HMISTATELOCKING"}},
        {"not locked: customer", kNotLocked, {{"HMISTATELOCKING", Variant::UI1(1)}}, True, {"HMISTATELOCKING"}},
        {"not locked: null", kNotLocked, {{"HMISTATELOCKING", Variant::Null()}}, True, {"HMISTATELOCKING"}},
        {"not locked: text", kNotLocked, {{"HMISTATELOCKING", Variant::Str("0")}}, True, {"HMISTATELOCKING"}},
        // The display format rule reads each line three times.
        {"line 1 totalizer 1", kDisplayFormat, {{"HMIASSIGNLINE", Variant::UI1(3)}, {"HMIASSIGNLINE2", Variant::UI1(0)}},
         True, lines},
        {"both lines 4", kDisplayFormat,
         {{"HMIASSIGNLINE", Variant::UI1(4)}, {"HMIASSIGNLINE2", Variant::UI1(4)}}, False, lines},
        {"line 2 totalizer 2", kDisplayFormat,
         {{"HMIASSIGNLINE", Variant::UI1(4)}, {"HMIASSIGNLINE2", Variant::UI1(29)}}, True, lines},
        {"line 1 off, line 2 bar graph", kDisplayFormat, {{"HMIASSIGNLINE", Variant::UI1(0)}, {"HMIASSIGNLINE2", Variant::UI1(7)}},
         False, lines},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Every row sets all the variables its condition reads, so values left over from earlier
        // rows do not change the outcome.
        for (const auto& [name, value] : c.values) host.SetValue(name, value);
        // Each row starts a fresh traced run, and reads are collected for that row only.
        const auto outcome = Run(c.condition);
        EXPECT_EQ(outcome.result, c.expected) << c.what;
        EXPECT_EQ(outcome.reads, c.reads) << c.what;
        // A value that is NULL or not a number gives Null and raises no host error.
        EXPECT_FALSE(outcome.run.error) << c.what;
        EXPECT_TRUE(outcome.run.errors.empty()) << c.what;
    }
}

// Test returns True only for a True result. Every occurrence of a variable creates a new
// reference, a kernel lookup and a fresh value read.
TEST_F(ConditionTest, EachOccurrenceIsANewLookupAndReadTestedAsTrueOnly) {
    // True And (Null Or False): the Or gives Null, the And keeps Null, and Test returns false.
    Set({{"CURROUTPASSIGN", Variant::I2(3)},
         {"HMISTATELOCKING", Variant::Null()},
         {"upload_started", Variant::UI1(0)}});
    // Starts true, so a false value can only come from Test.
    bool valid = true;
    const auto run = host.RunTraced({host.Kernel(), host.ComponentModel()},
                                    [&] { valid = cond::Test(context, kAdjustable); });
    // True And (Null Or False) = Null, tested false.
    EXPECT_FALSE(valid);
    // Object numbers count within a run: #1 is the kernel, each reference gets the next number,
    // and the variable it resolves to gets the number after that.
    const Lines expected = {
        R"(new IItemReference #3)",
        R"(#3 IItemReference.Init("CURROUTPASSIGN", 0))",
        R"(#1 IKernel.GetVariable(#3) -> #4)",
        R"(#4 IDevVariable.Value -> I2(3))",
        R"(new IItemReference #5)",
        R"(#5 IItemReference.Init("HMISTATELOCKING", 0))",
        R"(#1 IKernel.GetVariable(#5) -> #6)",
        R"(#6 IDevVariable.Value -> NULL)",
        R"(new IItemReference #7)",
        R"(#7 IItemReference.Init("upload_started", 0))",
        R"(#1 IKernel.GetVariable(#7) -> #8)",
        R"(#8 IDevVariable.Value -> UI1(0))",
    };
    EXPECT_EQ(run.lines, expected);

    // The same variable twice: a new reference each time, and the host's
    // current value each time.
    constexpr static auto kTwice = var("CURROUTPASSIGN") == 3 || var("CURROUTPASSIGN") == 3;
    const auto twice =
        host.RunTraced({host.Kernel(), host.ComponentModel()}, [&] { valid = cond::Test(context, kTwice); });
    // True Or True is True, so Test returns true.
    EXPECT_TRUE(valid);
    // A new reference (#5) is created, yet GetVariable returns #4 again: the same variable object,
    // whose value is read a second time.
    EXPECT_EQ(twice.lines, (Lines{
                               R"(new IItemReference #3)",
                               R"(#3 IItemReference.Init("CURROUTPASSIGN", 0))",
                               R"(#1 IKernel.GetVariable(#3) -> #4)",
                               R"(#4 IDevVariable.Value -> I2(3))",
                               R"(new IItemReference #5)",
                               R"(#5 IItemReference.Init("CURROUTPASSIGN", 0))",
                               R"(#1 IKernel.GetVariable(#5) -> #4)",
                               R"(#4 IDevVariable.Value -> I2(3))",
                           }));
}

// ---- case selection ----------------------------------------------------------------

TEST_F(ConditionTest, CaseSelectionReadsItsSelectorOnce) {
    // Selector value 2, with 4 cases numbered 0 to 3.
    host.SetValue("SYSUNITVOLFLOW", Variant::I2(2));
    std::optional<std::size_t> chosen;
    const auto run = host.RunTraced({host.Kernel(), host.ComponentModel()},
                                    [&] { chosen = SelectCase(context, "SYSUNITVOLFLOW", 4); });
    EXPECT_EQ(chosen, std::optional<std::size_t>(2));
    // Exactly one reference, one lookup and one read, whatever the number of cases.
    EXPECT_EQ(run.lines, (Lines{
                             R"(new IItemReference #3)",
                             R"(#3 IItemReference.Init("SYSUNITVOLFLOW", 0))",
                             R"(#1 IKernel.GetVariable(#3) -> #4)",
                             R"(#4 IDevVariable.Value -> I2(2))",
                         }));
}

// A case is chosen only when the value is a whole number from 0 to count-1. EMPTY selects case 0.
// Out-of-range numbers, fractions, NULL, text and objects choose none.
TEST_F(ConditionTest, CaseSelectionMatchesEqualNumbersOnly) {
    const std::vector<std::pair<Variant, std::optional<std::size_t>>> cases = {
        {Variant::UI1(0), 0},
        {Variant::I4(3), 3},
        {Variant::R8(1.0), 1},
        {Variant::Empty(), 0},
        {Variant::I2(4), std::nullopt},
        {Variant::I2(-1), std::nullopt},
        {Variant::R8(1.5), std::nullopt},
        {Variant::Null(), std::nullopt},
        {Variant::Str("1"), std::nullopt},
        {Variant::Obj(host.Kernel()), std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        // The same variable is overwritten on each iteration, so no earlier value is left in
        // place.
        host.SetValue("SYSUNITVOLFLOW", value);
        std::optional<std::size_t> chosen;
        const auto run = host.RunTraced({host.Kernel(), host.ComponentModel()},
                                        [&] { chosen = SelectCase(context, "SYSUNITVOLFLOW", 4); });
        // The full trace is printed on failure to show what was read.
        EXPECT_EQ(chosen, expected) << run.Text();
        // Even when no case is chosen, the selector is still read exactly once.
        EXPECT_EQ(ReadsOf(run.lines), Names{"SYSUNITVOLFLOW"});
    }
}

// ---- host failures ---------------------------------------------------------------------

TEST_F(ConditionTest, AVariableTheKernelDoesNotGiveEndsTheEvaluation) {
    // NOTREGISTERED was never added to the host, so the kernel has nothing to return for it.
    constexpr static auto kUnknown = var("CURROUTPASSIGN") != 0 && var("NOTREGISTERED") == 1;
    // The first operand is true, so the And must go on to evaluate the second one.
    Set({{"CURROUTPASSIGN", Variant::I2(1)}});
    const auto run =
        host.RunTraced({host.Kernel(), host.ComponentModel()}, [&] { cond::Evaluate(context, kUnknown); });
    // The host error stops the run; ASSERT is used because the next line dereferences it.
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->number(), host::hresult::kObjectNotSet);
    // Ensures there are at least two lines before indexing from the end.
    ASSERT_GE(run.lines.size(), 2u);
    // The second reference (#5) resolves to Nothing, and the error follows directly, with no Value
    // read.
    EXPECT_EQ(run.lines[run.lines.size() - 2], R"(#1 IKernel.GetVariable(#5) -> Nothing)");
    EXPECT_EQ(
        run.lines.back(),
        R"(! Error(-2146828197, "ZEMOKLV_HE13A0401", "Object variable or With block variable not set"))");

    // An item that is not a variable under the variable's name and kind.
    host.AddItem<refhost::DevMenu>("NOTAVARIABLE", host::kKindVariable);
    constexpr static auto kMenu = var("NOTAVARIABLE") == 0;
    const auto mismatch =
        host.RunTraced({host.Kernel(), host.ComponentModel()}, [&] { cond::Evaluate(context, kMenu); });
    ASSERT_TRUE(mismatch.error);
    // Here the failure is a type mismatch, not an unset object.
    EXPECT_EQ(mismatch.error->number(), host::hresult::kTypeMismatch);
    EXPECT_EQ(mismatch.lines.back(), R"(! Error(-2146828275, "ZEMOKLV_HE13A0401", "Type mismatch"))");
}

// A host error while reading a value stops the evaluation, and the next operand is never looked
// up.
TEST_F(ConditionTest, AFailingReadEndsTheEvaluationBeforeTheNextOperand) {
    // Both totalizers are set to 1, so the Or would be True if the read succeeded.
    Set({{"TOTASSIGN1", Variant::UI1(1)}, {"TOTASSIGN2", Variant::UI1(1)}});
    // Only the next Value call fails, with this error; later calls would not be affected.
    host.Trace().FailNext("IDevVariable.Value", host::Error(-7, "refhost", "value store offline"));
    const auto run =
        host.RunTraced({host.Kernel(), host.ComponentModel()}, [&] { cond::Test(context, kAnyTotalizer); });
    // The trace ends at the error after the first Value call, and no reference to TOTASSIGN2 is
    // ever created.
    EXPECT_EQ(run.lines, (Lines{
                             R"(new IItemReference #3)",
                             R"(#3 IItemReference.Init("TOTASSIGN1", 0))",
                             R"(#1 IKernel.GetVariable(#3) -> #4)",
                             R"(#4 IDevVariable.Value)",
                             R"(! Error(-7, "refhost", "value store offline"))",
                         }));
}

}  // namespace
}  // namespace veltra::cond
