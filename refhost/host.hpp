// One reference host: the kernel and component model the component is given,
// the command and relation lists of registration, the variables' current values
// and the trace recorder.
//
// Every variable the host's item collection registers reads its value from this
// host (DevVariable::Value). Calls the component makes are recorded only while
// RunTraced runs them; what runs outside it, or inside Untraced or RunUntraced,
// is not.
//
//   refhost::Host host;
//   auto model = veltra::CreateDDDataModel();
//   host.Register(*model);                                   // untraced
//   auto obj = host.Find<host::IDevVariable>("CURROUTPSPAN", host::kKindVariable);
//   host.SetValue("CURROUTPASSIGN", host::Variant::I2(0));
//   std::string name = "CURROUTPSPAN";
//   auto run = host.RunTraced({host.Kernel(), host.ComponentModel(), obj},
//                             [&] { model->ComputeVarAttrs(host.Kernel(), host.ComponentModel(), name, obj); });
//   run.Text();  // the trace, ending in "! Error(...)" if the operation failed
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "refhost/model.hpp"
#include "refhost/recorder.hpp"

namespace veltra::refhost {

// What one traced operation left.
struct TracedRun {
    std::vector<std::string> lines;   // the trace, the error line last when it failed
    std::optional<host::Error> error;  // the failure that ended it
    std::vector<std::string> errors;   // texts the operation added to the error list

    std::string Text() const;  // the lines, each ended by a line feed
};

// An operation borrowed for the length of the call it is handed to: neither
// copied nor kept, so running one allocates nothing.
class OperationRef {
public:
    template <class F>
        requires std::invocable<F&> && (!std::same_as<std::remove_cvref_t<F>, OperationRef>)
    OperationRef(F&& operation) noexcept
        : context_(const_cast<void*>(static_cast<const void*>(std::addressof(operation)))),
          call_([](void* context) { (*static_cast<std::remove_reference_t<F>*>(context))(); }) {}

    void operator()() const { call_(context_); }

private:
    void* context_;
    void (*call_)(void*);
};

class Host {
public:
    // A fresh component model; every variable holds its value of the device profile.
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // What the component is given.
    const host::Ptr<host::IKernel>& Kernel() const { return kernelInterface_; }
    const host::Ptr<host::IComponentModel>& ComponentModel() const { return modelInterface_; }
    const host::Ptr<host::IItemRefList>& CommandList() const { return commandListInterface_; }
    const host::Ptr<host::IItemRefList>& RelationList() const { return relationListInterface_; }

    // The same, as the host sees them.
    refhost::Kernel& kernel() { return *kernel_; }
    refhost::ComponentModel& componentModel() { return *model_; }
    ItemCollection& items() { return *items_; }
    const ItemCollection& items() const { return *items_; }
    ErrorList& errors() { return *errors_; }
    const ErrorList& errors() const { return *errors_; }
    const ItemRefList& commandList() const { return *commandList_; }
    const ItemRefList& relationList() const { return *relationList_; }

    // The registered item of that name and kind, as the typed object T, or Nothing.
    template <class T>
    host::Ptr<T> Find(std::string_view name, std::int32_t kind) const {
        auto item = items_->Find(name, kind);
        auto generic = OwnOf<DevItem>(item);
        return generic ? generic->As<T>() : nullptr;
    }

    // The variable's attributes computed now by this data model, untraced, for
    // the host's own decisions (what a write may carry, what to read); Nothing
    // for a name not registered as a variable.
    host::Ptr<DevVariable> ComputedVariable(host::IDDDataModel& dataModel, std::string_view name);

    // Current values, by variable name; EMPTY for a variable without one.
    // While a method runs, its value set comes first.
    host::Variant Value(std::string_view name) const;
    // The stored value, whatever a run holds.
    host::Variant StoredValue(std::string_view name) const;
    using ValueSet = std::map<std::string, host::Variant, std::less<>>;
    // A run's value set over the store, or none.
    void SetRunValues(const ValueSet* values) { runValues_ = values; }
    void SetValue(std::string name, host::Variant value);
    // Back to the device profile.
    void ResetValues();

    Recorder& Trace() { return recorder_; }

    // Runs the eight registration operations of a data model, untraced, against
    // this host's model and lists. From then on the host computes an array or
    // collection with that data model when it is asked for an element or member
    // of one that was never computed; the data model must outlive the host's use.
    void Register(host::IDDDataModel& dataModel);

    // Registers one item by hand, untraced, the way the Init operations do, and
    // returns its typed object (DevVariable, DevArray, ...).
    template <class Typed>
    host::Ptr<Typed> AddItem(const std::string& name, std::int32_t kind) {
        auto item = std::make_shared<Typed>();
        BindAndAdd(*item, name, kind);
        return item;
    }

    // Runs one operation traced: its calls go to this host's recorder for its
    // length, numbering starts with the arguments, and a host::Error that ends it
    // is caught and closes the trace with its error line.
    TracedRun RunTraced(std::initializer_list<host::Ptr<host::IObject>> arguments,
                        OperationRef operation);
    // The same for a caller that shows no trace: nothing is recorded, numbered
    // or failed by a test hook, and the run's lines stay empty; its failure and
    // the errors it listed are kept as by RunTraced.
    TracedRun RunUntraced(OperationRef operation);

    // The host's own work with a data model (what a write may carry, what to
    // read, a description it keeps), never an operation it shows: nothing is
    // recorded, numbered or failed by a test hook, even inside a traced run. The
    // work's result and exceptions pass through.
    template <class Work>
        requires std::invocable<Work&>
    decltype(auto) Untraced(Work&& work) {
        Recorder::Current untraced(nullptr);
        return work();
    }

private:
    void ComputeOnDemand(host::IDDDataModel& dataModel, const host::Ptr<host::IObject>& item);
    void BindAndAdd(host::ITypedItem& item, const std::string& name, std::int32_t kind);

    host::Ptr<ItemCollection> items_;
    host::Ptr<ErrorList> errors_;
    host::Ptr<refhost::ComponentModel> model_;
    host::Ptr<refhost::Kernel> kernel_;
    host::Ptr<ItemRefList> commandList_;
    host::Ptr<ItemRefList> relationList_;
    host::Ptr<host::IComponentModel> modelInterface_;
    host::Ptr<host::IKernel> kernelInterface_;
    host::Ptr<host::IItemRefList> commandListInterface_;
    host::Ptr<host::IItemRefList> relationListInterface_;
    ValueSet values_;
    const ValueSet* runValues_ = nullptr;
    Recorder recorder_;
};

}  // namespace veltra::refhost
