// The null host: every host interface the component calls, doing the least a
// host can and still answer what the component reads back. Names resolve to a
// precomputed index once, when a reference is initialised; items, values and
// array elements are then found by that index. Nothing is traced or checked.
//
// The host counts its calls by shape (one increment each), so a benchmark can
// price the host's own share of a pass: the count of each shape times what one
// call of that shape costs the null host alone.
//
//   bench::NullHost host;
//   host.Serve([&] { model->InitVariables(host.ComponentModel(), host.CommandList(), host.RelationList()); });
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/comps.hpp"

namespace veltra::bench {

// The shapes of host call whose costs differ.
enum class CallShape : std::uint8_t {
    Creation,        // an object made by the creation service
    Plain,           // a setter or a scalar getter
    ObjectHandedOut, // a getter or look-up that returns an object
    ValueRead,       // a variable's current value
    NameLookup,      // a reference initialised: its name looked up
    Destruction,     // a host object dropped by its last owner
    Count
};

// The arguments of the calls whose cost depends on them, in call order: the
// class of each object created, the name index of each reference initialised
// (-1: a name the host does not know) and of each variable whose value was
// read, the length of each text a setter kept a copy of and of each text a
// getter returned as a string of its own. A host keeps one only while it is
// asked to.
struct CallLog {
    std::vector<host::ClassId> created;
    std::vector<std::int32_t> lookedUp;
    std::vector<std::int32_t> valuesRead;
    std::vector<std::size_t> keptTexts;
    std::vector<std::size_t> returnedTexts;
};

struct CallTally {
    std::array<std::uint64_t, static_cast<std::size_t>(CallShape::Count)> calls{};
    std::uint64_t& operator[](CallShape shape) { return calls[static_cast<std::size_t>(shape)]; }
    std::uint64_t operator[](CallShape shape) const { return calls[static_cast<std::size_t>(shape)]; }
};

class NullItem;

// The names and values every null host answers from, built once.
struct NullCatalogue {
    NullCatalogue();
    // Every registered name, of every kind, in one numbering.
    std::vector<std::string_view> names;
    std::vector<std::int32_t> kinds;
    std::vector<host::Variant> values;  // by name index; EMPTY for all but variables of the profile
    // The index of a registered name, or -1.
    std::int32_t IndexOf(std::string_view name) const;

private:
    std::vector<std::int32_t> slots_;  // open addressing over names, by hash
};

class NullHost {
public:
    explicit NullHost(const NullCatalogue& catalogue);
    ~NullHost();
    NullHost(const NullHost&) = delete;
    NullHost& operator=(const NullHost&) = delete;

    // Runs the component's work against this host. The component hands the
    // creation service no host: for the work's length, and only then, it makes
    // this host's objects.
    template <class Work>
    void Serve(Work&& work) {
        Serving serving(*this);
        work();
    }

    const host::Ptr<host::IKernel>& Kernel() const { return kernel_; }
    const host::Ptr<host::IComponentModel>& ComponentModel() const { return model_; }
    const host::Ptr<host::IItemRefList>& CommandList() const { return commandList_; }
    const host::Ptr<host::IItemRefList>& RelationList() const { return relationList_; }

    // The registered item of that name as its typed object, or Nothing.
    template <class T>
    host::Ptr<T> Find(std::string_view name, std::int32_t kind) const;

    // A method body run the way this host starts one: no abort, every answer at once.
    void RunMethod(host::IDDDataModel& model, std::string name);

    const NullCatalogue& catalogue() const { return catalogue_; }
    CallTally& tally() { return tally_; }
    // Log the calls' arguments into `log` from now on (null: stop).
    void Record(CallLog* log) { log_ = log; }
    CallLog* log() const { return log_; }

    // The host's side of the items the component registers.
    void AddItem(const host::Ptr<NullItem>& item);
    const host::Ptr<NullItem>& ItemAt(std::int32_t index) const;

private:
    // This host the one the creation service serves on this thread, for a scope.
    class Serving {
    public:
        explicit Serving(NullHost& host);
        ~Serving();
        Serving(const Serving&) = delete;
        Serving& operator=(const Serving&) = delete;

    private:
        NullHost* previous_;
    };

    host::Ptr<NullItem> Untyped(std::string_view name, std::int32_t kind) const;

    const NullCatalogue& catalogue_;
    CallTally tally_;
    CallLog* log_ = nullptr;
    std::vector<host::Ptr<NullItem>> items_;  // by name index
    host::Ptr<host::IKernel> kernel_;
    host::Ptr<host::IComponentModel> model_;
    host::Ptr<host::IItemRefList> commandList_;
    host::Ptr<host::IItemRefList> relationList_;
};

// An item as the typed object of its kind (the caller knows the kind).
host::Ptr<host::IDevVariable> NullTypedVariable(const host::Ptr<NullItem>& item);
host::Ptr<host::IDevCommand> NullTypedCommand(const host::Ptr<NullItem>& item);
host::Ptr<host::IDevMenu> NullTypedMenu(const host::Ptr<NullItem>& item);
host::Ptr<host::IDevMethod> NullTypedMethod(const host::Ptr<NullItem>& item);
host::Ptr<host::IDevArray> NullTypedArray(const host::Ptr<NullItem>& item);
host::Ptr<host::IDevCollection> NullTypedCollection(const host::Ptr<NullItem>& item);
host::Ptr<host::IRefreshRelation> NullTypedRelation(const host::Ptr<NullItem>& item);

template <class T>
host::Ptr<T> NullHost::Find(std::string_view name, std::int32_t kind) const {
    const auto item = Untyped(name, kind);
    if (!item) return nullptr;
    if constexpr (std::is_same_v<T, host::IDevVariable>) return NullTypedVariable(item);
    if constexpr (std::is_same_v<T, host::IDevCommand>) return NullTypedCommand(item);
    if constexpr (std::is_same_v<T, host::IDevMenu>) return NullTypedMenu(item);
    if constexpr (std::is_same_v<T, host::IDevMethod>) return NullTypedMethod(item);
    if constexpr (std::is_same_v<T, host::IDevArray>) return NullTypedArray(item);
    if constexpr (std::is_same_v<T, host::IDevCollection>) return NullTypedCollection(item);
    if constexpr (std::is_same_v<T, host::IRefreshRelation>) return NullTypedRelation(item);
}

}  // namespace veltra::bench
