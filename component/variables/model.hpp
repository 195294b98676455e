// The variable catalogue's row: everything the attribute evaluator sets on a
// variable, as constants, plus the conditions it evaluates. One engine
// (evaluator.cpp) walks a row and makes the host calls in the row's step order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/conditions.hpp"
#include "common/device_codes.hpp"
#include "common/text.hpp"
#include "common/text_pool.hpp"

namespace veltra::variables {

// Type kinds as the host codes them.
enum class Kind : std::int32_t {
    Float = 0,
    Integer = 2,
    Unsigned = 3,
    Enumerated = 4,
    BitEnumerated = 5,
    Index = 6,
    Ascii = 7,
    PackedAscii = 8,
    Date = 11,
};

// Who may read and write: the catalogue's handling rules.
enum class Handling : std::uint8_t {
    None,       // no handling step: the host's handling stays
    ReadOnly,   // R
    WriteOnly,  // W
    ReadWrite,  // RW
    Unlocked,   // U: write too when HMISTATELOCKING > 0
    Service,    // S: write too when HMISTATELOCKING is 2 or 3
    ServiceOnly,  // S2: write too when HMISTATELOCKING is 2
    Customer,   // C: write too when HMISTATELOCKING is 1
    Header,     // H: by __ZEMO__LASTCOMMUNICATIONSTATUS and header_state
};

// The steps of an evaluator. The device's own variables take them in the order
// of kDeviceSteps; the universal ones each name their own order.
enum class Step : std::uint8_t { Validity, Classes, Label, Help, Handling, Unit, Actions, Type, Entries };

inline constexpr std::size_t kMaxSteps = 9;
struct StepOrder {
    std::array<Step, kMaxSteps> steps{};
    std::uint8_t count = 0;
};

template <class... S>
consteval StepOrder Steps(S... steps) {
    return StepOrder{{steps...}, static_cast<std::uint8_t>(sizeof...(steps))};
}

inline constexpr StepOrder kDeviceSteps = Steps(Step::Validity, Step::Classes, Step::Label, Step::Help,
                                                Step::Handling, Step::Unit, Step::Actions, Step::Type,
                                                Step::Entries);

// A validity rule: none (the host's flag stays), always valid, a condition, or a
// condition guarded by another ("only if guard: test": the test's variables are
// read only when the guard holds).
struct Validity {
    enum class Shape : std::uint8_t { None, Always, Conditional };
    Shape shape = Shape::None;
    cond::Condition guard;  // always() when there is none
    cond::Condition test;
};

inline constexpr Validity kNoRule{};
inline constexpr Validity kAlwaysValid{.shape = Validity::Shape::Always};
constexpr Validity ValidWhen(cond::Condition test) { return {.shape = Validity::Shape::Conditional, .test = test}; }
constexpr Validity ValidOnlyIf(cond::Condition guard, cond::Condition test) {
    return {.shape = Validity::Shape::Conditional, .guard = guard, .test = test};
}

// A numeric constant with the variant type the host receives it as: a whole
// number of 16 bits as I2, a larger whole number as I4, any other as R8.
struct Number {
    enum class As : std::uint8_t { I2, I4, R8 };
    As as = As::R8;
    double value = 0;
};

consteval Number Num(double value) {
    const bool whole =
        value > -1e18 && value < 1e18 && value == static_cast<double>(static_cast<long long>(value));
    if (whole && value >= -32768 && value <= 32767) return {Number::As::I2, value};
    if (whole && value >= -2147483648.0 && value <= 2147483647.0) return {Number::As::I4, value};
    return {Number::As::R8, value};
}

// The type step's data. Formats are the own ones of the catalogue; an
// arithmetic type without them keeps "%G".
struct Type {
    Kind kind = Kind::Float;
    std::int16_t size = 0;                          // not set for floats
    std::optional<std::string_view> displayFormat;  // own display format
    std::optional<std::string_view> editFormat;     // own edit format
    std::optional<Number> min;                      // range index 0
    std::optional<Number> max;
    std::optional<Number> scaling;                  // other than 1
    std::int32_t largest = 0;                       // largest enumeration value or bit mask
    std::string_view indexedArray;                  // index kinds: the array of valid indices
};

// The types several rows share. A float shown and edited in one format, with
// its limits:
consteval Type FloatType(std::string_view format, Number min, Number max) {
    return {.kind = Kind::Float, .displayFormat = format, .editFormat = format, .min = min, .max = max};
}
// An enumeration of one byte (or `size` bytes) whose largest value is `largest`.
consteval Type Enumeration(std::int32_t largest, std::int16_t size = 1) {
    return {.kind = Kind::Enumerated, .size = size, .largest = largest};
}
// A bit enumeration of one byte whose largest mask is `largest`.
consteval Type BitEnumeration(std::int32_t largest) {
    return {.kind = Kind::BitEnumerated, .size = 1, .largest = largest};
}

// A table of texts composed at compile time (unit tables): text i of n.
struct TextTable {
    std::span<const std::string_view> texts;
    // Tables that several rows share say which they are, so their texts are
    // kept once (the place in the catalogue's list of shared tables).
    std::int8_t shared = -1;
};

// A unit: none, a constant text, or selected by a selector variable's value
// from a table (case i gives texts[i]).
struct Unit {
    enum class Shape : std::uint8_t { None, Constant, Selected };
    Shape shape = Shape::None;
    std::string_view text;
    std::string_view selector;
    TextTable cases;
};

constexpr Unit ConstantUnit(std::string_view text) { return {.shape = Unit::Shape::Constant, .text = text}; }
constexpr Unit UnitBy(std::string_view selector, const TextTable& cases) {
    return {.shape = Unit::Shape::Selected, .selector = selector, .cases = cases};
}

// Method names in the order their entries are added (each at the head).
using ActionList = std::array<std::string_view, 2>;

struct Actions {
    ActionList preEdit{};
    ActionList postEdit{};
    ActionList postRead{};
};

// ---- enumeration entries --------------------------------------------------

// One step of an enumeration's entry list: an entry, or a test that guards the
// next `guarded` steps (nested tests count as steps, with what they guard).
struct EnumStep {
    enum class Shape : std::uint8_t { Entry, Guard };
    Shape shape = Shape::Entry;
    std::int32_t value = 0;
    std::string_view description;
    std::string_view help;
    cond::Condition condition;
    std::uint8_t guarded = 0;

    constexpr bool isGuard() const { return shape == Shape::Guard; }
};

constexpr EnumStep Entry(std::int32_t value, std::string_view description, std::string_view help = "") {
    return {.value = value, .description = description, .help = help};
}
constexpr EnumStep If(cond::Condition condition, std::uint8_t guarded) {
    return {.shape = EnumStep::Shape::Guard, .condition = condition, .guarded = guarded};
}

// The output class of a bit of the device status.
struct OutputClass {
    std::int32_t kind = 0;
    bool flag0 = false;
    bool flag1 = false;
};

inline constexpr std::size_t kMaxStatusClasses = 3;

struct BitEntry {
    std::int32_t mask = 0;
    std::string_view description;
    std::array<std::int8_t, kMaxStatusClasses> statusClasses{-1, -1, -1};  // in order; -1 ends
    std::optional<OutputClass> outputClass;
};

// A bit entry with its status class codes in the order set: Bit(128, "...", {7, 9}).
consteval BitEntry Bit(std::int32_t mask, std::string_view description, std::initializer_list<int> codes = {},
                       std::optional<OutputClass> outputClass = std::nullopt) {
    BitEntry entry{.mask = mask, .description = description, .outputClass = outputClass};
    std::size_t i = 0;
    for (int code : codes) entry.statusClasses[i++] = static_cast<std::int8_t>(code);
    return entry;
}

// The entries of an enumerated or bit-enumerated variable.
struct Entries {
    std::span<const EnumStep> steps;       // enumeration, in the order added
    TextTable table;                       // enumeration: values 0 to n-1 with the table's texts
    std::span<const BitEntry> bits;        // bit enumeration, in the order added
    // Entries whose text is copied from the entry of the same value of another
    // variable's enumeration, looked up at each evaluation; help "".
    std::string_view copiedFrom;
    std::span<const std::int32_t> copiedValues;
};

// ---- the row ------------------------------------------------------------------

inline constexpr std::size_t kMaxClasses = 3;

struct VariableRow {
    std::string_view name;
    StepOrder steps = kDeviceSteps;
    Validity validity = kNoRule;
    std::array<std::int8_t, kMaxClasses> classes{-1, -1, -1};  // in the order set; -1 ends
    std::optional<std::string_view> label;
    std::optional<std::string_view> help;
    Handling handling = Handling::None;
    Unit unit;
    Actions actions;
    Type type;
    Entries entries;
};

// ---- the compact form ------------------------------------------------------------
//
// The rows above are how the catalogue is written. The library holds them in
// this form instead, built from them at compile time (catalogue.hpp): texts in
// one pool, lists and rarely used fields in side tables addressed by index,
// no pointers except the conditions', so the tables need no relocation.

// The owner of the variables' text pool; View is defined with the pool.
struct VariableTexts {
    static constexpr std::string_view View(std::uint32_t offset, std::uint32_t length);
};
using VarText = pool::Text<VariableTexts>;

// A slice of a side table.
struct Slice {
    std::uint16_t first = 0;
    std::uint16_t count = 0;
};

inline constexpr std::uint16_t kNone = 0xFFFF;

// A condition of the side table of conditions; no condition where kNone.
struct ConditionRef {
    std::uint16_t index = kNone;
    constexpr operator cond::Condition() const;
};

// A step order packed four bits a step, the count in the lowest four bits.
struct PackedSteps {
    std::uint64_t bits = 0;
    constexpr std::size_t count() const { return bits & 0xF; }
    constexpr Step operator[](std::size_t i) const { return static_cast<Step>((bits >> (4 * (i + 1))) & 0xF); }
    static constexpr PackedSteps Of(const StepOrder& order) {
        std::uint64_t bits = order.count;
        for (std::size_t i = 0; i < order.count; ++i) bits |= std::uint64_t{static_cast<std::uint8_t>(order.steps[i])} << (4 * (i + 1));
        return {bits};
    }
};

struct EnumRecord {
    bool guard = false;
    std::uint8_t guarded = 0;
    ConditionRef condition;
    std::int32_t value = 0;
    VarText description;
    VarText help;

    constexpr bool isGuard() const { return guard; }
};

struct BitRecord {
    std::int32_t mask = 0;
    VarText description;
    std::array<std::int8_t, kMaxStatusClasses> statusClasses{-1, -1, -1};  // in order; -1 ends
    bool hasOutputClass = false;
    bool flag0 = false;
    bool flag1 = false;
    std::int32_t outputKind = 0;

    constexpr std::optional<OutputClass> outputClass() const {
        if (!hasOutputClass) return std::nullopt;
        return OutputClass{outputKind, flag0, flag1};
    }
};

// The type step's optional parts, for the rows that have any.
struct TypeDetails {
    VarText displayFormat = VarText::Absent();
    VarText editFormat = VarText::Absent();
    VarText indexedArray;
    std::optional<Number> min;
    std::optional<Number> max;
    std::optional<Number> scaling;
};

// The method names of each action list, in the order of ActionList.
struct ActionsRecord {
    std::array<VarText, 2> preEdit;
    std::array<VarText, 2> postEdit;
    std::array<VarText, 2> postRead;
};

// A compact table as the engine reads it: the pool and the side tables its
// records address. The catalogue's is kVariableView (catalogue.hpp); a test
// may build its own.
struct VariableTableView {
    std::string_view pool;
    std::span<const cond::Condition> conditions;
    std::span<const EnumRecord> enumSteps;
    std::span<const BitRecord> bits;
    std::span<const VarText> texts;
    std::span<const std::int32_t> values;
    std::span<const TypeDetails> details;
    std::span<const ActionsRecord> actions;

    constexpr std::string_view Text(VarText text) const {
        return text.present() ? pool.substr(text.offset(), text.length()) : std::string_view();
    }
    constexpr cond::Condition Condition(ConditionRef condition) const {
        return condition.index == kNone ? cond::Condition() : conditions[condition.index];
    }
    constexpr std::span<const VarText> Texts(Slice slice) const { return texts.subspan(slice.first, slice.count); }
    constexpr std::span<const EnumRecord> EnumSteps(Slice slice) const {
        return enumSteps.subspan(slice.first, slice.count);
    }
    constexpr std::span<const BitRecord> Bits(Slice slice) const { return bits.subspan(slice.first, slice.count); }
    constexpr std::span<const std::int32_t> Values(Slice slice) const {
        return values.subspan(slice.first, slice.count);
    }
    constexpr const TypeDetails& Details(std::uint16_t index) const {
        return index == kNone ? kNoTypeDetails : details[index];
    }
    constexpr const ActionsRecord& Actions(std::uint16_t index) const {
        return index == kNone ? kNoActions : actions[index];
    }

    static constexpr TypeDetails kNoTypeDetails{};
    static constexpr ActionsRecord kNoActions{};
};

struct VariableRecord {
    VarText name;
    VarText label = VarText::Absent();
    VarText help = VarText::Absent();
    PackedSteps steps;
    std::array<std::int8_t, kMaxClasses> classes{-1, -1, -1};
    Handling handling = Handling::None;
    Validity::Shape validityShape = Validity::Shape::None;
    Unit::Shape unitShape = Unit::Shape::None;
    Kind kind = Kind::Float;
    std::int16_t size = 0;
    std::int32_t largest = 0;
    ConditionRef validityGuard;      // no condition: always
    ConditionRef validityTest;
    std::uint16_t actions = kNone;   // the action side table
    std::uint16_t details = kNone;   // the type-details side table
    VarText unitText;                // constant unit, or the selector
    Slice unitCases;                 // texts of a selected unit
    Slice enumSteps;
    Slice tableTexts;                // values 0 to n-1 with these texts
    Slice bits;
    VarText copiedFrom;
    Slice copiedValues;
};

// The class codes rows name.
using codes::kClassDeviceInformation;
using codes::kClassDeviceParameter;
using codes::kClassDiagnostic;
using codes::kClassDynamic;
using codes::kClassLocal;
using codes::kClassProtocol;
using codes::kClassTransferFunction;

// Class codes in the order they are set: Classes(kClassDeviceParameter, kClassDynamic).
template <class... C>
consteval std::array<std::int8_t, kMaxClasses> Classes(C... codes) {
    static_assert(sizeof...(codes) >= 1 && sizeof...(codes) <= kMaxClasses);
    std::array<std::int8_t, kMaxClasses> set{-1, -1, -1};
    std::size_t i = 0;
    ((set[i++] = static_cast<std::int8_t>(codes)), ...);
    return set;
}

}  // namespace veltra::variables
