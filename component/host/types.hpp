// The item objects, type descriptors, entries and lists of the host library
// ZemoHartTypes, as the component calls them. A property is a pair of members of
// the same name: the one with an argument sets it, the one without gets it.
// Indexed properties take the index first. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/object.hpp"
#include "host/variant.hpp"

// The host boundary is public even where the component hides its own symbols.
#pragma GCC visibility push(default)

namespace veltra::host {

// Declared ahead so that IDevItem's typed views and IVariableType's IndexedArray can name these
// interfaces before their definitions further down the file.
class IDevItem;
class IDevVariable;
class IDevMethod;
class IDevArray;
class IDevCollection;

// Item kind codes of item references.
enum ItemKind : std::int32_t {
    // A plain enum over std::int32_t, so each code converts without a cast to the kind argument of
    // IItemReference::Init and compares directly with Kind(). The numbering skips 6 and 7.
    // menus/catalogue.hpp tests kKindMenu to tell submenu entries from the others.
    kKindVariable = 0,
    kKindCommand = 1,
    kKindMenu = 2,
    kKindEditDisplay = 3,
    kKindMethod = 4,
    kKindRelation = 5,
    kKindArray = 8,
    kKindCollection = 9,
};

// Identifies an item by its name and kind code. Init sets both in one call, and the IKernel
// lookups (GetVariable, GetArray, GetCollection, GetMethod) take a reference of this kind.
class IItemReference : public virtual IObject {
public:
    virtual void Init(std::string_view name, std::int32_t kind) = 0;
    virtual std::string Name() = 0;
    virtual std::int32_t Kind() = 0;
};

// A list of item references. Add with the positions (0, 0) appends; (1, 0)
// inserts at the head. Count and Item (1-based) enumerate it.
class IItemRefList : public virtual IObject {
public:
    virtual void Add(const Ptr<IItemReference>& reference, std::int32_t before, std::int32_t after) = 0;
    virtual std::int32_t Count() = 0;
    virtual Ptr<IItemReference> Item(std::int32_t index) = 0;
};

// The generic item the host keeps in its component model, with its typed views.
class IDevItem : public virtual IObject {
public:
    // Reference gives the item's name and kind. The four accessors below give the same item
    // through its typed interface, which is how an item returned by IKernel::GetArrayElement or
    // GetCollectionMember is reached as a variable, method, array or collection.
    virtual Ptr<IItemReference> Reference() = 0;
    virtual Ptr<IDevVariable> Variable() = 0;
    virtual Ptr<IDevMethod> Method() = 0;
    virtual Ptr<IDevArray> Array() = 0;
    virtual Ptr<IDevCollection> Collection() = 0;
};

// What every typed item offers: binding to its reference, and its generic item.
class ITypedItem : public virtual IObject {
public:
    // Under this file's property rule, the overload taking a reference binds the typed item to
    // that name and kind, and the overload without an argument reads the binding back. Item gives
    // the generic IDevItem the host keeps for it.
    virtual void Reference(const Ptr<IItemReference>& reference) = 0;
    virtual Ptr<IItemReference> Reference() = 0;
    virtual Ptr<IDevItem> Item() = 0;
};

// ---- variables -------------------------------------------------------------

class IVariableClassSet : public virtual IObject {
public:
    // An indexed property: the class code comes first, then the flag. The one-argument overload
    // reads the flag for that code.
    virtual void Item(std::int32_t code, bool value) = 0;
    virtual bool Item(std::int32_t code) = 0;
};

class IOutputClass : public virtual IObject {
public:
    // Kind sets what the output class is. Flag is indexed by code like the class sets, so each
    // flag takes one call per code.
    virtual void Kind(std::int32_t kind) = 0;
    virtual void Flag(std::int32_t code, bool value) = 0;
};

class IOutputClassList : public virtual IObject {
public:
    virtual void Add(const Ptr<IOutputClass>& outputClass) = 0;
};

class IStatusClassSet : public virtual IObject {
public:
    virtual void Item(std::int32_t code, bool value) = 0;
    // A property holding a whole IOutputClassList: the setter replaces the list and the getter
    // returns the one held.
    virtual void OutputClasses(const Ptr<IOutputClassList>& list) = 0;
    virtual Ptr<IOutputClassList> OutputClasses() = 0;
};

class IEnumValue : public virtual IObject {
public:
    // An enumeration entry for one value. Its description can be read back; its value and help
    // text cannot.
    virtual void Value(std::int32_t value) = 0;
    virtual void Description(std::string_view text) = 0;
    virtual std::string Description() = 0;
    virtual void Help(std::string_view text) = 0;
};

class IBitEnumValue : public virtual IObject {
public:
    // A bit-enumeration entry is keyed by its mask rather than by a single value. Of its members,
    // only the three object setters below accept Nothing.
    virtual void Value(std::int32_t mask) = 0;
    virtual void Description(std::string_view text) = 0;
    virtual void Help(std::string_view text) = 0;
    virtual void Actions(const Ptr<IItemRefList>& actions) = 0;        // Nothing allowed
    virtual void Classes(const Ptr<IVariableClassSet>& classes) = 0;   // Nothing allowed
    virtual void StatusClasses(const Ptr<IStatusClassSet>& set) = 0;   // Nothing allowed
};

class IValueList : public virtual IObject {
public:
    // Values are Variants, so one list can hold index values of any Variant subtype.
    virtual void Add(const Variant& value) = 0;
};

class IVariableType : public virtual IObject {
public:
    // Kind and Size describe the stored value. ScalingFactor takes a Variant, so either an integer
    // or a floating factor can be given.
    virtual void Kind(std::int32_t kind) = 0;
    virtual void Size(std::int16_t size) = 0;
    virtual void ScalingFactor(const Variant& factor) = 0;
    virtual void DisplayFormat(std::string_view format) = 0;
    virtual void EditFormat(std::string_view format) = 0;
    virtual void NumericOption(std::int16_t option) = 0;
    // Limits are indexed properties with the range index first, so one type can carry several
    // minimum/maximum pairs. Each limit is a Variant, like the variable's own Value().
    virtual void MinValue(std::int32_t rangeIndex, const Variant& value) = 0;
    virtual void MaxValue(std::int32_t rangeIndex, const Variant& value) = 0;
    virtual void MaxEnumValue(std::int32_t value) = 0;
    virtual void MaxBitMask(std::int32_t mask) = 0;
    // For an index-type variable: the array its value indexes and the list of allowed index
    // values. Both are get/set property pairs.
    virtual void IndexedArray(const Ptr<IDevArray>& array) = 0;
    virtual Ptr<IDevArray> IndexedArray() = 0;
    virtual void IndexValues(const Ptr<IValueList>& values) = 0;
    virtual Ptr<IValueList> IndexValues() = 0;
    // Enumeration entries are keyed by value and bit-enumeration entries by mask. Reading an
    // enumeration entry for a value that has none yields Nothing, so test the result before using
    // it.
    virtual void EnumValue(std::int32_t value, const Ptr<IEnumValue>& entry) = 0;
    virtual Ptr<IEnumValue> EnumValue(std::int32_t value) = 0;  // Nothing when absent
    virtual void BitEnumValue(std::int32_t mask, const Ptr<IBitEnumValue>& entry) = 0;
};

class IDevVariable : public ITypedItem {
public:
    // The current value can only be read here; this interface has no setter for it. Writing
    // variables is done through IMethodContext's Assign and Put calls.
    virtual Variant Value() = 0;
    virtual void Validity(bool valid) = 0;
    virtual bool Validity() = 0;
    virtual void Label(std::string_view text) = 0;
    virtual void Help(std::string_view text) = 0;
    virtual void Unit(std::string_view text) = 0;
    virtual Ptr<IVariableClassSet> Classes() = 0;
    // An indexed flag: one call per handling code, with granted telling whether that code applies.
    virtual void Handling(std::int32_t code, bool granted) = 0;
    // The three action lists are lists of item references, each set as a whole.
    virtual void PreEditActions(const Ptr<IItemRefList>& actions) = 0;
    virtual void PostEditActions(const Ptr<IItemRefList>& actions) = 0;
    virtual void PostReadActions(const Ptr<IItemRefList>& actions) = 0;
    virtual void Type(const Ptr<IVariableType>& type) = 0;
    virtual Ptr<IVariableType> Type() = 0;
};

// ---- commands --------------------------------------------------------------

class IDataItem : public virtual IObject {
public:
    // An entry of a transaction's request or reply list (IDataItemList below). It has setters
    // only, so nothing set on it can be read back through this interface.
    virtual void Kind(std::int32_t kind) = 0;
    virtual void Reference(const Ptr<IItemReference>& reference) = 0;  // Nothing allowed
    virtual void Value(std::int16_t value) = 0;
    virtual void Mask(std::int32_t mask) = 0;
    virtual void Info(bool info) = 0;
    virtual void Index(bool index) = 0;
};

class IDataItemList : public virtual IObject {
public:
    // Takes the same before/after position pair as IItemRefList::Add.
    virtual void Add(const Ptr<IDataItem>& item, std::int32_t before, std::int32_t after) = 0;
};

class ITransaction : public virtual IObject {
public:
    // A numbered transaction with two data item lists. Request and Reply are each a property pair,
    // so each list is set as a whole or read back.
    virtual void Number(std::int32_t number) = 0;
    virtual void Request(const Ptr<IDataItemList>& items) = 0;
    virtual Ptr<IDataItemList> Request() = 0;
    virtual void Reply(const Ptr<IDataItemList>& items) = 0;
    virtual Ptr<IDataItemList> Reply() = 0;
};

class ITransactionList : public virtual IObject {
public:
    virtual void Add(const Ptr<ITransaction>& transaction) = 0;
};

class IResponseCode : public virtual IObject {
public:
    // One response code of a command: its code, type, description and help. All four are setters.
    virtual void Code(std::int32_t code) = 0;
    virtual void Type(std::int32_t type) = 0;
    virtual void Description(std::string_view text) = 0;
    virtual void Help(std::string_view text) = 0;
};

class IResponseCodeList : public virtual IObject {
public:
    virtual void Add(const Ptr<IResponseCode>& code) = 0;
};

class IDevCommand : public ITypedItem {
public:
    // A command has a number and an operation code, plus two lists held as property pairs: its
    // transactions and its response codes.
    virtual void Number(std::int32_t number) = 0;
    virtual void Operation(std::int32_t operation) = 0;
    virtual void Transactions(const Ptr<ITransactionList>& list) = 0;
    virtual Ptr<ITransactionList> Transactions() = 0;
    virtual void ResponseCodes(const Ptr<IResponseCodeList>& list) = 0;
    virtual Ptr<IResponseCodeList> ResponseCodes() = 0;
};

// ---- menus -----------------------------------------------------------------

class IMenuItem : public virtual IObject {
public:
    // A menu entry: the item it shows (or Nothing) and its qualifier flags, set one code per call.
    virtual void Reference(const Ptr<IItemReference>& reference) = 0;  // Nothing allowed
    virtual void Qualifier(std::int32_t code, bool value) = 0;
};

class IMenuItemList : public virtual IObject {
public:
    virtual void Add(const Ptr<IMenuItem>& item, std::int32_t before, std::int32_t after) = 0;
};

class IDevMenu : public ITypedItem {
public:
    virtual void Label(std::string_view text) = 0;
    virtual void Items(const Ptr<IMenuItemList>& list) = 0;
    virtual Ptr<IMenuItemList> Items() = 0;
};

// ---- methods ---------------------------------------------------------------

class IMethodClassSet : public virtual IObject {
public:
    // The same indexed-flag shape as IVariableClassSet: code first, then the value, with a
    // one-argument read.
    virtual void Item(std::int32_t code, bool value) = 0;
    virtual bool Item(std::int32_t code) = 0;
};

class IDevMethod : public ITypedItem {
public:
    virtual void Label(std::string_view text) = 0;
    virtual void Help(std::string_view text) = 0;
    virtual Ptr<IMethodClassSet> Classes() = 0;
    // Validity is read-only here, unlike IDevVariable, where it is a property pair.
    virtual bool Validity() = 0;
};

// ---- arrays and collections ------------------------------------------------

class IArrayElement : public virtual IObject {
public:
    // An array element pairs a numeric index with the reference of the item it stands for. Both
    // the index and the reference can be read back.
    virtual void Index(std::int32_t index) = 0;
    virtual std::int32_t Index() = 0;
    virtual void Reference(const Ptr<IItemReference>& reference) = 0;
    virtual Ptr<IItemReference> Reference() = 0;
    virtual void Description(std::string_view text) = 0;
    virtual void Help(std::string_view text) = 0;
};

class IArrayElementList : public virtual IObject {
public:
    virtual void Add(const Ptr<IArrayElement>& element, std::int32_t before, std::int32_t after) = 0;
    virtual std::int32_t Count() = 0;
    virtual Ptr<IArrayElement> Item(std::int32_t index) = 0;  // 1-based
};

class IDevArray : public ITypedItem {
public:
    // An array's elements are held as one list property; that list's Count and 1-based Item
    // enumerate them.
    virtual void Help(std::string_view text) = 0;
    virtual void Elements(const Ptr<IArrayElementList>& list) = 0;
    virtual Ptr<IArrayElementList> Elements() = 0;
};

class ICollectionMember : public virtual IObject {
public:
    // A collection member is known by name rather than by index, together with the reference of
    // the item it stands for.
    virtual void Name(std::string_view name) = 0;
    virtual void Reference(const Ptr<IItemReference>& reference) = 0;
    virtual void Description(std::string_view text) = 0;
    virtual void Help(std::string_view text) = 0;
};

class ICollectionMemberList : public virtual IObject {
public:
    // Add takes only the member, without the before/after position pair that
    // IArrayElementList::Add has.
    virtual void Add(const Ptr<ICollectionMember>& member) = 0;
};

class IDevCollection : public ITypedItem {
public:
    virtual void Label(std::string_view text) = 0;
    virtual void Members(const Ptr<ICollectionMemberList>& list) = 0;
    virtual Ptr<ICollectionMemberList> Members() = 0;
};

// ---- relations and the kinds this device has none of ----------------------

class IReferenceList : public virtual IObject {
public:
    // A list of references for a refresh relation's two sides; Add takes no position arguments.
    virtual void Add(const Ptr<IItemReference>& reference) = 0;
};

class IRefreshRelation : public ITypedItem {
public:
    // The left and right item lists are property pairs, each set as a whole or read back.
    virtual void LeftItems(const Ptr<IReferenceList>& list) = 0;
    virtual Ptr<IReferenceList> LeftItems() = 0;
    virtual void RightItems(const Ptr<IReferenceList>& list) = 0;
    virtual Ptr<IReferenceList> RightItems() = 0;
};

// These declare no members of their own; beyond IObject's View they offer nothing through these
// interfaces.
class IDevEditDisplay : public virtual IObject {};
class IUnitRelation : public virtual IObject {};
class IWriteAsOneRelation : public virtual IObject {};

}  // namespace veltra::host

#pragma GCC visibility pop
