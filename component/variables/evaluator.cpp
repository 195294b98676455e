/*
 * Writes one catalogue row's attributes into a host variable object. The public entry points wrap
 * the row, a compact table view and the host context in an Evaluation, which runs either every
 * step of the row's packed step order or the validity step alone. Each step reads texts,
 * conditions and side-table slices through the VariableTableView and makes calls on the host's
 * IDevVariable and its type descriptor. Conditions are tested against the context at the moment a
 * step reaches them. Index types and copied entries also fetch other objects by name through the
 * context's kernel.
 */
#include "variables/evaluator.hpp"

#include <optional>
#include <string>

#include "common/device_codes.hpp"
#include "common/guarded_steps.hpp"
#include "common/item_refs.hpp"
#include "common/objects.hpp"
#include "common/references.hpp"
#include "common/resets.hpp"
#include "variables/catalogue.hpp"
#include "variables/registered.hpp"
#include "variables/validity_rules.hpp"

namespace veltra::variables {
namespace {

using cond::var;

// The conditions of the access-level handling rules.
inline constexpr auto kUnlocked = var("HMISTATELOCKING") > codes::kLocked;
// A reference to the shared service-or-administrator rule, not a copy, so both checks use one
// definition.
inline constexpr auto& kServiceAccess = rules::kServiceOrAdministratorTest;
inline constexpr auto kServiceOnlyAccess = var("HMISTATELOCKING") == codes::kService;
inline constexpr auto kCustomerAccess = var("HMISTATELOCKING") == codes::kCustomer;
// Holds whenever the last communication status is anything but zero; the Header rule tests it
// first.
inline constexpr auto kCommunicating = var("__ZEMO__LASTCOMMUNICATIONSTATUS") != 0;
inline constexpr auto kHeaderStateZero = var("header_state") == 0;

// The handling rules read registered variables.
static_assert(NamesRegisteredVariables(kUnlocked) && NamesRegisteredVariables(kServiceAccess) &&
              NamesRegisteredVariables(kServiceOnlyAccess) && NamesRegisteredVariables(kCustomerAccess) &&
              NamesRegisteredVariables(kCommunicating) && NamesRegisteredVariables(kHeaderStateZero));

// Maps a Number made by Num onto the matching variant type. For example, Num(100) gives I2(100),
// Num(70000) gives I4(70000) and Num(0.5) gives R8(0.5). The R8 case leaves the switch and reaches
// the final return.
host::Variant ToVariant(const Number& number) {
    switch (number.as) {
        case Number::As::I2: return host::Variant::I2(static_cast<std::int16_t>(number.value));
        case Number::As::I4: return host::Variant::I4(static_cast<std::int32_t>(number.value));
        case Number::As::R8: break;
    }
    return host::Variant::R8(number.value);
}

// One evaluation of one row.
class Evaluation {
public:
    // Holds references only. The row, the table, the context and the variable must all outlive the
    // Evaluation.
    Evaluation(const VariableRecord& row, const VariableTableView& table, const HostContext& context,
               host::IDevVariable& variable)
        : row_(row), table_(table), context_(context), variable_(variable) {}

    // Dispatches one step. Label and Help write nothing when the row's text is absent, so the host
    // keeps its own.
    void Run(Step step) {
        switch (step) {
            case Step::Validity: Validity(); break;
            case Step::Classes: Classes(); break;
            case Step::Label:
                if (row_.label.present()) variable_.Label(table_.Text(row_.label));
                break;
            case Step::Help:
                if (row_.help.present()) variable_.Help(table_.Text(row_.help));
                break;
            case Step::Handling: Handling(); break;
            case Step::Unit: Unit(); break;
            case Step::Actions: Actions(); break;
            case Step::Type: Type(); break;
            case Step::Entries: Entries(); break;
        }
    }

    // Set True first; a rule's tested result second. Nothing without a rule.
    void Validity() {
        // With no rule the host's flag is left as it is. ComputeValidityIn makes the same check
        // before it builds an Evaluation.
        if (row_.validityShape == Validity::Shape::None) return;
        variable_.Validity(true);
        if (row_.validityShape == Validity::Shape::Always) return;
        const cond::Condition guard = table_.Condition(row_.validityGuard);
        // A missing guard counts as holding without a test. Because && short-circuits on the next
        // line, the test condition is read only when the guard holds. For example, if the guard is
        // false, validity becomes false and the test's variables are never read.
        const bool guarded = guard.always() || cond::Test(context_, guard);
        variable_.Validity(guarded && cond::Test(context_, table_.Condition(row_.validityTest)));
    }

private:
    // Afterwards the set holds exactly the row's codes.
    void Classes() {
        // The set is reset first, then codes are set in row order. For classes {4, 7, -1}, items 4
        // and 7 are set and the loop stops at -1.
        ResetVariableClasses(context_, Deref(variable_.Classes()));
        for (std::int8_t code : row_.classes) {
            if (code < 0) break;
            Deref(variable_.Classes()).Item(code, true);
        }
    }

    void Grant(bool read, bool write) {
        if (read) variable_.Handling(kHandlingRead, true);
        if (write) variable_.Handling(kHandlingWrite, true);
    }

    // Read before write; in the access rules the condition is read first, the
    // read flag set in either branch, the write flag only where access is granted.
    void Handling() {
        if (row_.handling == Handling::None) return;
        // The reset runs only for rows with a rule, so a None row leaves the host's handling
        // untouched. For every other rule, the grants below are applied after the reset.
        ResetVariableHandling(context_, variable_);
        switch (row_.handling) {
            case Handling::None: break;
            case Handling::ReadOnly: Grant(true, false); break;
            case Handling::WriteOnly: Grant(false, true); break;
            case Handling::ReadWrite: Grant(true, true); break;
            // The four access rules always grant read. Write follows the test, for example
            // Unlocked grants write only when HMISTATELOCKING is above codes::kLocked.
            case Handling::Unlocked: Grant(true, cond::Test(context_, kUnlocked)); break;
            case Handling::Service: Grant(true, cond::Test(context_, kServiceAccess)); break;
            case Handling::ServiceOnly: Grant(true, cond::Test(context_, kServiceOnlyAccess)); break;
            case Handling::Customer: Grant(true, cond::Test(context_, kCustomerAccess)); break;
            case Handling::Header:
                // The Header rule picks one branch. While communicating it grants read and write;
                // otherwise it grants write only if header_state is 0, and read only in any other
                // case.
                if (cond::Test(context_, kCommunicating)) {
                    Grant(true, true);
                } else if (cond::Test(context_, kHeaderStateZero)) {
                    Grant(false, true);
                } else {
                    Grant(true, false);
                }
                break;
        }
    }

    // A selected unit starts empty; a value that matches no case leaves it so.
    void Unit() {
        switch (row_.unitShape) {
            case Unit::Shape::None: break;
            case Unit::Shape::Constant: variable_.Unit(table_.Text(row_.unitText)); break;
            case Unit::Shape::Selected:
                variable_.Unit("");
                // SelectCase gets the selector's name and the number of cases. The index it
                // returns picks from the unit's case texts. For example, with three cases, a
                // result of 1 sets the unit to the second text.
                if (auto selected = cond::SelectCase(context_, table_.Text(row_.unitText), row_.unitCases.count)) {
                    variable_.Unit(table_.Text(table_.Texts(row_.unitCases)[*selected]));
                }
                break;
        }
    }

    using AttachActions = void (host::IDevVariable::*)(const host::Ptr<host::IItemRefList>&);

    // The list is attached new and empty, then filled; entries go in at the
    // head, last method first, so the list ends in calling order.
    void MethodList(const std::array<VarText, 2>& methods, AttachActions attach) {
        // A first name that is empty means no list at all, not even an empty one, so the host's
        // existing list stays.
        if (methods[0].empty()) return;
        auto list = host::New<host::IItemRefList>();
        (variable_.*attach)(list);
        for (VarText method : methods) {
            // An empty second name ends the list after one method.
            if (method.empty()) break;
            list->Add(refs::NewReference(table_.Text(method), host::kKindMethod), 1, 0);
        }
    }

    void Actions() {
        const auto& actions = table_.Actions(row_.actions);
        MethodList(actions.preEdit, &host::IDevVariable::PreEditActions);
        MethodList(actions.postEdit, &host::IDevVariable::PostEditActions);
        MethodList(actions.postRead, &host::IDevVariable::PostReadActions);
    }

    // Every type call goes to the descriptor the variable holds at that moment.
    // Held while it is used: a host may hand out a new view of the descriptor per call.
    host::Ptr<host::IVariableType> Descriptor() {
        auto type = variable_.Type();
        Deref(type);
        return type;
    }

    void ArithmeticDefaults() {
        // Scaling 1, "%G" formats and numeric option 0 are written first, so a float's own
        // formats, limits and scaling written after them take precedence.
        Descriptor()->ScalingFactor(host::Variant::I2(1));
        Descriptor()->DisplayFormat("%G");
        Descriptor()->EditFormat("%G");
        Descriptor()->NumericOption(0);
    }

    void Limits() {
        const auto& type = table_.Details(row_.details);
        // Both limits go to range index 0, and each is skipped when the row's details lack it.
        if (type.min) Descriptor()->MinValue(0, ToVariant(*type.min));
        if (type.max) Descriptor()->MaxValue(0, ToVariant(*type.max));
    }

    void Type() {
        const auto& type = table_.Details(row_.details);
        // Kind's enumerator values are the host's codes, so the cast passes them through
        // unchanged.
        const auto kind = static_cast<std::int32_t>(row_.kind);
        switch (row_.kind) {
            case Kind::Float:
                // Float and Integer install a fresh descriptor before writing into it. The other
                // kinds write into the descriptor the variable already holds.
                variable_.Type(host::New<host::IVariableType>());
                Descriptor()->Kind(kind);
                ArithmeticDefaults();
                if (type.displayFormat.present()) Descriptor()->DisplayFormat(table_.Text(type.displayFormat));
                if (type.editFormat.present()) Descriptor()->EditFormat(table_.Text(type.editFormat));
                Limits();
                if (type.scaling) Descriptor()->ScalingFactor(ToVariant(*type.scaling));
                break;
            case Kind::Integer:
                variable_.Type(host::New<host::IVariableType>());
                Descriptor()->Kind(kind);
                Descriptor()->Size(row_.size);
                ArithmeticDefaults();
                break;
            case Kind::Unsigned:
                Descriptor()->Kind(kind);
                Descriptor()->Size(row_.size);
                ArithmeticDefaults();
                Limits();
                if (type.editFormat.present()) Descriptor()->EditFormat(table_.Text(type.editFormat));
                break;
            case Kind::Enumerated:
                Descriptor()->Kind(kind);
                Descriptor()->Size(row_.size);
                Descriptor()->MaxEnumValue(row_.largest);
                break;
            case Kind::BitEnumerated:
                Descriptor()->Kind(kind);
                Descriptor()->Size(row_.size);
                Descriptor()->MaxBitMask(row_.largest);
                break;
            case Kind::Index:
                Descriptor()->Kind(kind);
                Descriptor()->Size(row_.size);
                IndexType();
                break;
            case Kind::Ascii:
            case Kind::PackedAscii:
            case Kind::Date:
                Descriptor()->Kind(kind);
                Descriptor()->Size(row_.size);
                break;
        }
    }

    // The valid values of an index: the indices of whatever elements its array
    // holds now, in the host's order.
    void IndexType() {
        // The array is looked up by name through the kernel each time this step runs, so the index
        // values follow the array's current elements.
        auto reference = refs::NewReference(table_.Text(table_.Details(row_.details).indexedArray), host::kKindArray);
        const auto arrayObject = context_.kernel().GetArray(reference);
        auto& array = Viewed<host::IDevArray>(arrayObject);
        Descriptor()->IndexedArray(Deref(array.Item()).Array());
        Descriptor()->IndexValues(host::New<host::IValueList>());
        const auto elements = Deref(Descriptor()->IndexedArray()).Elements();
        const std::int32_t count = Deref(elements).Count();
        // Elements are addressed from 1 to Count. For example, with three elements, Item(1),
        // Item(2) and Item(3) each add their index as an I2 value.
        for (std::int32_t i = 1; i <= count; ++i) {
            const auto index = Deref(elements->Item(i)).Index();
            Deref(Descriptor()->IndexValues()).Add(host::Variant::I2(static_cast<std::int16_t>(index)));
        }
    }

    // The source variable's entry of the same value, looked up afresh.
    std::string CopiedDescription(std::int32_t value) {
        // The source variable is resolved by name from the row's copiedFrom text, and its
        // descriptor's entry with the same value supplies the text.
        auto reference = refs::NewReference(table_.Text(row_.copiedFrom), host::kKindVariable);
        const auto source = context_.kernel().GetVariable(reference);
        auto sourceVariable = Deref(Viewed<host::IDevVariable>(source).Item()).Variable();
        auto entry = Deref(Deref(sourceVariable).Type()).EnumValue(value);
        return Deref(entry).Description();
    }

    // A new entry with its value and texts. Without a description of its own
    // it takes the source variable's, looked up once the value is set.
    template <class EntryType>
    host::Ptr<EntryType> NewEntry(std::int32_t value, std::optional<std::string_view> description,
                                  std::string_view help) {
        auto entry = host::New<EntryType>();
        entry->Value(value);
        if (description) {
            entry->Description(*description);
        } else {
            entry->Description(CopiedDescription(value));
        }
        entry->Help(help);
        return entry;
    }

    void AttachEntry(std::int32_t value, std::optional<std::string_view> description, std::string_view help) {
        auto entry = NewEntry<host::IEnumValue>(value, description, help);
        // The entry is registered on the descriptor under its own value.
        Descriptor()->EnumValue(value, entry);
    }

    // A bit has no actions or classes of its own. A bit of the row gets a
    // status class set, attached empty and then filled; a copied bit none.
    void AttachBit(std::int32_t mask, const BitRecord* own) {
        // A copied bit has no own record, so NewEntry falls back to the source variable's
        // description for that mask.
        const auto description = own ? std::optional(table_.Text(own->description)) : std::nullopt;
        auto entry = NewEntry<host::IBitEnumValue>(mask, description, "");
        entry->Actions(nullptr);
        entry->Classes(nullptr);
        if (own) {
            auto statusClasses = host::New<host::IStatusClassSet>();
            entry->StatusClasses(statusClasses);
            FillStatusClasses(*statusClasses, *own);
        } else {
            entry->StatusClasses(nullptr);
        }
        Descriptor()->BitEnumValue(mask, entry);
    }

    static void FillStatusClasses(host::IStatusClassSet& statusClasses, const BitRecord& bit) {
        // An output class list is always attached, left empty when the bit has no output class.
        // Status class codes are then set in order until the first -1.
        statusClasses.OutputClasses(host::New<host::IOutputClassList>());
        if (bit.hasOutputClass) {
            auto outputClass = host::New<host::IOutputClass>();
            outputClass->Kind(bit.outputKind);
            outputClass->Flag(0, bit.flag0);
            outputClass->Flag(1, bit.flag1);
            Deref(statusClasses.OutputClasses()).Add(outputClass);
        }
        for (std::int8_t code : bit.statusClasses) {
            if (code < 0) break;
            statusClasses.Item(code, true);
        }
    }

    void Entries() {
        // A row that copies entries uses only copiedValues and returns early. Its own steps, table
        // texts and bits are ignored.
        if (!row_.copiedFrom.empty()) {
            for (std::int32_t value : table_.Values(row_.copiedValues)) {
                if (row_.kind == Kind::BitEnumerated) {
                    AttachBit(value, nullptr);
                } else {
                    AttachEntry(value, std::nullopt, "");
                }
            }
            return;
        }
        // Each guard's condition is read from the host when the walk reaches it.
        guarded::Walk(
            table_.EnumSteps(row_.enumSteps),
            [&](const EnumRecord& guard) { return cond::Test(context_, table_.Condition(guard.condition)); },
            [&](const EnumRecord& step) {
                AttachEntry(step.value, table_.Text(step.description), table_.Text(step.help));
            });
        // After the guarded steps, table texts add values from 0 upward. For example, a table of
        // three texts gives entries 0, 1 and 2 with those texts and empty help.
        const auto texts = table_.Texts(row_.tableTexts);
        for (std::size_t value = 0; value < texts.size(); ++value) {
            AttachEntry(static_cast<std::int32_t>(value), table_.Text(texts[value]), "");
        }
        // Bits are attached last, each keyed by its mask and carrying its own record.
        for (const auto& bit : table_.Bits(row_.bits)) AttachBit(bit.mask, &bit);
    }

    const VariableRecord& row_;
    const VariableTableView& table_;
    const HostContext& context_;
    host::IDevVariable& variable_;
};

}  // namespace

// Uses the catalogue's own table, kVariableView.
host::Ptr<host::IDevVariable> ComputeAttributes(const VariableRecord& row, const HostContext& context,
                                                host::Ptr<host::IDevVariable>& Obj) {
    return ComputeAttributesIn(row, kVariableView, context, Obj);
}

host::Ptr<host::IDevVariable> ComputeValidity(const VariableRecord& row, const HostContext& context,
                                              host::Ptr<host::IDevVariable>& Obj) {
    return ComputeValidityIn(row, kVariableView, context, Obj);
}

// Unpacks each step from the row's packed order and runs them in that order; kDeviceSteps, for
// example, gives a count of 9. Obj must refer to a variable because it is dereferenced, and the
// same pointer is returned.
host::Ptr<host::IDevVariable> ComputeAttributesIn(const VariableRecord& row, const VariableTableView& table,
                                                const HostContext& context, host::Ptr<host::IDevVariable>& Obj) {
    Evaluation evaluation(row, table, context, Deref(Obj));
    for (std::size_t i = 0; i < row.steps.count(); ++i) evaluation.Run(row.steps[i]);
    return Obj;
}

host::Ptr<host::IDevVariable> ComputeValidityIn(const VariableRecord& row, const VariableTableView& table,
                                              const HostContext& context, host::Ptr<host::IDevVariable>& Obj) {
    // A row with no rule returns Obj untouched without building an Evaluation.
    if (row.validityShape == Validity::Shape::None) return Obj;
    Evaluation(row, table, context, Deref(Obj)).Validity();
    return Obj;
}

}  // namespace veltra::variables
