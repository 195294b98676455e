// The reference host's objects: one class per host class, each holding what was
// set on it. Members are traced under the interface they are declared by;
// state() gives the host (and the JSON view) untraced access.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "refhost/object_kit.hpp"

namespace veltra::refhost {

// Only declared: a variable keeps a pointer to its host and does not need its definition here.
class Host;

// ---- item references -----------------------------------------------------------

struct ReferenceState {
    // Both are Settings, so an object never given Init reads as empty name and kind 0 through the
    // getters below.
    Setting<std::string> name;
    Setting<std::int32_t> kind;
};

class ItemReference final : public Object<host::IItemReference, ReferenceState> {
public:
    // Init sets name and kind together; calling it again overwrites both.
    void Init(std::string_view name, std::int32_t kind) override {
        auto call = HostCall::Invoke(*this, kName, "Init", name, kind);
        state_.name = name;
        state_.kind = kind;
    }
    // A reference never given Init reads as "" and kind 0.
    std::string Name() override { return Fetch(*this, "Name", state_.name.value_or("")); }
    std::int32_t Kind() override { return Fetch(*this, "Kind", state_.kind.value_or(0)); }
};

using ItemRefList = Enumerable<PositionalList<host::IItemRefList, host::Ptr<host::IItemReference>>>;

// ---- generic and typed items -----------------------------------------------------

// What every typed item holds besides its attributes: its reference, and its
// generic item once asked for.
class TypedItemCore {
public:
    virtual ~TypedItemCore() = default;
    // A Slot: nullopt when the reference was never set, a null pointer when set to Nothing.
    const Slot<host::IItemReference>& binding() const { return binding_; }
    // Back to the attributes the item had when it was made: what the component
    // computed for it is let go. Its reference and generic item stay. Untraced.
    virtual void ForgetAttributes() = 0;

protected:
    // Set through TypedItem::Reference; DevItem reads it through its core pointer, untraced.
    Slot<host::IItemReference> binding_;
    // Held weakly: the generic item owns its typed item, and a strong pointer back would keep both
    // alive forever.
    std::weak_ptr<host::IDevItem> generic_;
};

// The generic item the component model keeps. It owns its typed item; the typed
// item knows it only weakly, so neither keeps the other alive in a cycle.
class DevItem final : public Object<host::IDevItem> {
public:
    // core_ is null when the typed object is not a TypedItemCore; such an item then reports a null
    // Reference and ForgetAttributes does nothing.
    explicit DevItem(host::Ptr<host::IObject> typed)
        : typed_(std::move(typed)), core_(dynamic_cast<TypedItemCore*>(typed_.get())) {}
    // The typed item that makes its own generic item knows its core.
    DevItem(host::Ptr<host::IObject> typed, TypedItemCore& core) : typed_(std::move(typed)), core_(&core) {}

    // Traced as a get under this generic item's interface, although the value is read untraced
    // from the typed item's binding.
    host::Ptr<host::IItemReference> Reference() override {
        return Fetch(*this, "Reference", core_ ? core_->binding().value_or(nullptr) : nullptr);
    }
    // Each of these getters returns null when the typed item is not of the asked interface, so at
    // most one of them returns an object.
    host::Ptr<host::IDevVariable> Variable() override { return Fetch(*this, "Variable", As<host::IDevVariable>()); }
    host::Ptr<host::IDevMethod> Method() override { return Fetch(*this, "Method", As<host::IDevMethod>()); }
    host::Ptr<host::IDevArray> Array() override { return Fetch(*this, "Array", As<host::IDevArray>()); }
    host::Ptr<host::IDevCollection> Collection() override {
        return Fetch(*this, "Collection", As<host::IDevCollection>());
    }

    // Untraced access to the owned typed item.
    const host::Ptr<host::IObject>& typed() const { return typed_; }
    // The typed item's attributes as when it was made (TypedItemCore::ForgetAttributes).
    void ForgetAttributes() {
        if (core_) core_->ForgetAttributes();
    }
    // The typed item's reference, untraced.
    host::Ptr<host::IItemReference> reference() const { return core_ ? core_->binding().value_or(nullptr) : nullptr; }

    // The typed item through T: viewed where T's class is known, else cast.
    template <class T>
    host::Ptr<T> As() const {
        if constexpr (host::CreatedInterface<T>) {
            // For a created interface the item views itself by class id; null means the typed item
            // is not of class T.
            auto* view = typed_ ? static_cast<T*>(typed_->View(host::kClassIdOf<T>)) : nullptr;
            // The aliasing constructor shares ownership with typed_ while pointing at the viewed
            // interface, so the result keeps the typed item alive.
            return view ? host::Ptr<T>(typed_, view) : nullptr;
        } else {
            // Interfaces without a class id fall back to a dynamic cast across the virtual bases.
            return std::dynamic_pointer_cast<T>(typed_);
        }
    }

private:
    // The only strong owner this generic item has of its typed item.
    host::Ptr<host::IObject> typed_;
    // Points into the object typed_ owns, so it stays valid exactly as long as typed_ holds that
    // object.
    TypedItemCore* core_;
};

// Adds the reference and generic item to a host object; State is cleared by ForgetAttributes while
// the core's fields survive.
template <class I, class State = NoState>
class TypedItem : public Object<I, State>, public TypedItemCore {
public:
    void Reference(const host::Ptr<host::IItemReference>& reference) override {
        // Store writes the Slot itself, so setting a null reference makes it Nothing rather than
        // never set.
        Store(*this, "Reference", binding_, reference);
    }
    host::Ptr<host::IItemReference> Reference() override {
        return Fetch(*this, "Reference", binding_.value_or(nullptr));
    }
    host::Ptr<host::IDevItem> Item() override { return Fetch(*this, "Item", GenericItem()); }
    // Only state_ is reset; binding_ and generic_ live in the core and stay. Defaults rebuild: a
    // command gets a fresh empty transaction list, a method a fresh class set.
    void ForgetAttributes() override { this->state_ = State{}; }

    // The generic item, made on first demand and kept for as long as someone holds it.
    host::Ptr<host::IDevItem> GenericItem() {
        auto generic = generic_.lock();
        if (!generic) {
            // shared_from_this requires this item to be owned by a shared_ptr already, as every
            // host object is made with std::make_shared.
            generic = std::make_shared<DevItem>(host::Ptr<host::IObject>(this->shared_from_this()),
                                                static_cast<TypedItemCore&>(*this));
            // Only a weak pointer is kept: once every holder lets the generic item go, the next
            // call makes a new, distinct DevItem.
            generic_ = generic;
        }
        return generic;
    }
};

// ---- class sets and flags ----------------------------------------------------------

template <class I>
class ClassSet final : public Object<I, Flags> {
public:
    // Codes 0 to 63 land in the Flags bit masks, others in its sorted list; setting a code again
    // overwrites it.
    void Item(std::int32_t code, bool value) override { StoreAt(*this, "Item", this->state_, code, value); }
    bool Item(std::int32_t code) override {
        auto call = HostCall::Query(*this, this->kName, "Item", code);
        auto it = this->state_.find(code);
        // A code never set reads false, the same as one set to false.
        return call.Returns(it != this->state_.end() && it->second);
    }
};

using VariableClassSet = ClassSet<host::IVariableClassSet>;
using MethodClassSet = ClassSet<host::IMethodClassSet>;

struct OutputClassState {
    // The output kind; nullopt until Kind is called.
    Setting<std::int32_t> kind;
    // Output flags by code, as Flag last set them.
    Flags flags;
};

class OutputClass final : public Object<host::IOutputClass, OutputClassState> {
public:
    void Kind(std::int32_t kind) override { Store(*this, "Kind", state_.kind, kind); }
    void Flag(std::int32_t code, bool value) override { StoreAt(*this, "Flag", state_.flags, code, value); }
};

using OutputClassList = AppendList<host::IOutputClassList, host::Ptr<host::IOutputClass>>;

struct StatusClassState {
    // Status codes by code, as Item last set them; there is no traced getter for them.
    Flags codes;
    // nullopt until set, and read back as null by the getter below.
    Slot<host::IOutputClassList> outputClasses;
};

class StatusClassSet final : public Object<host::IStatusClassSet, StatusClassState> {
public:
    void Item(std::int32_t code, bool value) override { StoreAt(*this, "Item", state_.codes, code, value); }
    void OutputClasses(const host::Ptr<host::IOutputClassList>& list) override {
        Store(*this, "OutputClasses", state_.outputClasses, list);
    }
    host::Ptr<host::IOutputClassList> OutputClasses() override {
        return Fetch(*this, "OutputClasses", state_.outputClasses.value_or(nullptr));
    }
};

// ---- enumeration entries and the type descriptor -------------------------------------

struct EnumValueState {
    // All three are nullopt until set; only Description has a getter.
    Setting<std::int32_t> value;
    Setting<std::string> description;
    Setting<std::string> help;
};

class EnumValue final : public Object<host::IEnumValue, EnumValueState> {
public:
    void Value(std::int32_t value) override { Store(*this, "Value", state_.value, value); }
    void Description(std::string_view text) override { Store(*this, "Description", state_.description, text); }
    // A description never set reads as "".
    std::string Description() override { return Fetch(*this, "Description", state_.description.value_or("")); }
    void Help(std::string_view text) override { Store(*this, "Help", state_.help, text); }
};

struct BitEnumValueState {
    // The mask set through Value.
    Setting<std::int32_t> value;
    Setting<std::string> description;
    Setting<std::string> help;
    // The three Slots distinguish never set from Nothing; none has a getter on this class.
    Slot<host::IItemRefList> actions;
    Slot<host::IVariableClassSet> classes;
    Slot<host::IStatusClassSet> statusClasses;
};

class BitEnumValue final : public Object<host::IBitEnumValue, BitEnumValueState> {
public:
    void Value(std::int32_t mask) override { Store(*this, "Value", state_.value, mask); }
    void Description(std::string_view text) override { Store(*this, "Description", state_.description, text); }
    void Help(std::string_view text) override { Store(*this, "Help", state_.help, text); }
    void Actions(const host::Ptr<host::IItemRefList>& actions) override {
        Store(*this, "Actions", state_.actions, actions);
    }
    void Classes(const host::Ptr<host::IVariableClassSet>& classes) override {
        Store(*this, "Classes", state_.classes, classes);
    }
    void StatusClasses(const host::Ptr<host::IStatusClassSet>& set) override {
        Store(*this, "StatusClasses", state_.statusClasses, set);
    }
};

using ValueList = AppendList<host::IValueList, host::Variant>;

// Entries attached by key; a key attached again keeps its first position.
template <class T>
using KeyedEntries = std::vector<std::pair<std::int32_t, host::Ptr<T>>>;

struct VariableTypeState {
    // Each Setting stays nullopt until its setter runs, which is what touched() tests.
    Setting<std::int32_t> kind;
    Setting<std::int16_t> size;
    Setting<host::Variant> scalingFactor;
    Setting<std::string> displayFormat;
    Setting<std::string> editFormat;
    Setting<std::int16_t> numericOption;
    // std::map keeps range indexes ascending; setting an index again replaces its value through
    // insert_or_assign.
    std::map<std::int32_t, host::Variant> minValues;  // by range index
    std::map<std::int32_t, host::Variant> maxValues;
    Setting<std::int32_t> maxEnumValue;
    Setting<std::int32_t> maxBitMask;
    Slot<host::IDevArray> indexedArray;
    Slot<host::IValueList> indexValues;
    // Kept in attach order, keyed by value; see Attach in objects.cpp.
    KeyedEntries<host::IEnumValue> enumValues;
    // Keyed by mask, in attach order as well.
    KeyedEntries<host::IBitEnumValue> bitEnumValues;

    // Whether anything at all was set on the descriptor.
    bool touched() const;
};

class VariableType final : public Object<host::IVariableType, VariableTypeState> {
public:
    void Kind(std::int32_t kind) override { Store(*this, "Kind", state_.kind, kind); }
    void Size(std::int16_t size) override { Store(*this, "Size", state_.size, size); }
    void ScalingFactor(const host::Variant& factor) override {
        Store(*this, "ScalingFactor", state_.scalingFactor, factor);
    }
    void DisplayFormat(std::string_view format) override { Store(*this, "DisplayFormat", state_.displayFormat, format); }
    void EditFormat(std::string_view format) override { Store(*this, "EditFormat", state_.editFormat, format); }
    void NumericOption(std::int16_t option) override { Store(*this, "NumericOption", state_.numericOption, option); }
    // The range index is the key: MinValue(2, v) after MinValue(2, u) leaves only v under 2.
    void MinValue(std::int32_t rangeIndex, const host::Variant& value) override {
        StoreAt(*this, "MinValue", state_.minValues, rangeIndex, value);
    }
    void MaxValue(std::int32_t rangeIndex, const host::Variant& value) override {
        StoreAt(*this, "MaxValue", state_.maxValues, rangeIndex, value);
    }
    void MaxEnumValue(std::int32_t value) override { Store(*this, "MaxEnumValue", state_.maxEnumValue, value); }
    void MaxBitMask(std::int32_t mask) override { Store(*this, "MaxBitMask", state_.maxBitMask, mask); }
    void IndexedArray(const host::Ptr<host::IDevArray>& array) override {
        Store(*this, "IndexedArray", state_.indexedArray, array);
    }
    // Null both when never set and when set to Nothing.
    host::Ptr<host::IDevArray> IndexedArray() override {
        return Fetch(*this, "IndexedArray", state_.indexedArray.value_or(nullptr));
    }
    void IndexValues(const host::Ptr<host::IValueList>& values) override {
        Store(*this, "IndexValues", state_.indexValues, values);
    }
    host::Ptr<host::IValueList> IndexValues() override {
        return Fetch(*this, "IndexValues", state_.indexValues.value_or(nullptr));
    }
    // Defined in objects.cpp; these two keep keyed lists rather than a single Slot.
    void EnumValue(std::int32_t value, const host::Ptr<host::IEnumValue>& entry) override;
    host::Ptr<host::IEnumValue> EnumValue(std::int32_t value) override;
    void BitEnumValue(std::int32_t mask, const host::Ptr<host::IBitEnumValue>& entry) override;
};

// ---- variables -----------------------------------------------------------------------

struct VariableState {
    // nullopt until the component sets validity; the getter then reads true.
    Setting<bool> validity;
    Setting<std::string> label;
    Setting<std::string> help;
    Setting<std::string> unit;
    // A plain pointer, not a Slot: null until OwnClasses first makes it, and the component cannot
    // replace it.
    host::Ptr<VariableClassSet> classes;  // the host's own set, made when first asked for
    Flags handling;                       // code 1 read, 0 write
    Slot<host::IItemRefList> preEditActions;
    Slot<host::IItemRefList> postEditActions;
    Slot<host::IItemRefList> postReadActions;
    // The host's own descriptor until the component sets another. Made when
    // first asked for: until then it is absent, as one nothing was set on.
    Slot<host::IVariableType> type;
};

class DevVariable final : public TypedItem<host::IDevVariable, VariableState> {
public:
    // The current value: its host's value of the variable's name; EMPTY while
    // no host's item collection has registered it (ItemCollection::Add).
    host::Variant Value() override;
    // The host it reads its value from, or none. Untraced.
    const Host* host() const { return host_; }
    // Not owned: the host must outlive the variable, or be cleared with ReadFrom(nullptr) before
    // it goes.
    void ReadFrom(const Host* source) { host_ = source; }
    void Validity(bool valid) override { Store(*this, "Validity", state_.validity, valid); }
    // A variable is valid until told otherwise.
    bool Validity() override { return Fetch(*this, "Validity", state_.validity.value_or(true)); }
    void Label(std::string_view text) override { Store(*this, "Label", state_.label, text); }
    void Help(std::string_view text) override { Store(*this, "Help", state_.help, text); }
    void Unit(std::string_view text) override { Store(*this, "Unit", state_.unit, text); }
    host::Ptr<host::IVariableClassSet> Classes() override {
        // The same set on every call, since OwnClasses makes it only once.
        return Fetch(*this, "Classes", host::Ptr<host::IVariableClassSet>(OwnClasses()));
    }
    // The host's own class set, untraced.
    const host::Ptr<VariableClassSet>& OwnClasses() {
        // Made lazily, so a variable whose classes were never asked for holds no set.
        if (!state_.classes) state_.classes = std::make_shared<VariableClassSet>();
        return state_.classes;
    }
    void Handling(std::int32_t code, bool granted) override {
        // Codes go into the Flags handling map; granting the same code again overwrites it.
        StoreAt(*this, "Handling", state_.handling, code, granted);
    }
    void PreEditActions(const host::Ptr<host::IItemRefList>& actions) override {
        Store(*this, "PreEditActions", state_.preEditActions, actions);
    }
    void PostEditActions(const host::Ptr<host::IItemRefList>& actions) override {
        Store(*this, "PostEditActions", state_.postEditActions, actions);
    }
    void PostReadActions(const host::Ptr<host::IItemRefList>& actions) override {
        Store(*this, "PostReadActions", state_.postReadActions, actions);
    }
    // Setting Nothing stores an engaged Slot holding null, so the getter then returns null and
    // never makes its own descriptor.
    void Type(const host::Ptr<host::IVariableType>& type) override { Store(*this, "Type", state_.type, type); }
    host::Ptr<host::IVariableType> Type() override {
        // A descriptor is made only while the Slot is nullopt, and is then kept for later calls.
        if (!state_.type) state_.type = std::make_shared<VariableType>();
        // The Slot is engaged here, so dereferencing it is always defined.
        return Fetch(*this, "Type", *state_.type);
    }

private:
    // Null until ReadFrom; Value returns EMPTY while it stays null.
    const Host* host_ = nullptr;
};

// ---- commands --------------------------------------------------------------------------

struct DataItemState {
    // Every field starts nullopt and no getter is offered; what was set is read through state().
    Setting<std::int32_t> kind;
    // Never set versus Nothing, as for every Slot.
    Slot<host::IItemReference> reference;
    Setting<std::int16_t> value;
    Setting<std::int32_t> mask;
    Setting<bool> info;
    Setting<bool> index;
};

class DataItem final : public Object<host::IDataItem, DataItemState> {
public:
    // Each setter only traces and stores.
    void Kind(std::int32_t kind) override { Store(*this, "Kind", state_.kind, kind); }
    void Reference(const host::Ptr<host::IItemReference>& reference) override {
        Store(*this, "Reference", state_.reference, reference);
    }
    void Value(std::int16_t value) override { Store(*this, "Value", state_.value, value); }
    void Mask(std::int32_t mask) override { Store(*this, "Mask", state_.mask, mask); }
    void Info(bool info) override { Store(*this, "Info", state_.info, info); }
    void Index(bool index) override { Store(*this, "Index", state_.index, index); }
};

using DataItemList = PositionalList<host::IDataItemList, host::Ptr<host::IDataItem>>;

struct TransactionState {
    // The transaction number, nullopt until set.
    Setting<std::int32_t> number;
    // Request and reply item lists: nullopt until set, read back as null through the getters.
    Slot<host::IDataItemList> request;
    Slot<host::IDataItemList> reply;
};

class Transaction final : public Object<host::ITransaction, TransactionState> {
public:
    void Number(std::int32_t number) override { Store(*this, "Number", state_.number, number); }
    void Request(const host::Ptr<host::IDataItemList>& items) override { Store(*this, "Request", state_.request, items); }
    host::Ptr<host::IDataItemList> Request() override { return Fetch(*this, "Request", state_.request.value_or(nullptr)); }
    void Reply(const host::Ptr<host::IDataItemList>& items) override { Store(*this, "Reply", state_.reply, items); }
    host::Ptr<host::IDataItemList> Reply() override { return Fetch(*this, "Reply", state_.reply.value_or(nullptr)); }
};

using TransactionList = AppendList<host::ITransactionList, host::Ptr<host::ITransaction>>;

struct ResponseCodeState {
    // Four independent attributes, each nullopt until its setter runs.
    Setting<std::int32_t> code;
    Setting<std::int32_t> type;
    Setting<std::string> description;
    Setting<std::string> help;
};

class ResponseCode final : public Object<host::IResponseCode, ResponseCodeState> {
public:
    // Traced and stored only; no getters are offered.
    void Code(std::int32_t code) override { Store(*this, "Code", state_.code, code); }
    void Type(std::int32_t type) override { Store(*this, "Type", state_.type, type); }
    void Description(std::string_view text) override { Store(*this, "Description", state_.description, text); }
    void Help(std::string_view text) override { Store(*this, "Help", state_.help, text); }
};

using ResponseCodeList = AppendList<host::IResponseCodeList, host::Ptr<host::IResponseCode>>;

struct CommandState {
    // Number and operation, nullopt until set.
    Setting<std::int32_t> number;
    Setting<std::int32_t> operation;
    // Engaged from the start, so Transactions() returns a host-made list before any set;
    // ForgetAttributes builds a fresh empty one.
    Slot<host::ITransactionList> transactions{std::make_shared<TransactionList>()};  // starts with the host's own list
    // Unlike transactions, starts nullopt, so the getter returns null until a list is set.
    Slot<host::IResponseCodeList> responseCodes;
};

class DevCommand final : public TypedItem<host::IDevCommand, CommandState> {
public:
    void Number(std::int32_t number) override { Store(*this, "Number", state_.number, number); }
    void Operation(std::int32_t operation) override { Store(*this, "Operation", state_.operation, operation); }
    void Transactions(const host::Ptr<host::ITransactionList>& list) override {
        Store(*this, "Transactions", state_.transactions, list);
    }
    host::Ptr<host::ITransactionList> Transactions() override {
        // The host's own list until the component replaces it; null if it was set to Nothing.
        return Fetch(*this, "Transactions", state_.transactions.value_or(nullptr));
    }
    void ResponseCodes(const host::Ptr<host::IResponseCodeList>& list) override {
        Store(*this, "ResponseCodes", state_.responseCodes, list);
    }
    host::Ptr<host::IResponseCodeList> ResponseCodes() override {
        return Fetch(*this, "ResponseCodes", state_.responseCodes.value_or(nullptr));
    }
};

// ---- menus -------------------------------------------------------------------------------

struct MenuItemState {
    // nullopt until set, Nothing when set to null.
    Slot<host::IItemReference> reference;
    // Qualifier flags by code, as last set.
    Flags qualifiers;
};

class MenuItem final : public Object<host::IMenuItem, MenuItemState> {
public:
    void Reference(const host::Ptr<host::IItemReference>& reference) override {
        Store(*this, "Reference", state_.reference, reference);
    }
    // Each qualifier code set again overwrites its earlier value.
    void Qualifier(std::int32_t code, bool value) override { StoreAt(*this, "Qualifier", state_.qualifiers, code, value); }
};

using MenuItemList = PositionalList<host::IMenuItemList, host::Ptr<host::IMenuItem>>;

struct MenuState {
    // The menu's label and its item list, each nullopt until set.
    Setting<std::string> label;
    Slot<host::IMenuItemList> items;
};

class DevMenu final : public TypedItem<host::IDevMenu, MenuState> {
public:
    void Label(std::string_view text) override { Store(*this, "Label", state_.label, text); }
    void Items(const host::Ptr<host::IMenuItemList>& list) override { Store(*this, "Items", state_.items, list); }
    // Null both when never set and when set to Nothing.
    host::Ptr<host::IMenuItemList> Items() override { return Fetch(*this, "Items", state_.items.value_or(nullptr)); }
};

// ---- methods -------------------------------------------------------------------------------

struct MethodState {
    // Label and help are nullopt until set and have no getters.
    Setting<std::string> label;
    Setting<std::string> help;
    // Each method gets its own class set at construction; nothing but ForgetAttributes replaces
    // it, and that with a new one.
    host::Ptr<MethodClassSet> classes = std::make_shared<MethodClassSet>();  // the host's own set
    Setting<bool> validity;  // the host's; the component only reads it
};

class DevMethod final : public TypedItem<host::IDevMethod, MethodState> {
public:
    void Label(std::string_view text) override { Store(*this, "Label", state_.label, text); }
    void Help(std::string_view text) override { Store(*this, "Help", state_.help, text); }
    host::Ptr<host::IMethodClassSet> Classes() override {
        // Always returns the method's own set, never null.
        return Fetch(*this, "Classes", host::Ptr<host::IMethodClassSet>(state_.classes));
    }
    bool Validity() override { return Fetch(*this, "Validity", state_.validity.value_or(true)); }
};

// ---- arrays and collections ------------------------------------------------------------------

struct ArrayElementState {
    // Each field stays nullopt until set.
    Setting<std::int32_t> index;
    Slot<host::IItemReference> reference;
    Setting<std::string> description;
    Setting<std::string> help;
};

class ArrayElement final : public Object<host::IArrayElement, ArrayElementState> {
public:
    void Index(std::int32_t index) override { Store(*this, "Index", state_.index, index); }
    // An element whose index was never set reads as 0.
    std::int32_t Index() override { return Fetch(*this, "Index", state_.index.value_or(0)); }
    void Reference(const host::Ptr<host::IItemReference>& reference) override {
        Store(*this, "Reference", state_.reference, reference);
    }
    host::Ptr<host::IItemReference> Reference() override {
        // Null when never set or set to Nothing.
        return Fetch(*this, "Reference", state_.reference.value_or(nullptr));
    }
    void Description(std::string_view text) override { Store(*this, "Description", state_.description, text); }
    void Help(std::string_view text) override { Store(*this, "Help", state_.help, text); }
};

using ArrayElementList = Enumerable<PositionalList<host::IArrayElementList, host::Ptr<host::IArrayElement>>>;

struct ArrayState {
    // Help has a setter only; elements have both.
    Setting<std::string> help;
    Slot<host::IArrayElementList> elements;
};

class DevArray final : public TypedItem<host::IDevArray, ArrayState> {
public:
    void Help(std::string_view text) override { Store(*this, "Help", state_.help, text); }
    void Elements(const host::Ptr<host::IArrayElementList>& list) override {
        Store(*this, "Elements", state_.elements, list);
    }
    host::Ptr<host::IArrayElementList> Elements() override {
        // Null until the component sets a list.
        return Fetch(*this, "Elements", state_.elements.value_or(nullptr));
    }
};

struct CollectionMemberState {
    // Four attributes, nullopt until set; none is read back through a getter.
    Setting<std::string> name;
    Slot<host::IItemReference> reference;
    Setting<std::string> description;
    Setting<std::string> help;
};

class CollectionMember final : public Object<host::ICollectionMember, CollectionMemberState> {
public:
    // Traced and stored only.
    void Name(std::string_view name) override { Store(*this, "Name", state_.name, name); }
    void Reference(const host::Ptr<host::IItemReference>& reference) override {
        Store(*this, "Reference", state_.reference, reference);
    }
    void Description(std::string_view text) override { Store(*this, "Description", state_.description, text); }
    void Help(std::string_view text) override { Store(*this, "Help", state_.help, text); }
};

using CollectionMemberList = AppendList<host::ICollectionMemberList, host::Ptr<host::ICollectionMember>>;

struct CollectionState {
    // The collection's label and member list.
    Setting<std::string> label;
    Slot<host::ICollectionMemberList> members;
};

class DevCollection final : public TypedItem<host::IDevCollection, CollectionState> {
public:
    void Label(std::string_view text) override { Store(*this, "Label", state_.label, text); }
    void Members(const host::Ptr<host::ICollectionMemberList>& list) override {
        Store(*this, "Members", state_.members, list);
    }
    host::Ptr<host::ICollectionMemberList> Members() override {
        // Null both when never set and when set to Nothing.
        return Fetch(*this, "Members", state_.members.value_or(nullptr));
    }
};

// ---- relations and the kinds the device has none of ---------------------------------------

using ReferenceList = AppendList<host::IReferenceList, host::Ptr<host::IItemReference>>;

struct RelationState {
    // The two sides of the relation, each a reference list set by the component.
    Slot<host::IReferenceList> leftItems;
    Slot<host::IReferenceList> rightItems;
};

class RefreshRelation final : public TypedItem<host::IRefreshRelation, RelationState> {
public:
    void LeftItems(const host::Ptr<host::IReferenceList>& list) override {
        Store(*this, "LeftItems", state_.leftItems, list);
    }
    host::Ptr<host::IReferenceList> LeftItems() override {
        // Null until the component sets the left list.
        return Fetch(*this, "LeftItems", state_.leftItems.value_or(nullptr));
    }
    void RightItems(const host::Ptr<host::IReferenceList>& list) override {
        Store(*this, "RightItems", state_.rightItems, list);
    }
    host::Ptr<host::IReferenceList> RightItems() override {
        return Fetch(*this, "RightItems", state_.rightItems.value_or(nullptr));
    }
};

// Objects a host hands to the pass-through operations; they have no members.
class DevEditDisplay final : public Object<host::IDevEditDisplay> {};
// Like DevEditDisplay, these only carry an interface and a trace name.
class UnitRelation final : public Object<host::IUnitRelation> {};
class WriteAsOneRelation final : public Object<host::IWriteAsOneRelation> {};

// ---- platform objects ---------------------------------------------------------------------

// A character buffer of fixed capacity: a text longer than the capacity is cut,
// bytes past the text read as 0.
struct MethodStringState {
    // Its size is the capacity: empty until Size is called, so a Value set before any Size stores
    // nothing.
    std::vector<std::uint8_t> bytes;  // capacity bytes
};

class MethodString final : public Object<host::IMethodString, MethodStringState> {
public:
    // Defined in objects.cpp: rejects a negative capacity, keeps the bytes that fit.
    void Size(std::int32_t capacity) override;
    // The capacity, not the length of the text.
    std::int32_t Size() override { return Fetch(*this, "Size", static_cast<std::int32_t>(state_.bytes.size())); }
    void Value(std::string_view text) override;
    // Reads back only up to the first 0, not the whole buffer.
    std::string Value() override { return Fetch(*this, "Value", text()); }
    std::uint8_t Item(std::int32_t index) override;

    // The text: the bytes up to the first 0.
    std::string text() const;
};

// The platform's standard collection: items with optional keys; Item takes a
// 1-based position or a key (keys compare without regard to ASCII case).
struct StandardCollectionState {
    // Kept in insertion order, which gives the 1-based positions Item accepts.
    std::vector<std::pair<std::string, host::Variant>> entries;  // key ("" for none), item
};

class StandardCollection final : public Object<host::ICollection, StandardCollectionState> {
public:
    void Add(const host::Variant& item, std::string_view key) override;
    // Counts every entry, keyed or not.
    std::int32_t Count() override { return Fetch(*this, "Count", static_cast<std::int32_t>(state_.entries.size())); }
    host::Variant Item(const host::Variant& indexOrKey) override;
};

struct PictureState {
    // All three start at 0 and change only through the constructor.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
};

class Picture final : public Object<host::IPicture, PictureState> {
public:
    // The size is fixed at construction, for example from ReadIconSize; the picture has no
    // setters.
    explicit Picture(PictureState size) { state_ = size; }
    // Each getter traces the read and returns the size given at construction.
    std::int32_t Width() override { return Fetch(*this, "Width", state_.width); }
    std::int32_t Height() override { return Fetch(*this, "Height", state_.height); }
    std::int32_t BitsPerPixel() override { return Fetch(*this, "BitsPerPixel", state_.bitsPerPixel); }
};

// The size of the first image of an icon file; throws host::Error when the file
// is not a well-formed icon.
PictureState ReadIconSize(std::span<const std::uint8_t> iconFile);

}  // namespace veltra::refhost
