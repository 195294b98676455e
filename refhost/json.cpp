/*
 * Turns the host's item objects, references and variants into nlohmann::json trees. Each view
 * starts from an empty object and adds one key per attribute through the Put overloads. A Setting
 * is added only when it holds a value. A Slot is added only when set, and becomes null when set to
 * Nothing. Nested objects and lists are reached by casting the interface pointer to this host's
 * concrete class, and a pointer that does not cast gives null. Keys may be added in any order,
 * because nlohmann::json objects keep their keys sorted as text.
 */
#include "refhost/json.hpp"

#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

#include "refhost/host.hpp"
#include "refhost/model.hpp"
#include "refhost/objects.hpp"

namespace veltra::refhost {
namespace {

using nlohmann::json;

// ---- how attributes go into an object ----------------------------------------------

template <class T>
void Put(json& object, const char* key, const Setting<T>& setting) {
    // An unset setting leaves the key absent rather than null. T is assigned as it is, so it must
    // be a type nlohmann::json can convert.
    if (setting) object[key] = *setting;
}

// This non-template overload is chosen over the template for Setting<host::Variant>, so a variant
// setting goes through VariantJson and comes out typed, e.g. {"I4": 7}.
void Put(json& object, const char* key, const Setting<host::Variant>& setting) {
    if (setting) object[key] = VariantJson(*setting);
}

// An object attribute through its view; null where it was set to Nothing.
template <class T, class View>
void Put(json& object, const char* key, const Slot<T>& slot, View view) {
    // There are three outcomes. An unset slot adds nothing, a slot set to Nothing adds null, and
    // any other slot stores the view's result.
    if (slot) object[key] = *slot ? view(*slot) : json(nullptr);
}

// The codes set True, ascending; [] once touched and all False.
json Codes(const Flags& flags) {
    // Starting from an explicit array keeps an all-False map as [] instead of the null a default
    // json would stay. Example: {2: true, 5: false, 7: true} gives [2, 7].
    json codes = json::array();
    for (const auto& [code, on] : flags) {
        if (on) codes.push_back(code);
    }
    return codes;
}

void PutCodes(json& object, const char* key, const Flags& flags) {
    // An empty map means the flags were never touched, so the key is left out. A touched map that
    // is all False still gives [].
    if (!flags.empty()) object[key] = Codes(flags);
}

// Ranges by index: {"0": value}.
void PutRanges(json& object, const char* key, const std::map<std::int32_t, host::Variant>& ranges) {
    // Keys are the indexes as decimal text, so {0: I4 1, 10: R8 2.5} becomes {"0": {"I4": 1},
    // "10": {"R8": 2.5}}.
    if (ranges.empty()) return;
    json byIndex = json::object();
    for (const auto& [index, value] : ranges) byIndex[std::to_string(index)] = VariantJson(value);
    object[key] = byIndex;
}

// The entries of one of this host's lists through a view of each; null for a
// list of another host.
template <class List, class T, class View>
json ListJson(const host::Ptr<T>& list, View view) {
    // dynamic_pointer_cast fails both for a list from another host and for a null pointer. Either
    // case gives null, not an empty array.
    auto own = std::dynamic_pointer_cast<List>(list);
    if (!own) return nullptr;
    json entries = json::array();
    // Entries are viewed in the list's own order.
    for (const auto& entry : own->entries()) entries.push_back(view(entry));
    return entries;
}

// One of this host's objects through its view, null otherwise.
template <class Concrete, class T, class View>
json Viewed(const host::Ptr<T>& object, View view) {
    auto own = std::dynamic_pointer_cast<Concrete>(object);
    // As with lists, a null pointer and an object from another host both give null.
    return own ? view(*own) : json(nullptr);
}

// Each overload picks the concrete list class that matches its interface, and both render every
// entry with ReferenceJson.
json References(const host::Ptr<host::IItemRefList>& list) {
    return ListJson<ItemRefList>(list, ReferenceJson);
}

json References(const host::Ptr<host::IReferenceList>& list) {
    return ListJson<ReferenceList>(list, ReferenceJson);
}

// ---- variables -----------------------------------------------------------------------

json ClassSetJson(const host::Ptr<host::IVariableClassSet>& set) {
    return Viewed<VariableClassSet>(set, [](const VariableClassSet& s) { return Codes(s.state()); });
}

json EnumEntryJson(const host::Ptr<host::IEnumValue>& entry) {
    return Viewed<EnumValue>(entry, [](const EnumValue& e) {
        json j = json::object();
        Put(j, "value", e.state().value);
        Put(j, "description", e.state().description);
        Put(j, "help", e.state().help);
        return j;
    });
}

json OutputClassJson(const host::Ptr<host::IOutputClass>& outputClass) {
    return Viewed<OutputClass>(outputClass, [](const OutputClass& o) {
        json j = json::object();
        Put(j, "kind", o.state().kind);
        // Unlike Codes, every flag is kept with its own boolean under a key such as "flag3", so
        // False flags appear as false.
        for (const auto& [code, on] : o.state().flags) j["flag" + std::to_string(code)] = on;
        return j;
    });
}

json BitEntryJson(const host::Ptr<host::IBitEnumValue>& entry) {
    return Viewed<BitEnumValue>(entry, [](const BitEnumValue& e) {
        const auto& s = e.state();
        json j = json::object();
        Put(j, "value", s.value);
        Put(j, "description", s.description);
        Put(j, "help", s.help);
        // statusClasses is a Slot. Once it is set, a Nothing or foreign status class set gives
        // null, and only this host's set shows its True codes.
        if (s.statusClasses) {
            auto status = std::dynamic_pointer_cast<StatusClassSet>(*s.statusClasses);
            j["statusClasses"] = status ? Codes(status->state().codes) : json(nullptr);
            // The output classes hang off the status class set; listed beside its codes.
            if (status) {
                // outputClasses is written only when the status set is this host's own. Otherwise
                // the key is absent while statusClasses is null.
                Put(j, "outputClasses", status->state().outputClasses,
                    [](const auto& list) { return ListJson<OutputClassList>(list, OutputClassJson); });
            }
        }
        Put(j, "actions", s.actions, [](const auto& list) { return References(list); });
        Put(j, "classes", s.classes, ClassSetJson);
        return j;
    });
}

json ArrayReferenceJson(const host::Ptr<host::IDevArray>& array) {
    auto core = std::dynamic_pointer_cast<TypedItemCore>(array);
    // An array that is not a TypedItemCore gives null. One with no binding passes nullptr to
    // ReferenceJson, which also gives null.
    return core ? ReferenceJson(core->binding().value_or(nullptr)) : json(nullptr);
}

json IndexValueJson(const host::Variant& value) {
    // Numeric values become plain integers, truncated toward zero by the cast: 3.7 gives 3 and
    // -3.7 gives -3. Other values keep their typed form, e.g. {"STR": "a"}.
    return value.isNumeric() ? json(static_cast<std::int64_t>(value.toDouble())) : VariantJson(value);
}

json TypeJson(const VariableType& type) {
    const auto& s = type.state();
    json j = json::object();
    Put(j, "kind", s.kind);
    Put(j, "size", s.size);
    Put(j, "scalingFactor", s.scalingFactor);
    Put(j, "displayFormat", s.displayFormat);
    Put(j, "editFormat", s.editFormat);
    Put(j, "numericOption", s.numericOption);
    PutRanges(j, "min", s.minValues);
    PutRanges(j, "max", s.maxValues);
    Put(j, "maxEnumValue", s.maxEnumValue);
    Put(j, "maxBitMask", s.maxBitMask);
    Put(j, "indexedArray", s.indexedArray, ArrayReferenceJson);
    Put(j, "indexValues", s.indexValues, [](const auto& list) { return ListJson<ValueList>(list, IndexValueJson); });
    // Enum and bit-enum entries are listed as arrays in the map's order. The map keys are not
    // written, and an empty map leaves the key out.
    if (!s.enumValues.empty()) {
        json entries = json::array();
        for (const auto& [key, entry] : s.enumValues) entries.push_back(EnumEntryJson(entry));
        j["enum"] = entries;
    }
    if (!s.bitEnumValues.empty()) {
        json entries = json::array();
        for (const auto& [key, entry] : s.bitEnumValues) entries.push_back(BitEntryJson(entry));
        j["bitEnum"] = entries;
    }
    return j;
}

json VariableJson(const DevVariable& variable) {
    const auto& s = variable.state();
    json j = json::object();
    Put(j, "validity", s.validity);
    Put(j, "label", s.label);
    Put(j, "help", s.help);
    Put(j, "unit", s.unit);
    if (s.classes) PutCodes(j, "classes", s.classes->state());
    if (!s.handling.empty()) {
        json handling = json::object();
        for (const auto& [code, granted] : s.handling) {
            // Code 1 is named "read" and code 0 "write", and any other code keeps its digits. So
            // {0: true, 1: false, 4: true} gives {"4": true, "read": false, "write": true}.
            handling[code == 1 ? "read" : code == 0 ? "write" : std::to_string(code)] = granted;
        }
        j["handling"] = handling;
    }
    auto refs = [](const host::Ptr<host::IItemRefList>& list) { return References(list); };
    Put(j, "preEditActions", s.preEditActions, refs);
    Put(j, "postEditActions", s.postEditActions, refs);
    Put(j, "postReadActions", s.postReadActions, refs);
    // A descriptor nothing was set on is left out, whether the host's or a new one.
    if (s.type) {
        // Nothing gives null. A descriptor of another host is left out, just like an untouched
        // one.
        if (!*s.type) {
            j["type"] = nullptr;
        } else if (auto type = std::dynamic_pointer_cast<VariableType>(*s.type); type && type->state().touched()) {
            j["type"] = TypeJson(*type);
        }
    }
    return j;
}

// ---- commands ----------------------------------------------------------------------------

json DataItemJson(const host::Ptr<host::IDataItem>& item) {
    return Viewed<DataItem>(item, [](const DataItem& d) {
        const auto& s = d.state();
        json j = json::object();
        Put(j, "kind", s.kind);
        Put(j, "ref", s.reference, ReferenceJson);
        Put(j, "value", s.value);
        Put(j, "mask", s.mask);
        Put(j, "info", s.info);
        Put(j, "index", s.index);
        return j;
    });
}

json TransactionJson(const host::Ptr<host::ITransaction>& transaction) {
    return Viewed<Transaction>(transaction, [](const Transaction& t) {
        const auto& s = t.state();
        auto items = [](const host::Ptr<host::IDataItemList>& list) { return ListJson<DataItemList>(list, DataItemJson); };
        json j = json::object();
        Put(j, "number", s.number);
        Put(j, "request", s.request, items);
        Put(j, "reply", s.reply, items);
        return j;
    });
}

json ResponseCodeJson(const host::Ptr<host::IResponseCode>& code) {
    return Viewed<ResponseCode>(code, [](const ResponseCode& r) {
        const auto& s = r.state();
        json j = json::object();
        Put(j, "code", s.code);
        Put(j, "type", s.type);
        Put(j, "description", s.description);
        Put(j, "help", s.help);
        return j;
    });
}

json CommandJson(const DevCommand& command) {
    const auto& s = command.state();
    json j = json::object();
    Put(j, "number", s.number);
    Put(j, "operation", s.operation);
    // The command's list starts as the host's own, empty: shown once it holds transactions.
    if (s.transactions) {
        // A Nothing slot and a foreign list both give null and are kept. Only this host's empty
        // list is dropped, by testing for an empty array.
        json transactions = *s.transactions ? ListJson<TransactionList>(*s.transactions, TransactionJson) : json(nullptr);
        if (!(transactions.is_array() && transactions.empty())) j["transactions"] = transactions;
    }
    Put(j, "responseCodes", s.responseCodes,
        [](const auto& list) { return ListJson<ResponseCodeList>(list, ResponseCodeJson); });
    return j;
}

// ---- menus, methods, arrays, collections, relations -------------------------------------

json MenuJson(const DevMenu& menu) {
    const auto& s = menu.state();
    json j = json::object();
    Put(j, "label", s.label);
    Put(j, "items", s.items, [](const auto& list) {
        return ListJson<MenuItemList>(list, [](const host::Ptr<host::IMenuItem>& item) {
            return Viewed<MenuItem>(item, [](const MenuItem& m) {
                json entry = json::object();
                Put(entry, "ref", m.state().reference, ReferenceJson);
                PutCodes(entry, "qualifiers", m.state().qualifiers);
                return entry;
            });
        });
    });
    return j;
}

json MethodJson(const DevMethod& method) {
    const auto& s = method.state();
    json j = json::object();
    Put(j, "label", s.label);
    Put(j, "help", s.help);
    if (s.classes) PutCodes(j, "classes", s.classes->state());
    Put(j, "validity", s.validity);
    return j;
}

json ArrayJson(const DevArray& array) {
    const auto& s = array.state();
    json j = json::object();
    Put(j, "help", s.help);
    Put(j, "elements", s.elements, [](const auto& list) {
        return ListJson<ArrayElementList>(list, [](const host::Ptr<host::IArrayElement>& element) {
            return Viewed<ArrayElement>(element, [](const ArrayElement& e) {
                json entry = json::object();
                Put(entry, "index", e.state().index);
                Put(entry, "ref", e.state().reference, ReferenceJson);
                Put(entry, "description", e.state().description);
                Put(entry, "help", e.state().help);
                return entry;
            });
        });
    });
    return j;
}

json CollectionJson(const DevCollection& collection) {
    const auto& s = collection.state();
    json j = json::object();
    Put(j, "label", s.label);
    Put(j, "members", s.members, [](const auto& list) {
        return ListJson<CollectionMemberList>(list, [](const host::Ptr<host::ICollectionMember>& member) {
            return Viewed<CollectionMember>(member, [](const CollectionMember& m) {
                json entry = json::object();
                Put(entry, "name", m.state().name);
                Put(entry, "ref", m.state().reference, ReferenceJson);
                Put(entry, "description", m.state().description);
                Put(entry, "help", m.state().help);
                return entry;
            });
        });
    });
    return j;
}

json RelationJson(const RefreshRelation& relation) {
    const auto& s = relation.state();
    auto refs = [](const host::Ptr<host::IReferenceList>& list) { return References(list); };
    json j = json::object();
    Put(j, "left", s.leftItems, refs);
    Put(j, "right", s.rightItems, refs);
    return j;
}

// The item kinds with a view, tried in turn.
template <class Concrete, class View>
bool TryView(const host::Ptr<host::IObject>& item, View view, json& out) {
    auto own = std::dynamic_pointer_cast<Concrete>(item);
    if (own) out = view(*own);
    return own != nullptr;
}

}  // namespace

json ReferenceJson(const host::Ptr<host::IItemReference>& reference) {
    auto own = std::dynamic_pointer_cast<ItemReference>(reference);
    // A reference from another host is still shown, through NameOf and KindOf. Only a null pointer
    // gives null.
    if (!own) return reference ? json{{"name", NameOf(reference)}, {"kind", KindOf(reference)}} : json(nullptr);
    json j = json::object();
    // For this host's references each field appears only when set, so a reference with neither set
    // prints {}.
    Put(j, "name", own->state().name);
    Put(j, "kind", own->state().kind);
    return j;
}

json VariantJson(const host::Variant& value) {
    // Each alternative of the storage maps to a one-key object that names its type. if constexpr
    // picks the branch for each alternative at compile time.
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, host::Variant::EmptyTag>) return {{"EMPTY", nullptr}};
            else if constexpr (std::is_same_v<T, host::Variant::NullTag>) return {{"NULL", nullptr}};
            else if constexpr (std::is_same_v<T, std::int16_t>) return {{"I2", v}};
            else if constexpr (std::is_same_v<T, std::int32_t>) return {{"I4", v}};
            else if constexpr (std::is_same_v<T, std::uint8_t>) return {{"UI1", v}};
            else if constexpr (std::is_same_v<T, float>) return {{"R4", v}};
            else if constexpr (std::is_same_v<T, double>) return {{"R8", v}};
            else if constexpr (std::is_same_v<T, bool>) return {{"BOOL", v}};
            else if constexpr (std::is_same_v<T, std::string>) return {{"STR", v}};
            else return {{"OBJ", v ? json("object") : json(nullptr)}};
        },
        value.storage());
}

json ItemJson(const host::Ptr<host::IObject>& item) {
    json out;
    // The || chain stops at the first kind whose cast succeeds, so this order decides the view.
    if (TryView<DevVariable>(item, VariableJson, out) || TryView<DevCommand>(item, CommandJson, out) ||
        TryView<DevMenu>(item, MenuJson, out) || TryView<DevMethod>(item, MethodJson, out) ||
        TryView<DevArray>(item, ArrayJson, out) || TryView<DevCollection>(item, CollectionJson, out) ||
        TryView<RefreshRelation>(item, RelationJson, out)) {
        return out;
    }
    // An object of none of the seven item kinds is still accepted when it is an item reference.
    // Anything else throws, and so does a null pointer, because every cast of it fails.
    if (auto reference = std::dynamic_pointer_cast<host::IItemReference>(item)) return ReferenceJson(reference);
    throw std::invalid_argument("no JSON view for this object");
}

json ErrorsJson(const ErrorList& errors) { return errors.texts(); }

json RegistrationJson(const Host& registered) {
    json items = json::array();
    // Each registered item is shown through the reference that ReferenceOf gives for it, in the
    // host's item order.
    for (const auto& item : registered.items().items()) items.push_back(ReferenceJson(ReferenceOf(item)));
    return {{"items", items},
            {"commandList", References(registered.CommandList())},
            {"relationList", References(registered.RelationList())}};
}

}  // namespace veltra::refhost
