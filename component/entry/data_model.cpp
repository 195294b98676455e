#include "entry/data_model.hpp"

#include <string>

#include "commands/routes.hpp"
#include "common/objects.hpp"
#include "containers/routes.hpp"
#include "entry/dispatch.hpp"
#include "menus/routes.hpp"
#include "methods/routes.hpp"
#include "registration/registration.hpp"
#include "relations/routes.hpp"
#include "variables/routes.hpp"

namespace veltra::entry {
namespace {

constexpr auto kVarAttrs = DispatcherOf(variables::kAttributeRoutes);
constexpr auto kVarValidity = DispatcherOf(variables::kValidityRoutes);
constexpr auto kCmdAttrs = DispatcherOf(commands::kAttributeRoutes);
constexpr auto kMenuAttrs = DispatcherOf(menus::kMenuRoutes);
constexpr auto kArrayAttrs = DispatcherOf(containers::kArrayRoutes);
constexpr auto kCollectionAttrs = DispatcherOf(containers::kCollectionRoutes);
constexpr auto kRefreshSpecifiers = DispatcherOf(relations::kRefreshRoutes);
constexpr auto kMethodAttrs = DispatcherOf(methods::kAttributeRoutes);
constexpr auto kMethodValidity = DispatcherOf(methods::kValidityRoutes);
constexpr auto kMethodBodies = DispatcherOf(methods::kBodyRoutes);

// A matched route's result replaces Obj; without a match Obj stays as it was.
// The name is matched before any procedure runs and is not kept, so no copy of
// it is needed. The route's result is what the host gets back: Obj is only
// assigned where a procedure gave another object.
template <class Item, class Table>
host::Ptr<Item> Dispatch(const Table& table, const host::Ptr<host::IKernel>& kernel,
                         const host::Ptr<host::IComponentModel>& model, const std::string& name,
                         host::Ptr<Item>& obj) {
    if (const auto* route = table.Find(name)) {
        host::Ptr<Item> result = (*route)(HostContext{kernel, model}, obj);
        if (result != obj) obj = result;
        return result;
    }
    return obj;
}

// The validity flag of Obj after the matched evaluator ran, or as the host set it.
template <class Item, class Table>
bool RouteValidity(const Table& table, const host::Ptr<host::IKernel>& kernel,
                   const host::Ptr<host::IComponentModel>& model, const std::string& name,
                   host::Ptr<Item>& obj) {
    Dispatch(table, kernel, model, name, obj);
    return Deref(obj).Validity();
}

}  // namespace

host::Ptr<host::IDevArray> DDDataModel::ComputeArrayAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                                          std::string& Name,
                                                          host::Ptr<host::IDevArray>& Obj) {
    return Dispatch(kArrayAttrs, Kernel, ComponentModel, Name, Obj);
}

host::Ptr<host::IDevCommand> DDDataModel::ComputeCmdAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                                          std::string& Name,
                                                          host::Ptr<host::IDevCommand>& Obj) {
    return Dispatch(kCmdAttrs, Kernel, ComponentModel, Name, Obj);
}

host::Ptr<host::IDevCollection> DDDataModel::ComputeCollectionAttrs(
    KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name, host::Ptr<host::IDevCollection>& Obj) {
    return Dispatch(kCollectionAttrs, Kernel, ComponentModel, Name, Obj);
}

// The device has no edit displays, unit relations or write-as-one relations:
// their objects pass through untouched.
host::Ptr<host::IDevEditDisplay> DDDataModel::ComputeEditDisplayAttrs(
    KernelPtr, ModelPtr, std::string&, host::Ptr<host::IDevEditDisplay>& Obj) {
    return Obj;
}

host::Ptr<host::IDevMenu> DDDataModel::ComputeMenuAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                                        std::string& Name,
                                                        host::Ptr<host::IDevMenu>& Obj) {
    return Dispatch(kMenuAttrs, Kernel, ComponentModel, Name, Obj);
}

host::Ptr<host::IDevMethod> DDDataModel::ComputeMethodAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                                            std::string& Name,
                                                            host::Ptr<host::IDevMethod>& Obj) {
    return Dispatch(kMethodAttrs, Kernel, ComponentModel, Name, Obj);
}

bool DDDataModel::ComputeMethodValidity(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name,
                                        host::Ptr<host::IDevMethod>& Obj) {
    return RouteValidity(kMethodValidity, Kernel, ComponentModel, Name, Obj);
}

host::Ptr<host::IRefreshRelation> DDDataModel::ComputeRefreshSpecifier(
    KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name, host::Ptr<host::IRefreshRelation>& Obj) {
    return Dispatch(kRefreshSpecifiers, Kernel, ComponentModel, Name, Obj);
}

host::Ptr<host::IUnitRelation> DDDataModel::ComputeUnitSpecifier(KernelPtr, ModelPtr, std::string&,
                                                                 host::Ptr<host::IUnitRelation>& Obj) {
    return Obj;
}

host::Ptr<host::IDevVariable> DDDataModel::ComputeVarAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                                           std::string& Name,
                                                           host::Ptr<host::IDevVariable>& Obj) {
    return Dispatch(kVarAttrs, Kernel, ComponentModel, Name, Obj);
}

// A variable's type is had by evaluating all of its attributes.
host::Ptr<host::IDevVariable> DDDataModel::ComputeVarType(KernelPtr Kernel, ModelPtr ComponentModel,
                                                          std::string& Name,
                                                          host::Ptr<host::IDevVariable>& Obj) {
    return ComputeVarAttrs(std::move(Kernel), std::move(ComponentModel), Name, Obj);
}

bool DDDataModel::ComputeVarValidity(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name,
                                     host::Ptr<host::IDevVariable>& Obj) {
    return RouteValidity(kVarValidity, Kernel, ComponentModel, Name, Obj);
}

host::Ptr<host::IWriteAsOneRelation> DDDataModel::ComputeWriteAsOneSpecifier(
    KernelPtr, ModelPtr, std::string&, host::Ptr<host::IWriteAsOneRelation>& Obj) {
    return Obj;
}

void DDDataModel::ExecuteMethodBody(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name,
                                    host::Ptr<host::IDevItem>& Obj, bool& InAbort) {
    if (const auto* body = kMethodBodies.Find(Name)) {
        (*body)(HostContext{Kernel, ComponentModel}, Name, Obj, InAbort);
    }
}

// A new, empty standard collection each call; nothing is ever put into it.
host::Ptr<host::ICollection> DDDataModel::GetCompilerAttrs() { return host::New<host::ICollection>(); }

void DDDataModel::InitArrays(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                             host::Ptr<host::IItemRefList> RelationList) {
    registration::RegisterArrays(ComponentModel, CommandList, RelationList);
}

void DDDataModel::InitCommands(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                               host::Ptr<host::IItemRefList> RelationList) {
    registration::RegisterCommands(ComponentModel, CommandList, RelationList);
}

void DDDataModel::InitCollections(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                                  host::Ptr<host::IItemRefList> RelationList) {
    registration::RegisterCollections(ComponentModel, CommandList, RelationList);
}

void DDDataModel::InitEditDisplays(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                                   host::Ptr<host::IItemRefList> RelationList) {
    registration::RegisterEditDisplays(ComponentModel, CommandList, RelationList);
}

void DDDataModel::InitMenus(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                            host::Ptr<host::IItemRefList> RelationList) {
    registration::RegisterMenus(ComponentModel, CommandList, RelationList);
}

void DDDataModel::InitMethods(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                              host::Ptr<host::IItemRefList> RelationList) {
    registration::RegisterMethods(ComponentModel, CommandList, RelationList);
}

void DDDataModel::InitRelations(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                                host::Ptr<host::IItemRefList> RelationList) {
    registration::RegisterRelations(ComponentModel, CommandList, RelationList);
}

void DDDataModel::InitVariables(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                                host::Ptr<host::IItemRefList> RelationList) {
    registration::RegisterVariables(ComponentModel, CommandList, RelationList);
}

}  // namespace veltra::entry
