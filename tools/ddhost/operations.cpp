/*
 * Builds, during compilation, a table of the data model's Compute and validity operations from
 * host/data_model.def. Each row pairs a kind word and an item kind with an instance of the Compute
 * template. Compute finds or creates the item, calls the model member with the host's kernel and
 * component model, traced or not, and returns an Outcome. WriteJson renders that Outcome by
 * merging the caller's members with the run's members. The lookups walk the table in place order.
 * HostClassOf, built from host/classes.def, picks the reference host class used for a fresh item.
 */
#include "operations.hpp"

#include <array>
#include <stdexcept>
#include <typeinfo>

#include "refhost/json.hpp"
#include "refhost/method_run.hpp"
#include "refhost/objects.hpp"

namespace veltra::ddhost {
namespace {

using Model = host::IDDDataModel;

// The registered item of that name and kind, or a fresh one the host never
// registered (a name without a match is no error: the object stays untouched).
template <class Interface, class Fresh>
host::Ptr<Interface> ItemFor(Session& session, const std::string& name, std::int32_t kind) {
    // On a miss, a fresh object of the host class is used, so the operation still runs against
    // something.
    if (auto registered = session.host().Find<Interface>(name, kind)) return registered;
    return std::make_shared<Fresh>();
}

// One Compute operation of the data model on the item named, traced or not.
template <class Interface, class Fresh, std::int32_t Kind, auto Member>
Outcome Compute(Session& session, const std::string& name, Tracing tracing) {
    auto& host = session.host();
    host::Ptr<Interface> obj = ItemFor<Interface, Fresh>(session, name, Kind);
    std::string nameArgument = name;
    Outcome outcome;
    auto operation = [&] {
        using Result = decltype((session.model().*Member)(host.Kernel(), host.ComponentModel(), nameArgument, obj));
        // Only members that return bool fill outcome.result; for the others it stays empty, and
        // WriteJson leaves out "result".
        if constexpr (std::is_same_v<Result, bool>) {
            outcome.result = (session.model().*Member)(host.Kernel(), host.ComponentModel(), nameArgument, obj);
        } else {
            (session.model().*Member)(host.Kernel(), host.ComponentModel(), nameArgument, obj);
        }
    };
    // A traced run is told the kernel, component model and item to trace; both paths run the same
    // lambda.
    outcome.run = tracing == Tracing::On ? host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, operation)
                                         : host.RunUntraced(operation);
    outcome.item = obj;
    return outcome;
}

// The reference host's class of an item interface, as host/classes.def pairs them.
template <class Item>
struct HostClassOf;
#define HOST_CLASS(Class, Interface, ...) \
    template <>                           \
    struct HostClassOf<host::Interface> { \
        using type = refhost::Class;      \
    };
#include "host/classes.def"

// The Compute operations of host/data_model.def, at their places.
constexpr auto kOperations = [] {
    // There are 13 places, each to be filled. at() throws for a place of 13 or more, and a throw
    // during constant evaluation stops compilation.
    std::array<Operation, 13> operations{};
    std::array<bool, operations.size()> placed{};
#define COMPUTE_MEMBER(Member, Item, Kind, Word, Place)                                                    \
    operations.at(Place) = {                                                                               \
        Word, host::Kind, Compute<host::Item, HostClassOf<host::Item>::type, host::Kind, &Model::Member>}; \
    placed.at(Place) = true;
// Validity members take their places exactly as Compute members do.
#define VALIDITY_MEMBER COMPUTE_MEMBER
#include "host/data_model.def"
    for (const bool at : placed) {
        // As with at(), this throw ends compilation, so a place that data_model.def leaves empty
        // never reaches run time.
        if (!at) throw "every place of the Compute operations has its member";
    }
    return operations;
}();

}  // namespace

void Outcome::WriteJson(refhost::JsonWriter& writer, std::span<const refhost::JsonMember> more) const {
    using refhost::JsonMember, refhost::JsonWriter;
    // The caller's members and at most three of the run's, in order of their keys.
    constexpr std::size_t kOwnMembers = 3;
    constexpr std::size_t kMostMembers = 8;
    // The room is 8: at most 5 members from the caller, plus errors, result and error.
    if (more.size() > kMostMembers - kOwnMembers) throw std::logic_error("too many members for an item's JSON");
    std::array<JsonMember, kMostMembers> members{};
    std::size_t count = 0;
    auto add = [&](const JsonMember& member) {
        std::size_t at = count++;
        // An insertion sort by key: with more = {kind, name}, adding "errors" gives errors, kind,
        // name, and adding "result" then gives errors, kind, name, result.
        for (; at > 0 && member.key < members[at - 1].key; --at) members[at] = members[at - 1];
        members[at] = member;
    };
    for (const auto& member : more) add(member);
    // "errors" is always written, as an empty array when the run had none; the lambdas capture
    // nothing and reach the Outcome through the pointer passed, so this Outcome must outlive the
    // writing.
    add({"errors", this, [](JsonWriter& w, const void* self) {
             w.BeginArray();
             for (const auto& text : static_cast<const Outcome*>(self)->run.errors) w.String(text);
             w.EndArray();
         }});
    if (result) {
        add({"result", this, [](JsonWriter& w, const void* self) { w.Bool(*static_cast<const Outcome*>(self)->result); }});
    }
    if (run.error) {
        add({"error", this, [](JsonWriter& w, const void* self) {
                 const host::Error& error = *static_cast<const Outcome*>(self)->run.error;
                 w.BeginObject();
                 w.Key("description");
                 w.String(error.description());
                 w.Key("number");
                 w.Integer(error.number());
                 w.Key("source");
                 w.String(error.source());
                 w.EndObject();
             }});
    }
    const std::span<const JsonMember> merged(members.data(), count);
    // Edit displays, unit and write-as-one relations carry no attributes here.
    const std::type_info& type = item ? typeid(*item) : typeid(void);
    if (item && type != typeid(refhost::DevEditDisplay) && type != typeid(refhost::UnitRelation) &&
        type != typeid(refhost::WriteAsOneRelation)) {
        refhost::WriteItemJson(writer, item, merged);
    } else {
        // Without item attributes, the object holds only the merged members.
        writer.BeginObject(merged);
        writer.EndObject();
    }
}

nlohmann::json Outcome::Json() const {
    std::string text;
    refhost::JsonWriter writer(text);
    // The document is written as text and parsed back, so Json and WriteJson give the same
    // members.
    WriteJson(writer);
    return nlohmann::json::parse(text);
}

std::span<const Operation> Operations() { return kOperations; }

const Operation* FindOperation(std::string_view kindWord) {
    for (const auto& operation : kOperations) {
        if (operation.kindWord == kindWord) return &operation;
    }
    return nullptr;
}

const Operation* AttributesOperation(std::int32_t itemKind) {
    for (const auto& operation : kOperations) {
        // Several rows may share a kind; the lookup relies on place order.
        if (operation.itemKind == itemKind) return &operation;  // the first row of a kind computes its attributes
    }
    return nullptr;
}

std::string KindWords() {
    std::string words;
    for (const auto& operation : kOperations) {
        // The words are comma-separated in place order, such as "a, b, c".
        words += (words.empty() ? "" : ", ") + std::string(operation.kindWord);
    }
    return words;
}

}  // namespace veltra::ddhost
