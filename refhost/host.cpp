/*
 * Holds one reference host's shared objects, its value store and its two ways of running an
 * operation. Value looks in the current run's value set first and then in the store. Register runs
 * the data model's Init operations with recording off and hooks the kernel so that an array or
 * collection nobody computed yet gets computed on first use. RunTraced and RunUntraced both catch
 * a host::Error and keep only the error texts added during their own run.
 */
#include "refhost/host.hpp"

#include "refhost/profile.hpp"

namespace veltra::refhost {

std::string TracedRun::Text() const {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// Members are initialized in declaration order, not list order; items_ and errors_ are declared
// before model_ and kernel_, so both are built before they are handed over.
Host::Host()
    : items_(std::make_shared<ItemCollection>(*this)),
      errors_(std::make_shared<ErrorList>()),
      model_(std::make_shared<refhost::ComponentModel>(items_, errors_)),
      kernel_(std::make_shared<refhost::Kernel>(items_)),
      commandList_(std::make_shared<ItemRefList>()),
      relationList_(std::make_shared<ItemRefList>()),
      modelInterface_(model_),
      kernelInterface_(kernel_),
      commandListInterface_(commandList_),
      relationListInterface_(relationList_),
      values_(DeviceProfile()) {}

Host::~Host() {
    // A variable someone still holds reads EMPTY from now on, not a host that is gone.
    items_->LeaveHost();
}

// A name in the run's set shadows the store; a name found in neither reads EMPTY.
host::Variant Host::Value(std::string_view name) const {
    if (runValues_) {
        if (auto it = runValues_->find(name); it != runValues_->end()) return it->second;
    }
    return StoredValue(name);
}

host::Variant Host::StoredValue(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? host::Variant::Empty() : it->second;
}

// An existing value of that name is replaced.
void Host::SetValue(std::string name, host::Variant value) { values_.insert_or_assign(std::move(name), std::move(value)); }

void Host::ResetValues() { values_ = DeviceProfile(); }

void Host::Register(host::IDDDataModel& dataModel) {
    // The hook keeps references to this host and to dataModel, so both must stay alive while the
    // kernel can call it.
    kernel_->SetComputeOnDemand([this, &dataModel](const host::Ptr<host::IObject>& item) {
        ComputeOnDemand(dataModel, item);
    });
    // Recording is off until this scope ends; the eight Init operations run in this fixed order.
    Recorder::Current untraced(nullptr);
    const auto& model = ComponentModel();
    dataModel.InitVariables(model, CommandList(), RelationList());
    dataModel.InitCommands(model, CommandList(), RelationList());
    dataModel.InitMenus(model, CommandList(), RelationList());
    dataModel.InitEditDisplays(model, CommandList(), RelationList());
    dataModel.InitMethods(model, CommandList(), RelationList());
    dataModel.InitRelations(model, CommandList(), RelationList());
    dataModel.InitArrays(model, CommandList(), RelationList());
    dataModel.InitCollections(model, CommandList(), RelationList());
}

// An array or collection asked for its contents before anything computed it:
// computed now, untraced; the operation that asked sees only its own call.
void Host::ComputeOnDemand(host::IDDDataModel& dataModel, const host::Ptr<host::IObject>& item) {
    Recorder::Current untraced(nullptr);
    std::string name = NameOf(std::dynamic_pointer_cast<host::ITypedItem>(item)->Reference());
    // An item that is neither an array nor a collection is left uncomputed.
    if (auto array = std::dynamic_pointer_cast<host::IDevArray>(item)) {
        dataModel.ComputeArrayAttrs(Kernel(), ComponentModel(), name, array);
    } else if (auto collection = std::dynamic_pointer_cast<host::IDevCollection>(item)) {
        dataModel.ComputeCollectionAttrs(Kernel(), ComponentModel(), name, collection);
    }
}

host::Ptr<DevVariable> Host::ComputedVariable(host::IDDDataModel& dataModel, std::string_view name) {
    auto variable = Find<DevVariable>(name, host::kKindVariable);
    // A name that is not a registered variable returns before anything is computed.
    if (!variable) return nullptr;
    Recorder::Current untraced(nullptr);
    // obj points to the same object as variable, so the attributes computed through obj are the
    // ones the caller gets back.
    host::Ptr<host::IDevVariable> obj = variable;
    std::string text(name);
    dataModel.ComputeVarAttrs(Kernel(), ComponentModel(), text, obj);
    return variable;
}

void Host::BindAndAdd(host::ITypedItem& item, const std::string& name, std::int32_t kind) {
    Recorder::Current untraced(nullptr);
    auto reference = std::make_shared<ItemReference>();
    reference->Init(name, kind);
    // The reference is bound before the item is added to the collection.
    item.Reference(reference);
    items_->Add(item.Item());
}

TracedRun Host::RunTraced(std::initializer_list<host::Ptr<host::IObject>> arguments,
                          OperationRef operation) {
    Recorder::Current traced(&recorder_);
    // Only texts added after this point belong to the run: with 3 texts before and 5 after,
    // run.errors gets the last 2.
    const std::size_t errorsBefore = errors_->texts().size();

    TracedRun run;
    recorder_.Begin(arguments);
    try {
        operation();
    } catch (const host::Error& error) {
        recorder_.Append(ErrorLine(error));
        run.error = error;
    }  // anything else is a fault of the caller's, not a result: it passes through

    // Taken after the catch, so a failed run's lines end with its error line.
    run.lines = recorder_.Lines();
    const auto& texts = errors_->texts();
    run.errors.assign(texts.begin() + static_cast<std::ptrdiff_t>(errorsBefore), texts.end());
    return run;
}

TracedRun Host::RunUntraced(OperationRef operation) {
    Recorder::Current untraced(nullptr);
    const std::size_t errorsBefore = errors_->texts().size();

    TracedRun run;
    try {
        // Recording is off here, so a failure adds no line; run.lines stays empty.
        operation();
    } catch (const host::Error& error) {
        run.error = error;
    }
    const auto& texts = errors_->texts();
    run.errors.assign(texts.begin() + static_cast<std::ptrdiff_t>(errorsBefore), texts.end());
    return run;
}

}  // namespace veltra::refhost
