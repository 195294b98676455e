// The interfaces of the host library ZemoHartComps: the kernel and component
// model that the component calls, and the two interfaces it implements
// (IKernelInformation, IDDDataModel); with the platform's picture and standard
// collection objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/method_services.hpp"
#include "host/object.hpp"
#include "host/types.hpp"
#include "host/variant.hpp"

// The host boundary is public even where the component hides its own symbols.
#pragma GCC visibility push(default)

namespace veltra::host {

// A string that may be null: nullopt is the null string, "" an allocated empty one.
using NullableString = std::optional<std::string>;

class IKernel : public virtual IObject {
public:
    // The live item of that name and kind, as an untyped object.
    virtual Ptr<IObject> GetVariable(const Ptr<IItemReference>& reference) = 0;
    virtual Ptr<IObject> GetArray(const Ptr<IItemReference>& reference) = 0;
    virtual Ptr<IObject> GetCollection(const Ptr<IItemReference>& reference) = 0;
    virtual Ptr<IObject> GetMethod(const Ptr<IItemReference>& reference) = 0;
    // The element's or member's generic item, or Nothing.
    virtual Ptr<IDevItem> GetArrayElement(const Ptr<IDevArray>& array, const Variant& index) = 0;
    virtual Ptr<IDevItem> GetCollectionMember(const Ptr<IDevCollection>& collection,
                                              const Variant& memberName) = 0;
};

class IItemCollection : public virtual IObject {
public:
    virtual void Add(const Ptr<IDevItem>& item) = 0;
    virtual Ptr<IDevItem> Item(const Ptr<IItemReference>& reference) = 0;
};

class IErrorList : public virtual IObject {
public:
    virtual void Add(std::string_view text) = 0;
};

class IComponentModel : public virtual IObject {
public:
    virtual Ptr<IItemCollection> Items() = 0;
    virtual Ptr<IErrorList> Errors() = 0;
    virtual Ptr<IObject> GetMethodContext(const Ptr<IDevItem>& method, std::string_view name) = 0;
};

// The platform's picture object. Sizes in pixels.
class IPicture : public virtual IObject {
public:
    virtual std::int32_t Width() = 0;
    virtual std::int32_t Height() = 0;
    virtual std::int32_t BitsPerPixel() = 0;
};

// The platform's standard automation collection.
class ICollection : public virtual IObject {
public:
    virtual void Add(const Variant& item, std::string_view key) = 0;
    virtual std::int32_t Count() = 0;
    virtual Variant Item(const Variant& indexOrKey) = 0;
};

// ---- implemented by the component ------------------------------------------

class IKernelInformation {
public:
    virtual ~IKernelInformation() = default;
    virtual NullableString StdMenuEntry(std::int32_t menuId) = 0;
    virtual std::string ServerPath() = 0;
    virtual std::string ServerName() = 0;
    virtual std::string ManufacturerName() = 0;
    virtual Ptr<IPicture> ManufacturerIcon() = 0;
    virtual std::string GetLocalVersion() = 0;
    virtual NullableString ExtMenuEntry(std::int32_t index) = 0;
    virtual std::string ExternalHelpFile() = 0;
    virtual std::string DeviceName() = 0;
    virtual Ptr<IPicture> DeviceIcon() = 0;
    virtual std::string DeviceDescription() = 0;
    virtual void GetExtMenuDescription(std::int32_t index, std::int32_t& applicationId,
                                       NullableString& name, NullableString& description) = 0;
};

// Kernel and ComponentModel are passed by value (the callee holds them for the
// call only); Name and Obj by reference: a matched procedure's result replaces Obj.
class IDDDataModel {
public:
    using KernelPtr = Ptr<IKernel>;
    using ModelPtr = Ptr<IComponentModel>;

    virtual ~IDDDataModel() = default;
    virtual Ptr<IDevArray> ComputeArrayAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                             std::string& Name, Ptr<IDevArray>& Obj) = 0;
    virtual Ptr<IDevCommand> ComputeCmdAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                             std::string& Name, Ptr<IDevCommand>& Obj) = 0;
    virtual Ptr<IDevCollection> ComputeCollectionAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                                       std::string& Name,
                                                       Ptr<IDevCollection>& Obj) = 0;
    virtual Ptr<IDevEditDisplay> ComputeEditDisplayAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                                         std::string& Name,
                                                         Ptr<IDevEditDisplay>& Obj) = 0;
    virtual Ptr<IDevMenu> ComputeMenuAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                           std::string& Name, Ptr<IDevMenu>& Obj) = 0;
    virtual Ptr<IDevMethod> ComputeMethodAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                               std::string& Name, Ptr<IDevMethod>& Obj) = 0;
    virtual bool ComputeMethodValidity(KernelPtr Kernel, ModelPtr ComponentModel,
                                       std::string& Name, Ptr<IDevMethod>& Obj) = 0;
    virtual Ptr<IRefreshRelation> ComputeRefreshSpecifier(KernelPtr Kernel, ModelPtr ComponentModel,
                                                          std::string& Name,
                                                          Ptr<IRefreshRelation>& Obj) = 0;
    virtual Ptr<IUnitRelation> ComputeUnitSpecifier(KernelPtr Kernel, ModelPtr ComponentModel,
                                                    std::string& Name, Ptr<IUnitRelation>& Obj) = 0;
    virtual Ptr<IDevVariable> ComputeVarAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                              std::string& Name, Ptr<IDevVariable>& Obj) = 0;
    virtual Ptr<IDevVariable> ComputeVarType(KernelPtr Kernel, ModelPtr ComponentModel,
                                             std::string& Name, Ptr<IDevVariable>& Obj) = 0;
    virtual bool ComputeVarValidity(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name,
                                    Ptr<IDevVariable>& Obj) = 0;
    virtual Ptr<IWriteAsOneRelation> ComputeWriteAsOneSpecifier(KernelPtr Kernel,
                                                                ModelPtr ComponentModel,
                                                                std::string& Name,
                                                                Ptr<IWriteAsOneRelation>& Obj) = 0;
    virtual void ExecuteMethodBody(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name,
                                   Ptr<IDevItem>& Obj, bool& InAbort) = 0;
    virtual Ptr<ICollection> GetCompilerAttrs() = 0;
    virtual void InitArrays(ModelPtr ComponentModel, Ptr<IItemRefList> CommandList,
                            Ptr<IItemRefList> RelationList) = 0;
    virtual void InitCommands(ModelPtr ComponentModel, Ptr<IItemRefList> CommandList,
                              Ptr<IItemRefList> RelationList) = 0;
    virtual void InitCollections(ModelPtr ComponentModel, Ptr<IItemRefList> CommandList,
                                 Ptr<IItemRefList> RelationList) = 0;
    virtual void InitEditDisplays(ModelPtr ComponentModel, Ptr<IItemRefList> CommandList,
                                  Ptr<IItemRefList> RelationList) = 0;
    virtual void InitMenus(ModelPtr ComponentModel, Ptr<IItemRefList> CommandList,
                           Ptr<IItemRefList> RelationList) = 0;
    virtual void InitMethods(ModelPtr ComponentModel, Ptr<IItemRefList> CommandList,
                             Ptr<IItemRefList> RelationList) = 0;
    virtual void InitRelations(ModelPtr ComponentModel, Ptr<IItemRefList> CommandList,
                               Ptr<IItemRefList> RelationList) = 0;
    virtual void InitVariables(ModelPtr ComponentModel, Ptr<IItemRefList> CommandList,
                               Ptr<IItemRefList> RelationList) = 0;
};

}  // namespace veltra::host

#pragma GCC visibility pop
