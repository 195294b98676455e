/*
 * Null objects that a component can be driven against in benchmarks. Every object the creation
 * service makes counts its calls by shape in the tally of the host served on its thread. When that
 * host has a log, the objects also record name look-ups, values read, text sizes kept and
 * returned, and the class ids created. NullCatalogue gives every registered name one index, with
 * its kind and its profile value, behind an open-addressing hash table. References resolve a name
 * to that index once; items, values and the kernel's look-ups all go through it. Objects bind to a
 * host when they are constructed, so they must be created while a NullHost::Serving is live on the
 * thread.
 */
#include "null_host.hpp"

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <utility>

#include "refhost/profile.hpp"
#include "registration/item_names.hpp"

namespace veltra::bench {
namespace {

using host::Ptr;
using host::Variant;

// The host the creation service serves on this thread (NullHost::Serve): the
// component hands it none. Its objects count their calls with it.
constinit thread_local NullHost* servedHost = nullptr;

// Every null object: the host it counts its calls with.
class Obj : public virtual host::IObject {
public:
    // Counted in the tally of the host served when the object was made, so that host must outlive
    // every null object it served.
    ~Obj() override { ++host_.tally()[CallShape::Destruction]; }

protected:
    void Plain() const { ++host_.tally()[CallShape::Plain]; }
    // Counts one hand-out and returns the caller's own reference; the copy happens in the caller's
    // by-value return. Both the getters and the kernel look-ups go through this.
    template <class T>
    const Ptr<T>& Handed(const Ptr<T>& object) const {
        ++host_.tally()[CallShape::ObjectHandedOut];
        return object;
    }
    // A text the host reads back later, copied (the caller's may not outlive the call).
    void Keep(std::string& kept, std::string_view text) const {
        // Only the size is logged, and only when the host keeps a log; the call itself is tallied
        // by the caller's Plain.
        if (auto* log = host_.log()) log->keptTexts.push_back(text.size());
        kept = text;
    }
    // A text handed back by value: the caller gets a string of its own.
    std::string Returned(std::string_view text) const {
        // Logs the length handed back, then builds a fresh string, so the caller never holds a
        // view into the object's own storage.
        if (auto* log = host_.log()) log->returnedTexts.push_back(text.size());
        return std::string(text);
    }
    // Bound once, at construction, to whatever host Serving has set on this thread. An object made
    // with no host served would dereference null here.
    NullHost& host_ = *servedHost;
};

class Reference final : public host::IItemReference, public Obj {
public:
    // Resolves the name to its catalogue index once, so later uses by items, values and kernel
    // look-ups cost no further search. The kind is stored as given and is not checked against the
    // catalogue's kind.
    void Init(std::string_view name, std::int32_t kind) override {
        ++host_.tally()[CallShape::NameLookup];
        index_ = host_.catalogue().IndexOf(name);
        kind_ = kind;
        if (auto* log = host_.log()) log->lookedUp.push_back(index_);
        // An unknown name gets index -1, and its text is kept so that Name can still hand it back.
        if (index_ < 0) unknownName_ = name;
    }
    std::string Name() override {
        Plain();
        // Known names come from the catalogue, so only unknown names cost a stored string per
        // reference.
        return Returned(index_ < 0 ? std::string_view(unknownName_) : host_.catalogue().names[static_cast<std::size_t>(index_)]);
    }
    std::int32_t Kind() override { Plain(); return kind_; }
    std::int32_t index() const { return index_; }

private:
    std::int32_t index_ = -1;
    std::int32_t kind_ = 0;
    std::string unknownName_;
};

// Assumes every reference the component passes in is a Reference from this creation service. A
// null reference gives -1, which ItemAt turns into an empty pointer.
std::int32_t IndexOf(const Ptr<host::IItemReference>& reference) {
    return reference ? static_cast<Reference&>(*reference).index() : -1;
}

// A list whose entries nobody reads back.
template <class I, class... AddArgs>
class Sink final : public I, public Obj {
public:
    // The pack repeats the interface's Add parameters so that this overrides it; the arguments are
    // dropped and only the call is counted.
    void Add(AddArgs... args) override { Plain(); (void)(sizeof...(args)); }
};

class RefList final : public host::IItemRefList, public Obj {
public:
    // Entries are dropped, so Count is always 0 and Item hands out a null reference, tallied as a
    // hand-out rather than a plain call.
    void Add(const Ptr<host::IItemReference>&, std::int32_t, std::int32_t) override { Plain(); }
    std::int32_t Count() override { Plain(); return 0; }
    Ptr<host::IItemReference> Item(std::int32_t) override { return Handed<host::IItemReference>(nullptr); }
};

// One class serves both the variable and the method class sets: bits set are discarded, and every
// class reads back as absent.
class ClassSet final : public host::IVariableClassSet, public host::IMethodClassSet, public Obj {
public:
    void Item(std::int32_t, bool) override { Plain(); }
    bool Item(std::int32_t) override { Plain(); return false; }
};

// ---- items -------------------------------------------------------------------

}  // namespace

// The generic item and the typed item are one object here. Only items hand
// themselves out, so only they keep a weak pointer to themselves (setting it
// up is part of every creation that has one).
class NullItem : public host::IDevItem, public Obj, public std::enable_shared_from_this<NullItem> {
public:
    // The kind-specific accessors return null here. Only the item class of that kind overrides its
    // own accessor, so asking an item for another kind yields null.
    Ptr<host::IItemReference> Reference() override { return Handed(reference_); }
    Ptr<host::IDevVariable> Variable() override { return Handed<host::IDevVariable>(nullptr); }
    Ptr<host::IDevMethod> Method() override { return Handed<host::IDevMethod>(nullptr); }
    Ptr<host::IDevArray> Array() override { return Handed<host::IDevArray>(nullptr); }
    Ptr<host::IDevCollection> Collection() override { return Handed<host::IDevCollection>(nullptr); }
    // -1 until a reference is set, and also when the reference names nothing in the catalogue.
    std::int32_t index() const { return IndexOf(reference_); }

protected:
    // This item shared with the host's own pointer to it: once the item is in
    // the model, a plain copy of that pointer; before, through its weak self
    // (which costs an atomic compare-and-swap).
    template <class Self>
    Ptr<Self> Shared(Self* self) {
        ++host_.tally()[CallShape::ObjectHandedOut];
        // The aliasing constructor shares the ownership of the host's pointer while pointing at
        // the typed interface. The host's pointer is used only when the slot holds this very
        // object; if the item is not yet added, or another item holds that index, it falls back to
        // shared_from_this.
        if (const auto& held = host_.ItemAt(index()); held.get() == this) return Ptr<Self>(held, self);
        // Needs the item to be owned by a shared_ptr already, which Make's make_shared provides.
        return Ptr<Self>(shared_from_this(), self);
    }

    // Set only through Typed's setter; read by index() and by the getters.
    Ptr<host::IItemReference> reference_;
};

namespace {

template <class I>
class Typed : public I, public NullItem {
public:
    void Reference(const Ptr<host::IItemReference>& reference) override { Plain(); reference_ = reference; }
    Ptr<host::IItemReference> Reference() override { return Handed(reference_); }
    // The typed object is also its own generic item: the same object is handed out under IDevItem.
    Ptr<host::IDevItem> Item() override { return Shared(this); }
    void* View(host::ClassId id) noexcept override { return host::ViewOf<I>(*this, id); }
};

class EnumValue final : public host::IEnumValue, public Obj {
public:
    void Value(std::int32_t) override { Plain(); }
    // Only the description is kept, being the only field this class reads back.
    void Description(std::string_view text) override { Plain(); Keep(description_, text); }
    std::string Description() override { Plain(); return Returned(description_); }
    void Help(std::string_view) override { Plain(); }

private:
    std::string description_;
};

// Every setter is accepted, but only what the component reads back is kept: the indexed array, the
// index values and the enum entries.
class VariableType final : public host::IVariableType, public Obj {
public:
    void Kind(std::int32_t) override { Plain(); }
    void Size(std::int16_t) override { Plain(); }
    void ScalingFactor(const Variant&) override { Plain(); }
    void DisplayFormat(std::string_view) override { Plain(); }
    void EditFormat(std::string_view) override { Plain(); }
    void NumericOption(std::int16_t) override { Plain(); }
    void MinValue(std::int32_t, const Variant&) override { Plain(); }
    void MaxValue(std::int32_t, const Variant&) override { Plain(); }
    void MaxEnumValue(std::int32_t) override { Plain(); }
    void MaxBitMask(std::int32_t) override { Plain(); }
    void IndexedArray(const Ptr<host::IDevArray>& array) override { Plain(); array_ = array; }
    Ptr<host::IDevArray> IndexedArray() override { return Handed(array_); }
    void IndexValues(const Ptr<host::IValueList>& values) override { Plain(); values_ = values; }
    Ptr<host::IValueList> IndexValues() override { return Handed(values_); }
    void EnumValue(std::int32_t value, const Ptr<host::IEnumValue>& entry) override {
        Plain();
        // A value equal to or below the last entry clears ordered_ for good. Example: adding 1, 3,
        // 3 clears it at the second 3, and every look-up after that is linear.
        if (!entries_.empty() && value <= entries_.back().first) ordered_ = false;
        entries_.emplace_back(value, entry);
    }
    // Entries come in ascending order as a rule: a binary search then.
    Ptr<host::IEnumValue> EnumValue(std::int32_t value) override {
        auto matches = [value](const auto& entry) { return entry.first == value; };
        // lower_bound gives the first entry not below value, so a miss still needs the equality
        // test below. Example: entries 1, 3, 5 and value 4 land on 5, and kNothing is returned.
        auto it = ordered_ ? std::lower_bound(entries_.begin(), entries_.end(), value,
                                              [](const auto& entry, std::int32_t v) { return entry.first < v; })
                           : std::find_if(entries_.begin(), entries_.end(), matches);
        // Handed returns a reference, so the null case needs the static kNothing rather than a
        // temporary.
        return Handed(it != entries_.end() && it->first == value ? it->second : kNothing);
    }
    void BitEnumValue(std::int32_t, const Ptr<host::IBitEnumValue>&) override { Plain(); }

private:
    static inline const Ptr<host::IEnumValue> kNothing = nullptr;
    Ptr<host::IDevArray> array_;
    Ptr<host::IValueList> values_;
    std::vector<std::pair<std::int32_t, Ptr<host::IEnumValue>>> entries_;
    // True while entries arrive strictly ascending; an empty list counts as ordered.
    bool ordered_ = true;
};

class VariableItem final : public Typed<host::IDevVariable> {
public:
    // Overrides NullItem's null answer so that this item answers as a variable, sharing ownership
    // through Shared.
    Ptr<host::IDevVariable> Variable() override { return Shared(this); }
    // Counted as a value read, not a plain call, and logged by catalogue index.
    Variant Value() override {
        ++host_.tally()[CallShape::ValueRead];
        const auto index = IndexOf(reference_);
        if (auto* log = host_.log()) log->valuesRead.push_back(index);
        // Unknown names and items without a reference read as an empty Variant. So do names the
        // device profile lacks, since the catalogue leaves their values default.
        return index < 0 ? Variant{} : host_.catalogue().values[static_cast<std::size_t>(index)];
    }
    // valid_ starts true, and only the component's own setter changes it.
    void Validity(bool valid) override { Plain(); valid_ = valid; }
    bool Validity() override { Plain(); return valid_; }
    void Label(std::string_view) override { Plain(); }
    void Help(std::string_view) override { Plain(); }
    void Unit(std::string_view) override { Plain(); }
    Ptr<host::IVariableClassSet> Classes() override {
        // Made on first request with make_shared rather than Make, so it is not tallied as a
        // creation; later calls hand out the same set.
        if (!classes_) classes_ = std::make_shared<ClassSet>();
        return Handed<host::IVariableClassSet>(classes_);
    }
    void Handling(std::int32_t, bool) override { Plain(); }
    void PreEditActions(const Ptr<host::IItemRefList>&) override { Plain(); }
    void PostEditActions(const Ptr<host::IItemRefList>&) override { Plain(); }
    void PostReadActions(const Ptr<host::IItemRefList>&) override { Plain(); }
    void Type(const Ptr<host::IVariableType>& type) override { Plain(); type_ = type; }
    // A variable comes with a type the host made; the component may replace it.
    Ptr<host::IVariableType> Type() override {
        // Also built directly, so neither tallied as a creation nor logged. A type the component
        // sets replaces it.
        if (!type_) type_ = std::make_shared<VariableType>();
        return Handed(type_);
    }

private:
    Ptr<ClassSet> classes_;
    Ptr<host::IVariableType> type_;
    bool valid_ = true;
};

// Both data item lists are kept, because the component reads them back after setting them.
class Transaction final : public host::ITransaction, public Obj {
public:
    void Number(std::int32_t) override { Plain(); }
    void Request(const Ptr<host::IDataItemList>& items) override { Plain(); request_ = items; }
    Ptr<host::IDataItemList> Request() override { return Handed(request_); }
    void Reply(const Ptr<host::IDataItemList>& items) override { Plain(); reply_ = items; }
    Ptr<host::IDataItemList> Reply() override { return Handed(reply_); }

private:
    Ptr<host::IDataItemList> request_, reply_;
};

// Every field is discarded; only the calls are counted.
class DataItem final : public host::IDataItem, public Obj {
public:
    void Kind(std::int32_t) override { Plain(); }
    void Reference(const Ptr<host::IItemReference>&) override { Plain(); }
    void Value(std::int16_t) override { Plain(); }
    void Mask(std::int32_t) override { Plain(); }
    void Info(bool) override { Plain(); }
    void Index(bool) override { Plain(); }
};

class ResponseCode final : public host::IResponseCode, public Obj {
public:
    void Code(std::int32_t) override { Plain(); }
    void Type(std::int32_t) override { Plain(); }
    void Description(std::string_view) override { Plain(); }
    void Help(std::string_view) override { Plain(); }
};

class Command final : public Typed<host::IDevCommand> {
public:
    void Number(std::int32_t) override { Plain(); }
    void Operation(std::int32_t) override { Plain(); }
    void Transactions(const Ptr<host::ITransactionList>& list) override { Plain(); transactions_ = list; }
    // A command comes with an empty list of the host's.
    Ptr<host::ITransactionList> Transactions() override {
        // Built directly, not through Make, so not tallied as a creation. Once the component sets
        // its own list, that list is handed out instead.
        if (!transactions_) transactions_ = std::make_shared<Sink<host::ITransactionList, const Ptr<host::ITransaction>&>>();
        return Handed(transactions_);
    }
    void ResponseCodes(const Ptr<host::IResponseCodeList>& list) override { Plain(); codes_ = list; }
    Ptr<host::IResponseCodeList> ResponseCodes() override { return Handed(codes_); }

private:
    Ptr<host::ITransactionList> transactions_;
    Ptr<host::IResponseCodeList> codes_;
};

class MenuItem final : public host::IMenuItem, public Obj {
public:
    void Reference(const Ptr<host::IItemReference>&) override { Plain(); }
    void Qualifier(std::int32_t, bool) override { Plain(); }
};

// Only the item list is kept; the label is discarded.
class Menu final : public Typed<host::IDevMenu> {
public:
    void Label(std::string_view) override { Plain(); }
    void Items(const Ptr<host::IMenuItemList>& list) override { Plain(); items_ = list; }
    Ptr<host::IMenuItemList> Items() override { return Handed(items_); }

private:
    Ptr<host::IMenuItemList> items_;
};

class MethodItem final : public Typed<host::IDevMethod> {
public:
    Ptr<host::IDevMethod> Method() override { return Shared(this); }
    void Label(std::string_view) override { Plain(); }
    void Help(std::string_view) override { Plain(); }
    Ptr<host::IMethodClassSet> Classes() override {
        if (!classes_) classes_ = std::make_shared<ClassSet>();
        return Handed<host::IMethodClassSet>(classes_);
    }
    // Every method reads as valid.
    bool Validity() override { Plain(); return true; }

private:
    Ptr<ClassSet> classes_;
};

// The index and reference are kept because the kernel's GetArrayElement finds elements by index
// and follows their reference.
class ArrayElement final : public host::IArrayElement, public Obj {
public:
    void Index(std::int32_t index) override { Plain(); index_ = index; }
    std::int32_t Index() override { Plain(); return index_; }
    void Reference(const Ptr<host::IItemReference>& reference) override { Plain(); reference_ = reference; }
    Ptr<host::IItemReference> Reference() override { return Handed(reference_); }
    void Description(std::string_view) override { Plain(); }
    void Help(std::string_view) override { Plain(); }
    std::int32_t index() const { return index_; }
    const Ptr<host::IItemReference>& reference() const { return reference_; }

private:
    std::int32_t index_ = 0;
    Ptr<host::IItemReference> reference_;
};

class ElementList final : public host::IArrayElementList, public Obj {
public:
    void Add(const Ptr<host::IArrayElement>& element, std::int32_t, std::int32_t) override {
        Plain();
        // The cast assumes the element came from this creation service.
        elements_.push_back(std::static_pointer_cast<ArrayElement>(element));
        const auto index = elements_.back()->index();
        // Only the index held at the time of Add is filed. Example: adding elements with indexes
        // 2, 5 and 2 grows byIndex_ to 6 slots. Slots 2 and 5 then point at the first two
        // elements, and the second element with index 2 is reached only by the scan in Find.
        if (index >= 0 && index < kMaxIndexed) {
            if (static_cast<std::size_t>(index) >= byIndex_.size()) byIndex_.resize(static_cast<std::size_t>(index) + 1);
            if (!byIndex_[static_cast<std::size_t>(index)]) byIndex_[static_cast<std::size_t>(index)] = elements_.back().get();
        }
    }
    std::int32_t Count() override { Plain(); return static_cast<std::int32_t>(elements_.size()); }
    // One-based: 1 is the first element. 0, or a value past Count, makes at() throw
    // std::out_of_range.
    Ptr<host::IArrayElement> Item(std::int32_t index) override {
        return Handed<host::IArrayElement>(elements_.at(static_cast<std::size_t>(index - 1)));
    }
    // By the index the element had when added; an index set later is searched for.
    const ArrayElement* Find(std::int32_t index) const {
        if (index >= 0 && static_cast<std::size_t>(index) < byIndex_.size()) {
            const ArrayElement* element = byIndex_[static_cast<std::size_t>(index)];
            // The direct slot is trusted only if the element still carries the index, since Index
            // may be set again after Add.
            if (element && element->index() == index) return element;
        }
        // The fallback scans in insertion order and returns the first element that now has the
        // index.
        for (const auto& element : elements_) {
            if (element->index() == index) return element.get();
        }
        return nullptr;
    }

private:
    // Caps the direct table at 65536 slots however large an index is; elements beyond it are found
    // by the scan.
    static constexpr std::int32_t kMaxIndexed = 1 << 16;
    std::vector<Ptr<ArrayElement>> elements_;
    std::vector<const ArrayElement*> byIndex_;  // the first element of each index
};

class ArrayItem final : public Typed<host::IDevArray> {
public:
    Ptr<host::IDevArray> Array() override { return Shared(this); }
    void Help(std::string_view) override { Plain(); }
    void Elements(const Ptr<host::IArrayElementList>& list) override { Plain(); elements_ = list; }
    Ptr<host::IArrayElementList> Elements() override { return Handed(elements_); }
    // Assumes the list set is an ElementList; returns null when no list has been set.
    const ElementList* elements() const { return static_cast<const ElementList*>(elements_.get()); }

private:
    Ptr<host::IArrayElementList> elements_;
};

class Member final : public host::ICollectionMember, public Obj {
public:
    // Copied, because MemberList::Find compares against it after the caller's text is gone.
    void Name(std::string_view name) override { Plain(); Keep(name_, name); }
    void Reference(const Ptr<host::IItemReference>& reference) override { Plain(); reference_ = reference; }
    void Description(std::string_view) override { Plain(); }
    void Help(std::string_view) override { Plain(); }
    const std::string& name() const { return name_; }
    const Ptr<host::IItemReference>& reference() const { return reference_; }

private:
    std::string name_;
    Ptr<host::IItemReference> reference_;
};

class MemberList final : public host::ICollectionMemberList, public Obj {
public:
    void Add(const Ptr<host::ICollectionMember>& member) override {
        Plain();
        members_.push_back(std::static_pointer_cast<Member>(member));
    }
    // A linear search that returns the first member with exactly this name, or null.
    const Member* Find(std::string_view name) const {
        for (const auto& member : members_) {
            if (member->name() == name) return member.get();
        }
        return nullptr;
    }

private:
    std::vector<Ptr<Member>> members_;
};

class CollectionItem final : public Typed<host::IDevCollection> {
public:
    Ptr<host::IDevCollection> Collection() override { return Shared(this); }
    void Label(std::string_view) override { Plain(); }
    void Members(const Ptr<host::ICollectionMemberList>& list) override { Plain(); members_ = list; }
    Ptr<host::ICollectionMemberList> Members() override { return Handed(members_); }
    // Assumes the list set is a MemberList; returns null when none has been set.
    const MemberList* members() const { return static_cast<const MemberList*>(members_.get()); }

private:
    Ptr<host::ICollectionMemberList> members_;
};

class Relation final : public Typed<host::IRefreshRelation> {
public:
    // Both reference lists are kept for the component to read back.
    void LeftItems(const Ptr<host::IReferenceList>& list) override { Plain(); left_ = list; }
    Ptr<host::IReferenceList> LeftItems() override { return Handed(left_); }
    void RightItems(const Ptr<host::IReferenceList>& list) override { Plain(); right_ = list; }
    Ptr<host::IReferenceList> RightItems() override { return Handed(right_); }

private:
    Ptr<host::IReferenceList> left_, right_;
};

// Every field is discarded, including the action list and both class sets.
class BitEnumValue final : public host::IBitEnumValue, public Obj {
public:
    void Value(std::int32_t) override { Plain(); }
    void Description(std::string_view) override { Plain(); }
    void Help(std::string_view) override { Plain(); }
    void Actions(const Ptr<host::IItemRefList>&) override { Plain(); }
    void Classes(const Ptr<host::IVariableClassSet>&) override { Plain(); }
    void StatusClasses(const Ptr<host::IStatusClassSet>&) override { Plain(); }
};

class StatusClassSet final : public host::IStatusClassSet, public Obj {
public:
    void Item(std::int32_t, bool) override { Plain(); }
    void OutputClasses(const Ptr<host::IOutputClassList>& list) override { Plain(); list_ = list; }
    Ptr<host::IOutputClassList> OutputClasses() override { return Handed(list_); }

private:
    Ptr<host::IOutputClassList> list_;
};

class OutputClass final : public host::IOutputClass, public Obj {
public:
    void Kind(std::int32_t) override { Plain(); }
    void Flag(std::int32_t, bool) override { Plain(); }
};

// Always empty: size 0, empty value, and a zero byte at any position.
class MethodString final : public host::IMethodString, public Obj {
public:
    void Size(std::int32_t) override { Plain(); }
    std::int32_t Size() override { Plain(); return 0; }
    void Value(std::string_view) override { Plain(); }
    std::string Value() override { Plain(); return {}; }
    std::uint8_t Item(std::int32_t) override { Plain(); return 0; }
};

// Entries are dropped, so Count is 0 and every look-up returns an empty Variant.
class StandardCollection final : public host::ICollection, public Obj {
public:
    void Add(const Variant&, std::string_view) override { Plain(); }
    std::int32_t Count() override { Plain(); return 0; }
    Variant Item(const Variant&) override { Plain(); return {}; }
};

// ---- what the host hands over -------------------------------------------------

// A method run that is never aborted, whose device answers every command at
// once with success and whose user answers every prompt with the first choice.
class MethodContext final : public host::IMethodContext, public host::IMethodContext2, public Obj {
public:
    bool Aborted() override { Plain(); return false; }
    Ptr<host::IItemRefList> AbortMethods() override { return Handed(abortMethods_); }
    bool AddAbortMethod(std::string_view) override { Plain(); return true; }
    std::int16_t IntValue(std::string_view) override { Plain(); return 0; }
    std::int16_t IntegerValue(std::string_view) override { Plain(); return 0; }
    std::int32_t LongValue(std::string_view) override { Plain(); return 0; }
    double FloatValue(std::string_view) override { Plain(); return 0; }
    bool AssignInt(std::string_view, std::int16_t) override { Plain(); return true; }
    bool AssignLong(std::string_view, std::int32_t) override { Plain(); return true; }
    bool AssignFloat(std::string_view, double) override { Plain(); return true; }
    bool PutIntValue(std::string_view, std::int16_t) override { Plain(); return true; }
    bool AssignVariable(std::string_view, std::string_view) override { Plain(); return true; }
    void SaveValues() override { Plain(); }
    // No frame is built or sent; every send reports 0 straight away.
    std::int32_t SendCommand(std::int32_t) override { Plain(); return 0; }
    std::int32_t SendCommandTrans(std::int32_t, std::int32_t) override { Plain(); return 0; }
    std::int32_t Send(std::int32_t, const Ptr<host::IMethodString>&) override { Plain(); return 0; }
    void DisplayResponseStatus(std::int32_t, std::int32_t) override { Plain(); }
    std::int32_t Acknowledge(std::string_view, std::int16_t) override { Plain(); return 0; }
    std::int32_t GetDeviceVariableValue(std::string_view, std::int16_t, std::string_view) override {
        Plain();
        return 0;
    }
    std::string DictionaryString(std::string_view) override { Plain(); return {}; }
    void SetLocals(const Ptr<host::ICollection>&) override { Plain(); }
    void SetReplyAction(std::int32_t) override { Plain(); }
    void SetReplyAction2(std::int32_t) override { Plain(); }
    void SetMaskedReplyAction(std::int32_t, std::int32_t) override { Plain(); }
    void SetMaskedReplyAction2(std::int32_t, std::int32_t) override { Plain(); }

private:
    // Built directly with make_shared, so not tallied as a creation. It stays the same list for
    // the life of the context.
    Ptr<host::IItemRefList> abortMethods_ = std::make_shared<RefList>();
};

class ErrorList final : public host::IErrorList, public Obj {
public:
    void Add(std::string_view) override { Plain(); }
};

class ItemCollection final : public host::IItemCollection, public Obj {
public:
    void Add(const Ptr<host::IDevItem>& item) override {
        Plain();
        // Files the item in the host's slot for its catalogue index, where the kernel and Shared
        // find it. The cast assumes the item came from this service. An item with an unknown index
        // is dropped, and a second item with the same index replaces the first.
        host_.AddItem(std::static_pointer_cast<NullItem>(item));
    }
    Ptr<host::IDevItem> Item(const Ptr<host::IItemReference>& reference) override {
        // Null when the reference is unknown or no item has been added for it yet.
        return Handed<host::IDevItem>(host_.ItemAt(IndexOf(reference)));
    }
};

class NullModel final : public host::IComponentModel, public Obj {
public:
    Ptr<host::IItemCollection> Items() override { return Handed(items_); }
    Ptr<host::IErrorList> Errors() override { return Handed(errors_); }
    Ptr<host::IObject> GetMethodContext(const Ptr<host::IDevItem>&, std::string_view) override {
        // A fresh context for each call, built directly and counted only as a hand-out.
        return Handed<host::IObject>(std::make_shared<MethodContext>());
    }

private:
    Ptr<host::IItemCollection> items_ = std::make_shared<ItemCollection>();
    Ptr<host::IErrorList> errors_ = std::make_shared<ErrorList>();
};

class NullKernel final : public host::IKernel, public Obj {
public:
    // All four look-ups answer with whatever item holds the reference's slot; its kind is not
    // checked.
    Ptr<host::IObject> GetVariable(const Ptr<host::IItemReference>& reference) override { return Item(reference); }
    Ptr<host::IObject> GetArray(const Ptr<host::IItemReference>& reference) override { return Item(reference); }
    Ptr<host::IObject> GetCollection(const Ptr<host::IItemReference>& reference) override { return Item(reference); }
    Ptr<host::IObject> GetMethod(const Ptr<host::IItemReference>& reference) override { return Item(reference); }
    Ptr<host::IDevItem> GetArrayElement(const Ptr<host::IDevArray>& array, const Variant& index) override {
        // The cast assumes the array is an ArrayItem from this service.
        const auto* elements = array ? static_cast<const ArrayItem&>(*array).elements() : nullptr;
        // A numeric index is converted through double and truncated toward zero. Example: 2.0
        // finds the element with index 2; its reference gives a catalogue index, and the item in
        // that slot is handed out.
        const auto* element = elements && index.isNumeric() ? elements->Find(static_cast<std::int32_t>(index.toDouble()))
                                                            : nullptr;
        // Null when there is no list, no element with that index, or no item added for the
        // element's reference.
        return Handed<host::IDevItem>(element ? host_.ItemAt(IndexOf(element->reference())) : nullptr);
    }
    Ptr<host::IDevItem> GetCollectionMember(const Ptr<host::IDevCollection>& collection,
                                            const Variant& memberName) override {
        const auto* members = collection ? static_cast<const CollectionItem&>(*collection).members() : nullptr;
        // Only a string Variant is looked up, matched exactly against the stored member names.
        const auto* member = members && memberName.is(host::VarType::Str) ? members->Find(memberName.as<std::string>())
                                                                          : nullptr;
        return Handed<host::IDevItem>(member ? host_.ItemAt(IndexOf(member->reference())) : nullptr);
    }

private:
    Ptr<host::IObject> Item(const Ptr<host::IItemReference>& reference) {
        return Handed<host::IObject>(host_.ItemAt(IndexOf(reference)));
    }
};

class Picture final : public host::IPicture, public Obj {
public:
    // The same fixed 32 by 32 picture at 32 bits per pixel, whatever icon bytes were given.
    std::int32_t Width() override { Plain(); return 32; }
    std::int32_t Height() override { Plain(); return 32; }
    std::int32_t BitsPerPixel() override { Plain(); return 32; }
};

// ---- the creation service ----------------------------------------------------

// The null class of each created class's first interface.
template <class I> struct NullClass;
// Make uses the class mapped here; an interface with no specialization fails to compile there,
// because the primary template has no definition.
template <> struct NullClass<host::IItemReference> { using type = Reference; };
template <> struct NullClass<host::IItemRefList> { using type = RefList; };
template <> struct NullClass<host::IDevVariable> { using type = VariableItem; };
template <> struct NullClass<host::IDevCommand> { using type = Command; };
template <> struct NullClass<host::IDevMenu> { using type = Menu; };
template <> struct NullClass<host::IDevMethod> { using type = MethodItem; };
template <> struct NullClass<host::IDevArray> { using type = ArrayItem; };
template <> struct NullClass<host::IDevCollection> { using type = CollectionItem; };
template <> struct NullClass<host::IRefreshRelation> { using type = Relation; };
template <> struct NullClass<host::IVariableType> { using type = VariableType; };
template <> struct NullClass<host::IEnumValue> { using type = EnumValue; };
template <> struct NullClass<host::IBitEnumValue> { using type = BitEnumValue; };
template <> struct NullClass<host::IStatusClassSet> { using type = StatusClassSet; };
// Lists whose entries nobody reads back map to Sink, with Add's parameters repeated in the
// template arguments.
template <> struct NullClass<host::IOutputClassList> { using type = Sink<host::IOutputClassList, const Ptr<host::IOutputClass>&>; };
template <> struct NullClass<host::IOutputClass> { using type = OutputClass; };
template <> struct NullClass<host::IValueList> { using type = Sink<host::IValueList, const Variant&>; };
template <> struct NullClass<host::ITransactionList> { using type = Sink<host::ITransactionList, const Ptr<host::ITransaction>&>; };
template <> struct NullClass<host::ITransaction> { using type = Transaction; };
template <> struct NullClass<host::IDataItemList> { using type = Sink<host::IDataItemList, const Ptr<host::IDataItem>&, std::int32_t, std::int32_t>; };
template <> struct NullClass<host::IDataItem> { using type = DataItem; };
template <> struct NullClass<host::IResponseCodeList> { using type = Sink<host::IResponseCodeList, const Ptr<host::IResponseCode>&>; };
template <> struct NullClass<host::IResponseCode> { using type = ResponseCode; };
template <> struct NullClass<host::IMenuItemList> { using type = Sink<host::IMenuItemList, const Ptr<host::IMenuItem>&, std::int32_t, std::int32_t>; };
template <> struct NullClass<host::IMenuItem> { using type = MenuItem; };
// Element and member lists keep their entries, because the kernel searches them.
template <> struct NullClass<host::IArrayElementList> { using type = ElementList; };
template <> struct NullClass<host::IArrayElement> { using type = ArrayElement; };
template <> struct NullClass<host::ICollectionMemberList> { using type = MemberList; };
template <> struct NullClass<host::ICollectionMember> { using type = Member; };
template <> struct NullClass<host::IReferenceList> { using type = Sink<host::IReferenceList, const Ptr<host::IItemReference>&>; };
template <> struct NullClass<host::IMethodString> { using type = MethodString; };
template <> struct NullClass<host::ICollection> { using type = StandardCollection; };

template <class I>
Ptr<I> Make() {
    NullHost& host = *servedHost;
    // Counts and logs before constructing, so a constructor that throws still leaves its creation
    // tallied.
    ++host.tally()[CallShape::Creation];
    if (auto* log = host.log()) log->created.push_back(host::kClassIdOf<I>);
    // make_shared gives items the shared owner that shared_from_this needs. The new object binds
    // to the same served host, which therefore must be non-null.
    return std::make_shared<typename NullClass<I>::type>();
}

// FNV-1a: one pass over the name, no division after it.
std::size_t Hash(std::string_view name) {
    // The 64-bit FNV-1a offset basis and prime.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    // Folds the high half into the low bits, since the table mask keeps only low bits.
    return static_cast<std::size_t>(hash ^ hash >> 32);
}

}  // namespace

// ---- the catalogue and the host ------------------------------------------------

NullCatalogue::NullCatalogue() {
    // A name's index is its position across the lists in the order added below, and its kind sits
    // at the same position.
    auto add = [this](const auto& list, std::int32_t kind) {
        for (std::string_view name : list) {
            names.push_back(name);
            kinds.push_back(kind);
        }
    };
    add(registration::kVariableNames, host::kKindVariable);
    add(registration::kCommandNames, host::kKindCommand);
    add(registration::kMenuNames, host::kKindMenu);
    add(registration::kMethodNames, host::kKindMethod);
    add(registration::kRelationNames, host::kKindRelation);
    add(registration::kArrayNames, host::kKindArray);
    add(registration::kCollectionNames, host::kKindCollection);

    const auto profile = refhost::DeviceProfile();
    values.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Names the device profile lacks keep a default Variant.
        if (auto it = profile.find(names[i]); it != profile.end()) values[i] = it->second;
    }
    // At least four slots per name, rounded up to a power of two so that a mask can replace a
    // division. Example: 300 names need 1200, so 2048 slots are made. With no names, bit_ceil(0)
    // gives one empty slot, and every look-up returns -1.
    slots_.assign(std::bit_ceil(names.size() * 4), -1);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::size_t slot = Hash(names[i]) & mask;
        while (slots_[slot] >= 0) slot = (slot + 1) & mask;
        // Duplicate names are both stored. Since insertion follows index order, a probe meets the
        // earlier one first, and IndexOf returns it. Example: a name that is both a variable and a
        // menu resolves to the variable, so Untyped asked for a menu gets null.
        slots_[slot] = static_cast<std::int32_t>(i);
    }
}

std::int32_t NullCatalogue::IndexOf(std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    // Ends because at least three quarters of the slots stay empty, and an empty slot returns -1
    // as not found.
    for (std::size_t slot = Hash(name) & mask;; slot = (slot + 1) & mask) {
        const std::int32_t index = slots_[slot];
        if (index < 0 || names[static_cast<std::size_t>(index)] == name) return index;
    }
}

// One empty item slot per catalogue name. Serving makes the kernel, the model and the two lists
// bind to this host, and the previous host is restored when the constructor returns.
NullHost::NullHost(const NullCatalogue& catalogue) : catalogue_(catalogue), items_(catalogue.names.size()) {
    Serving serving(*this);
    kernel_ = std::make_shared<NullKernel>();
    model_ = std::make_shared<NullModel>();
    commandList_ = std::make_shared<RefList>();
    relationList_ = std::make_shared<RefList>();
}

NullHost::~NullHost() = default;

void NullHost::AddItem(const Ptr<NullItem>& item) {
    const auto index = item ? item->index() : -1;
    // Slot indexes come from the catalogue, so they are always below the number of slots.
    if (index >= 0) items_[static_cast<std::size_t>(index)] = item;
}

const Ptr<NullItem>& NullHost::ItemAt(std::int32_t index) const {
    // A static empty pointer, so a reference can be returned for -1.
    static const Ptr<NullItem> nothing;
    return index < 0 ? nothing : items_[static_cast<std::size_t>(index)];
}

Ptr<NullItem> NullHost::Untyped(std::string_view name, std::int32_t kind) const {
    const auto index = catalogue_.IndexOf(name);
    // Both the name and its kind must match. The result may still be null when no item has been
    // added for that name.
    if (index < 0 || catalogue_.kinds[static_cast<std::size_t>(index)] != kind) return nullptr;
    return items_[static_cast<std::size_t>(index)];
}

void NullHost::RunMethod(host::IDDDataModel& model, std::string name) {
    // Null when no method of that name was added. No host is served here, so a run that creates
    // objects needs a Serving live on the thread.
    Ptr<host::IDevItem> obj = Untyped(name, host::kKindMethod);
    bool inAbort = false;
    model.ExecuteMethodBody(kernel_, model_, name, obj, inAbort);
}

// Each cast presumes the item's dynamic type without checking it.
Ptr<host::IDevVariable> NullTypedVariable(const Ptr<NullItem>& item) { return std::static_pointer_cast<VariableItem>(item); }
Ptr<host::IDevCommand> NullTypedCommand(const Ptr<NullItem>& item) { return std::static_pointer_cast<Command>(item); }
Ptr<host::IDevMenu> NullTypedMenu(const Ptr<NullItem>& item) { return std::static_pointer_cast<Menu>(item); }
Ptr<host::IDevMethod> NullTypedMethod(const Ptr<NullItem>& item) { return std::static_pointer_cast<MethodItem>(item); }
Ptr<host::IDevArray> NullTypedArray(const Ptr<NullItem>& item) { return std::static_pointer_cast<ArrayItem>(item); }
Ptr<host::IDevCollection> NullTypedCollection(const Ptr<NullItem>& item) {
    return std::static_pointer_cast<CollectionItem>(item);
}
Ptr<host::IRefreshRelation> NullTypedRelation(const Ptr<NullItem>& item) {
    return std::static_pointer_cast<Relation>(item);
}

// Saves the host served before and restores it on destruction, so nested scopes unwind in order.
NullHost::Serving::Serving(NullHost& host) : previous_(servedHost) { servedHost = &host; }
NullHost::Serving::~Serving() { servedHost = previous_; }

}  // namespace veltra::bench

// The creation service and the picture loader, for a program linked with the null host.
namespace veltra::host {

Ptr<IObject> CreateObject(ClassId id) {
    using Maker = Ptr<IObject> (*)();
    // One maker per entry of host/classes.def, in its order, and each goes through Make.
    static constexpr Maker kMakers[] = {
#define CREATED_CLASS(Class, Interface, ...) [] { return Ptr<IObject>(bench::Make<Interface>()); },
#include "host/classes.def"
    };
    // The id indexes the table directly, so it must be a position within classes.def.
    return kMakers[static_cast<std::size_t>(id)]();
}

// Each interface's New builds through the same Make, so it is tallied and logged exactly as
// CreateObject is.
#define CREATED_CLASS(Class, Interface, ...) \
    template <>                              \
    Ptr<Interface> New<Interface>() {        \
        return bench::Make<Interface>();     \
    }
#include "host/classes.def"

// The icon bytes are ignored.
Ptr<IPicture> LoadIconPicture(std::span<const std::uint8_t>) { return std::make_shared<bench::Picture>(); }

}  // namespace veltra::host
