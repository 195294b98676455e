/*
 * Streams the JSON views of the host's items, references and variants into a JsonWriter, key by
 * key, instead of building trees. The writer checks that each object's keys arrive in ascending
 * order. So every view calls its Put helpers in that order, and maps whose keys are made at run
 * time go through Members, which sorts them first. Item views open their object with the caller's
 * merged members and then add the item's own keys. The functions that return nlohmann::json write
 * into a string and parse it back, so both outputs share one code path.
 */
#include "refhost/json_view.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "refhost/host.hpp"
#include "refhost/model.hpp"
#include "refhost/objects.hpp"

namespace veltra::refhost {

namespace {

// ---- how attributes go into an object ----------------------------------------------
// Each view writes its keys in ascending order; the writer checks that they are.

void Write(JsonWriter& w, bool value) { w.Bool(value); }
void Write(JsonWriter& w, const std::string& text) { w.String(text); }
// bool has its own non-template overload. The constrained template would also accept bool, but an
// exact non-template match is preferred, so true is written as true and not as 1.
template <class T>
    requires std::is_integral_v<T>
void Write(JsonWriter& w, T value) {
    w.Integer(value);
}
// Declared ahead so that the variant Write overload and PutRanges can call it before its
// definition further down.
void WriteVariant(JsonWriter& w, const host::Variant& value);
void Write(JsonWriter& w, const host::Variant& value) { WriteVariant(w, value); }

template <class T>
void Put(JsonWriter& w, std::string_view key, const Setting<T>& setting) {
    // Nothing at all is written for an unset setting, not even the key.
    if (!setting) return;
    w.Key(key);
    Write(w, *setting);
}

// An object attribute through its view; null where it was set to Nothing.
template <class T, class View>
void Put(JsonWriter& w, std::string_view key, const Slot<T>& slot, View view) {
    if (!slot) return;
    w.Key(key);
    // The key goes out before the view is called, so the view must write exactly one value: an
    // object, an array or null.
    if (*slot) {
        view(w, *slot);
    } else {
        w.Null();
    }
}

// The codes set True, ascending; [] once touched and all False.
void Codes(JsonWriter& w, const Flags& flags) {
    // An all-False map still opens and closes an array, giving [].
    w.BeginArray();
    for (const auto& [code, on] : flags) {
        if (on) w.Integer(code);
    }
    w.EndArray();
}

void PutCodes(JsonWriter& w, std::string_view key, const Flags& flags) {
    if (flags.empty()) return;
    w.Key(key);
    Codes(w, flags);
}

// A member's key made from a code: a word, or a prefix and the code's digits.
// Kept inline; the words and prefixes are literals, so their fit is checked
// when the views are compiled.
class CodeKey {
public:
    // A word of at most 5 characters plus at most 11 characters for an int32, such as
    // "-2147483648", fills at most the 16-character buffer. So to_chars always has room.
    static constexpr std::size_t kLongestWord = 5;  // "write"; an int32's digits are at most 11

    // The default key has size 0 and views as empty. It exists so the fixed array in Members can
    // be built before real keys are assigned.
    CodeKey() = default;
    template <std::size_t N>
    CodeKey(const char (&prefix)[N], std::int32_t code) : size_(N - 1) {
        // N counts the literal's terminating zero, hence N - 1. A longer prefix fails to compile
        // instead of running past the buffer.
        static_assert(N - 1 <= kLongestWord);
        std::copy_n(prefix, N - 1, text_.begin());
        size_ = static_cast<std::size_t>(std::to_chars(text_.data() + size_, text_.data() + text_.size(), code).ptr -
                                         text_.data());
    }
    template <std::size_t N>
    explicit CodeKey(const char (&word)[N]) : size_(N - 1) {
        static_assert(N - 1 <= kLongestWord);
        std::copy_n(word, N - 1, text_.begin());
    }

    // The view points into this key's own buffer, so it is valid only while the key lives.
    std::string_view view() const { return {text_.data(), size_}; }

private:
    std::array<char, 16> text_;  // a word and an int32's digits at the longest
    std::size_t size_ = 0;
};

// The entries of a map as members under keys made from theirs, in the order of
// those keys as texts (10 before 9).
template <class Map, class KeyOf, class WriteValue>
void Members(JsonWriter& w, const Map& map, KeyOf keyOf, WriteValue writeValue) {
    using Member = std::pair<CodeKey, typename Map::const_iterator>;
    // Up to 16 pairs are sorted in the stack array. A larger map puts them in the vector instead.
    std::array<Member, 16> few;  // maps hold a few entries: no heap for them
    std::vector<Member> many;
    std::span<Member> members(few.data(), map.size());
    if (map.size() > few.size()) {
        many.resize(map.size());
        members = many;
    }
    auto member = members.begin();
    // Each pair keeps the map iterator, so values are not copied and are later written straight
    // from the map.
    for (auto entry = map.begin(); entry != map.end(); ++entry) *member++ = {keyOf((*entry).first), entry};
    // Sorting compares the texts, so codes 9 and 10 give "10" then "9". Handling codes 0, 1 and 2
    // give "2", "read", "write".
    std::sort(members.begin(), members.end(),
              [](const Member& a, const Member& b) { return a.first.view() < b.first.view(); });
    for (const auto& [key, entry] : members) {
        w.Key(key.view());
        writeValue((*entry).second);
    }
}

// Ranges by index: {"0": value}.
void PutRanges(JsonWriter& w, std::string_view key, const std::map<std::int32_t, host::Variant>& ranges) {
    if (ranges.empty()) return;
    w.Key(key);
    w.BeginObject();
    // An empty prefix turns each index into its digits alone. For example, -1 and 0 give "-1"
    // before "0", because "-" sorts before digits.
    Members(w, ranges, [](std::int32_t index) { return CodeKey("", index); },
            [&](const host::Variant& value) { WriteVariant(w, value); });
    w.EndObject();
}

// The entries of one of this host's lists through a view of each; null for a
// list of another host.
template <class List, class T, class View>
void WriteList(JsonWriter& w, const host::Ptr<T>& list, View view) {
    // When OwnOf gives nothing, a single null stands for the whole list.
    auto own = OwnOf<List>(list.get());
    if (!own) return w.Null();
    w.BeginArray();
    for (const auto& entry : own->entries()) view(w, entry);
    w.EndArray();
}

// One of this host's objects through its view, null otherwise.
template <class Concrete, class T, class View>
void WriteViewed(JsonWriter& w, const host::Ptr<T>& object, View view) {
    auto own = OwnOf<Concrete>(object.get());
    if (!own) return w.Null();
    view(w, *own);
}

void WriteReference(JsonWriter& w, const host::Ptr<host::IItemReference>& reference) {
    auto own = OwnOf<ItemReference>(reference.get());
    // Only a null pointer gives null. A reference from another host is still written, with its
    // kind and name taken from KindOf and NameOf.
    if (!own && !reference) return w.Null();
    w.BeginObject();
    if (own) {
        // "kind" is written before "name" to keep the keys ascending. For this host's references
        // each one appears only when set.
        Put(w, "kind", own->state().kind);
        Put(w, "name", own->state().name);
    } else {
        w.Key("kind");
        w.Integer(KindOf(reference));
        w.Key("name");
        w.String(NameOf(reference));
    }
    w.EndObject();
}

void WriteVariant(JsonWriter& w, const host::Variant& value) {
    // The object wraps exactly one member whose key names the stored type, e.g. {"I2": 15} or
    // {"EMPTY": null}.
    w.BeginObject();
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Each branch uses the comma operator to write the key and then the value in one
            // statement.
            if constexpr (std::is_same_v<T, host::Variant::EmptyTag>) w.Key("EMPTY"), w.Null();
            else if constexpr (std::is_same_v<T, host::Variant::NullTag>) w.Key("NULL"), w.Null();
            else if constexpr (std::is_same_v<T, std::int16_t>) w.Key("I2"), w.Integer(v);
            else if constexpr (std::is_same_v<T, std::int32_t>) w.Key("I4"), w.Integer(v);
            else if constexpr (std::is_same_v<T, std::uint8_t>) w.Key("UI1"), w.Integer(v);
            else if constexpr (std::is_same_v<T, float>) w.Key("R4"), w.Number(v);
            else if constexpr (std::is_same_v<T, double>) w.Key("R8"), w.Number(v);
            else if constexpr (std::is_same_v<T, bool>) w.Key("BOOL"), w.Bool(v);
            else if constexpr (std::is_same_v<T, std::string>) w.Key("STR"), w.String(v);
            else {
                // An object pointer shows only whether it is null; the object it points to is
                // never written.
                w.Key("OBJ");
                if (v) w.String("object");
                else w.Null();
            }
        },
        value.storage());
    w.EndObject();
}

template <class T>
void WriteReferences(JsonWriter& w, const host::Ptr<T>& list) {
    // The interface type picks the concrete list class at compile time. An item-ref list is
    // matched against ItemRefList, and every other list against ReferenceList.
    if constexpr (std::is_same_v<T, host::IItemRefList>) {
        WriteList<ItemRefList>(w, list, WriteReference);
    } else {
        WriteList<ReferenceList>(w, list, WriteReference);
    }
}

// A generic lambda, so one view serves slots of both reference-list interfaces.
const auto kReferences = [](JsonWriter& w, const auto& list) { WriteReferences(w, list); };

// ---- variables -----------------------------------------------------------------------

void WriteClassSet(JsonWriter& w, const host::Ptr<host::IVariableClassSet>& set) {
    WriteViewed<VariableClassSet>(w, set, [](JsonWriter& v, const VariableClassSet& s) { Codes(v, s.state()); });
}

void WriteEnumEntry(JsonWriter& w, const host::Ptr<host::IEnumValue>& entry) {
    WriteViewed<EnumValue>(w, entry, [](JsonWriter& v, const EnumValue& e) {
        v.BeginObject();
        Put(v, "description", e.state().description);
        Put(v, "help", e.state().help);
        Put(v, "value", e.state().value);
        v.EndObject();
    });
}

void WriteOutputClass(JsonWriter& w, const host::Ptr<host::IOutputClass>& outputClass) {
    WriteViewed<OutputClass>(w, outputClass, [](JsonWriter& v, const OutputClass& o) {
        v.BeginObject();
        // Every flag is kept, True or False, under keys such as "flag3". These all sort before
        // "kind", so they are written first.
        Members(v, o.state().flags, [](std::int32_t code) { return CodeKey("flag", code); },
                [&](bool on) { v.Bool(on); });
        Put(v, "kind", o.state().kind);
        v.EndObject();
    });
}

void WriteBitEntry(JsonWriter& w, const host::Ptr<host::IBitEnumValue>& entry) {
    WriteViewed<BitEnumValue>(w, entry, [](JsonWriter& v, const BitEnumValue& e) {
        const auto& s = e.state();
        v.BeginObject();
        // The keys come in ascending order: actions, classes, description, help, then
        // outputClasses before statusClasses because "o" sorts before "s", then value.
        Put(v, "actions", s.actions, kReferences);
        Put(v, "classes", s.classes, WriteClassSet);
        Put(v, "description", s.description);
        Put(v, "help", s.help);
        if (s.statusClasses) {
            // The status set is looked up once and used for both keys, because outputClasses must
            // come out before statusClasses.
            auto status = OwnOf<StatusClassSet>(s.statusClasses->get());
            // The output classes hang off the status class set; listed beside its codes.
            if (status) {
                Put(v, "outputClasses", status->state().outputClasses, [](JsonWriter& l, const auto& list) {
                    WriteList<OutputClassList>(l, list, WriteOutputClass);
                });
            }
            // Once the slot is set, statusClasses is always written. It holds the True codes for
            // this host's set, or null for Nothing or a foreign set, in which case outputClasses
            // above was left out.
            v.Key("statusClasses");
            if (status) {
                Codes(v, status->state().codes);
            } else {
                v.Null();
            }
        }
        Put(v, "value", s.value);
        v.EndObject();
    });
}

void WriteArrayReference(JsonWriter& w, const host::Ptr<host::IDevArray>& array) {
    auto core = std::dynamic_pointer_cast<TypedItemCore>(array);
    if (!core) return w.Null();
    WriteReference(w, core->binding().value_or(nullptr));
}

void WriteIndexValue(JsonWriter& w, const host::Variant& value) {
    // Numbers are truncated toward zero into plain integers: 3.7 gives 3 and -3.7 gives -3. Other
    // values keep their typed form.
    if (value.isNumeric()) return w.Integer(static_cast<std::int64_t>(value.toDouble()));
    WriteVariant(w, value);
}

template <class Map, class View>
void PutEntries(JsonWriter& w, std::string_view key, const Map& entries, View view) {
    // The map keys only set the order, and entries are written as an array of values. An empty map
    // leaves the key out.
    if (entries.empty()) return;
    w.Key(key);
    w.BeginArray();
    for (const auto& [order, entry] : entries) view(w, entry);
    w.EndArray();
}

void WriteType(JsonWriter& w, const VariableType& type) {
    const auto& s = type.state();
    w.BeginObject();
    // Text order puts upper case before lower case, so "indexValues" precedes "indexedArray". A
    // prefix sorts first, so "max" precedes "maxBitMask" and "maxEnumValue", and all of them
    // precede "min".
    PutEntries(w, "bitEnum", s.bitEnumValues, WriteBitEntry);
    Put(w, "displayFormat", s.displayFormat);
    Put(w, "editFormat", s.editFormat);
    PutEntries(w, "enum", s.enumValues, WriteEnumEntry);
    Put(w, "indexValues", s.indexValues,
        [](JsonWriter& v, const auto& list) { WriteList<ValueList>(v, list, WriteIndexValue); });
    Put(w, "indexedArray", s.indexedArray, WriteArrayReference);
    Put(w, "kind", s.kind);
    PutRanges(w, "max", s.maxValues);
    Put(w, "maxBitMask", s.maxBitMask);
    Put(w, "maxEnumValue", s.maxEnumValue);
    PutRanges(w, "min", s.minValues);
    Put(w, "numericOption", s.numericOption);
    Put(w, "scalingFactor", s.scalingFactor);
    Put(w, "size", s.size);
    w.EndObject();
}

void WriteVariable(JsonWriter& w, const DevVariable& variable, std::span<const JsonMember> merged) {
    const auto& s = variable.state();
    // The caller's merged members are handed to the writer as the object opens, before any of the
    // variable's own keys.
    w.BeginObject(merged);
    if (s.classes) PutCodes(w, "classes", s.classes->state());
    if (!s.handling.empty()) {
        w.Key("handling");
        w.BeginObject();
        // Code 1 is "read", 0 is "write", and other codes keep their digits. After sorting, codes
        // 0, 1 and 4 come out as "4", "read", "write".
        Members(w, s.handling,
                [](std::int32_t code) { return code == 1 ? CodeKey("read") : code == 0 ? CodeKey("write") : CodeKey("", code); },
                [&](bool granted) { w.Bool(granted); });
        w.EndObject();
    }
    Put(w, "help", s.help);
    Put(w, "label", s.label);
    // "postEditActions" precedes "postReadActions" because 'E' sorts before 'R'. That precedes
    // "preEditActions" because 'o' sorts before 'r'.
    Put(w, "postEditActions", s.postEditActions, kReferences);
    Put(w, "postReadActions", s.postReadActions, kReferences);
    Put(w, "preEditActions", s.preEditActions, kReferences);
    // A descriptor nothing was set on is left out, whether the host's or a new one.
    if (s.type) {
        // Nothing gives null. A descriptor of another host is left out, just like an untouched
        // one.
        if (!*s.type) {
            w.Key("type");
            w.Null();
        } else if (auto type = OwnOf<VariableType>(s.type->get()); type && type->state().touched()) {
            w.Key("type");
            WriteType(w, *type);
        }
    }
    Put(w, "unit", s.unit);
    Put(w, "validity", s.validity);
    w.EndObject();
}

// ---- commands ----------------------------------------------------------------------------

void WriteDataItem(JsonWriter& w, const host::Ptr<host::IDataItem>& item) {
    WriteViewed<DataItem>(w, item, [](JsonWriter& v, const DataItem& d) {
        const auto& s = d.state();
        v.BeginObject();
        Put(v, "index", s.index);
        Put(v, "info", s.info);
        Put(v, "kind", s.kind);
        Put(v, "mask", s.mask);
        Put(v, "ref", s.reference, WriteReference);
        Put(v, "value", s.value);
        v.EndObject();
    });
}

void WriteTransaction(JsonWriter& w, const host::Ptr<host::ITransaction>& transaction) {
    WriteViewed<Transaction>(w, transaction, [](JsonWriter& v, const Transaction& t) {
        const auto& s = t.state();
        auto items = [](JsonWriter& l, const host::Ptr<host::IDataItemList>& list) {
            WriteList<DataItemList>(l, list, WriteDataItem);
        };
        v.BeginObject();
        Put(v, "number", s.number);
        Put(v, "reply", s.reply, items);
        Put(v, "request", s.request, items);
        v.EndObject();
    });
}

void WriteResponseCode(JsonWriter& w, const host::Ptr<host::IResponseCode>& code) {
    WriteViewed<ResponseCode>(w, code, [](JsonWriter& v, const ResponseCode& r) {
        const auto& s = r.state();
        v.BeginObject();
        Put(v, "code", s.code);
        Put(v, "description", s.description);
        Put(v, "help", s.help);
        Put(v, "type", s.type);
        v.EndObject();
    });
}

void WriteCommand(JsonWriter& w, const DevCommand& command, std::span<const JsonMember> merged) {
    const auto& s = command.state();
    w.BeginObject(merged);
    // The keys run number, operation, responseCodes, transactions, which is already ascending.
    Put(w, "number", s.number);
    Put(w, "operation", s.operation);
    Put(w, "responseCodes", s.responseCodes,
        [](JsonWriter& v, const auto& list) { WriteList<ResponseCodeList>(v, list, WriteResponseCode); });
    // The command's list starts as the host's own, empty: shown once it holds transactions.
    if (s.transactions) {
        auto own = OwnOf<TransactionList>(s.transactions->get());
        // Only this host's empty list is skipped. When OwnOf gives nothing, for a Nothing slot or
        // a foreign list, the key is kept and WriteList writes null.
        if (!own || !own->entries().empty()) {
            w.Key("transactions");
            WriteList<TransactionList>(w, *s.transactions, WriteTransaction);
        }
    }
    w.EndObject();
}

// ---- menus, methods, arrays, collections, relations -------------------------------------

void WriteMenu(JsonWriter& w, const DevMenu& menu, std::span<const JsonMember> merged) {
    const auto& s = menu.state();
    w.BeginObject(merged);
    // "items" sorts before "label", so the list goes first. Each menu item writes "qualifiers"
    // before "ref".
    Put(w, "items", s.items, [](JsonWriter& v, const auto& list) {
        WriteList<MenuItemList>(v, list, [](JsonWriter& l, const host::Ptr<host::IMenuItem>& item) {
            WriteViewed<MenuItem>(l, item, [](JsonWriter& e, const MenuItem& m) {
                e.BeginObject();
                PutCodes(e, "qualifiers", m.state().qualifiers);
                Put(e, "ref", m.state().reference, WriteReference);
                e.EndObject();
            });
        });
    });
    Put(w, "label", s.label);
    w.EndObject();
}

void WriteMethod(JsonWriter& w, const DevMethod& method, std::span<const JsonMember> merged) {
    const auto& s = method.state();
    w.BeginObject(merged);
    if (s.classes) PutCodes(w, "classes", s.classes->state());
    Put(w, "help", s.help);
    Put(w, "label", s.label);
    Put(w, "validity", s.validity);
    w.EndObject();
}

void WriteArray(JsonWriter& w, const DevArray& array, std::span<const JsonMember> merged) {
    const auto& s = array.state();
    w.BeginObject(merged);
    // "elements" sorts before "help". Each element's fields run description, help, index, ref.
    Put(w, "elements", s.elements, [](JsonWriter& v, const auto& list) {
        WriteList<ArrayElementList>(v, list, [](JsonWriter& l, const host::Ptr<host::IArrayElement>& element) {
            WriteViewed<ArrayElement>(l, element, [](JsonWriter& e, const ArrayElement& a) {
                e.BeginObject();
                Put(e, "description", a.state().description);
                Put(e, "help", a.state().help);
                Put(e, "index", a.state().index);
                Put(e, "ref", a.state().reference, WriteReference);
                e.EndObject();
            });
        });
    });
    Put(w, "help", s.help);
    w.EndObject();
}

void WriteCollection(JsonWriter& w, const DevCollection& collection, std::span<const JsonMember> merged) {
    const auto& s = collection.state();
    w.BeginObject(merged);
    Put(w, "label", s.label);
    // "label" sorts before "members". Each member's fields run description, help, name, ref.
    Put(w, "members", s.members, [](JsonWriter& v, const auto& list) {
        WriteList<CollectionMemberList>(v, list, [](JsonWriter& l, const host::Ptr<host::ICollectionMember>& member) {
            WriteViewed<CollectionMember>(l, member, [](JsonWriter& e, const CollectionMember& m) {
                e.BeginObject();
                Put(e, "description", m.state().description);
                Put(e, "help", m.state().help);
                Put(e, "name", m.state().name);
                Put(e, "ref", m.state().reference, WriteReference);
                e.EndObject();
            });
        });
    });
    w.EndObject();
}

void WriteRelation(JsonWriter& w, const RefreshRelation& relation, std::span<const JsonMember> merged) {
    const auto& s = relation.state();
    w.BeginObject(merged);
    Put(w, "left", s.leftItems, kReferences);
    Put(w, "right", s.rightItems, kReferences);
    w.EndObject();
}

// The item kinds with a view, tried in turn.
template <class Concrete, class View>
bool TryView(JsonWriter& w, const host::Ptr<host::IObject>& item, std::span<const JsonMember> merged, View view) {
    auto own = OwnOf<Concrete>(item.get());
    // The merged members reach only the view that matches.
    if (own) view(w, *own, merged);
    return own != nullptr;
}

template <class Write>
nlohmann::json Parsed(Write write) {
    std::string text;
    // The writer appends into text, and parsing it back yields the nlohmann::json value the
    // streamed view describes.
    JsonWriter writer(text);
    write(writer);
    return nlohmann::json::parse(text);
}

}  // namespace

void WriteItemJson(JsonWriter& w, const host::Ptr<host::IObject>& item, std::span<const JsonMember> merged) {
    // The first kind that matches wins. If none does, the object may still be a bare item
    // reference.
    if (TryView<DevVariable>(w, item, merged, WriteVariable) || TryView<DevCommand>(w, item, merged, WriteCommand) ||
        TryView<DevMenu>(w, item, merged, WriteMenu) || TryView<DevMethod>(w, item, merged, WriteMethod) ||
        TryView<DevArray>(w, item, merged, WriteArray) || TryView<DevCollection>(w, item, merged, WriteCollection) ||
        TryView<RefreshRelation>(w, item, merged, WriteRelation)) {
        return;
    }
    // WriteReference takes no merged members, so a reference is accepted only when there are none.
    // With merged members it throws like any other unknown object.
    if (auto reference = std::dynamic_pointer_cast<host::IItemReference>(item); reference && merged.empty()) {
        return WriteReference(w, reference);
    }
    throw std::invalid_argument("no JSON view for this object");
}

nlohmann::json ReferenceJson(const host::Ptr<host::IItemReference>& reference) {
    return Parsed([&](JsonWriter& w) { WriteReference(w, reference); });
}

nlohmann::json VariantJson(const host::Variant& value) {
    return Parsed([&](JsonWriter& w) { WriteVariant(w, value); });
}

nlohmann::json ItemJson(const host::Ptr<host::IObject>& item) {
    return Parsed([&](JsonWriter& w) { WriteItemJson(w, item); });
}

nlohmann::json ErrorsJson(const ErrorList& errors) { return errors.texts(); }

nlohmann::json RegistrationJson(const Host& registered) {
    return Parsed([&](JsonWriter& w) {
        // The keys come in ascending order: commandList, items, relationList.
        w.BeginObject();
        w.Key("commandList");
        WriteReferences(w, registered.CommandList());
        w.Key("items");
        w.BeginArray();
        // Each registered item is written through the reference that ReferenceOf gives for it, in
        // the host's item order.
        for (const auto& item : registered.items().items()) WriteReference(w, ReferenceOf(item));
        w.EndArray();
        w.Key("relationList");
        WriteReferences(w, registered.RelationList());
        w.EndObject();
    });
}

}  // namespace veltra::refhost
