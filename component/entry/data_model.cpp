#include "entry/data_model.hpp"

#include <string>
#include <string_view>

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

// A kind the device has none of: no name reaches a procedure, so the host's
// object passes through untouched.
template <class Item>
struct NoRoutes {
    static constexpr const Route<ItemProcedure<Item>>* Find(std::string_view) { return nullptr; }
};

// What serves each member, named after it: the routes a Compute member looks
// the name up in, the procedure an Init member forwards to.
constexpr auto kComputeArrayAttrs = DispatcherOf(containers::kArrayRoutes);
constexpr auto kComputeCmdAttrs = DispatcherOf(commands::kAttributeRoutes);
constexpr auto kComputeCollectionAttrs = DispatcherOf(containers::kCollectionRoutes);
constexpr NoRoutes<host::IDevEditDisplay> kComputeEditDisplayAttrs;
constexpr auto kComputeMenuAttrs = DispatcherOf(menus::kMenuRoutes);
constexpr auto kComputeMethodAttrs = DispatcherOf(methods::kAttributeRoutes);
constexpr auto kComputeMethodValidity = DispatcherOf(methods::kValidityRoutes);
constexpr auto kComputeRefreshSpecifier = DispatcherOf(relations::kRefreshRoutes);
constexpr NoRoutes<host::IUnitRelation> kComputeUnitSpecifier;
constexpr auto kComputeVarAttrs = DispatcherOf(variables::kAttributeRoutes);
// A variable's type is had by evaluating all of its attributes.
constexpr const auto& kComputeVarType = kComputeVarAttrs;
constexpr auto kComputeVarValidity = DispatcherOf(variables::kValidityRoutes);
constexpr NoRoutes<host::IWriteAsOneRelation> kComputeWriteAsOneSpecifier;

constexpr auto kInitArrays = &registration::RegisterArrays;
constexpr auto kInitCommands = &registration::RegisterCommands;
constexpr auto kInitCollections = &registration::RegisterCollections;
constexpr auto kInitEditDisplays = &registration::RegisterEditDisplays;
constexpr auto kInitMenus = &registration::RegisterMenus;
constexpr auto kInitMethods = &registration::RegisterMethods;
constexpr auto kInitRelations = &registration::RegisterRelations;
constexpr auto kInitVariables = &registration::RegisterVariables;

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

// The members of host/data_model.def that forward alike; the body and the
// compiler attributes have code of their own below.
#define COMPUTE_MEMBER(Member, Item, ...)                                                              \
    host::Ptr<host::Item> DDDataModel::Member(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name, \
                                              host::Ptr<host::Item>& Obj) {                            \
        return Dispatch(k##Member, Kernel, ComponentModel, Name, Obj);                                 \
    }
#define VALIDITY_MEMBER(Member, Item, ...)                                                             \
    bool DDDataModel::Member(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name,            \
                             host::Ptr<host::Item>& Obj) {                                             \
        return RouteValidity(k##Member, Kernel, ComponentModel, Name, Obj);                            \
    }
#define INIT_MEMBER(Member, ...)                                                                       \
    void DDDataModel::Member(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,      \
                             host::Ptr<host::IItemRefList> RelationList) {                             \
        k##Member(ComponentModel, CommandList, RelationList);                                          \
    }
#include "host/data_model.def"

// The body of that name sees the host's Name, Obj and InAbort itself.
void DDDataModel::ExecuteMethodBody(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name,
                                    host::Ptr<host::IDevItem>& Obj, bool& InAbort) {
    if (const auto* body = kMethodBodies.Find(Name)) {
        (*body)(HostContext{Kernel, ComponentModel}, Name, Obj, InAbort);
    }
}

// A new, empty standard collection each call; nothing is ever put into it.
host::Ptr<host::ICollection> DDDataModel::GetCompilerAttrs() { return host::New<host::ICollection>(); }

}  // namespace veltra::entry
