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

    // The members, as the rows of host/data_model.def describe them.
#define COMPUTE_MEMBER(Member, Item, ...)                                                              \
    virtual Ptr<Item> Member(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name, Ptr<Item>& Obj) \
        = 0;
#define VALIDITY_MEMBER(Member, Item, ...) \
    virtual bool Member(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name, Ptr<Item>& Obj) = 0;
#define BODY_MEMBER(Member, Item)                                                                   \
    virtual void Member(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name, Ptr<Item>& Obj, \
                        bool& InAbort) = 0;
#define GETTER_MEMBER(Member, Result) virtual Ptr<Result> Member() = 0;
#define INIT_MEMBER(Member, ...)                                              \
    virtual void Member(ModelPtr ComponentModel, Ptr<IItemRefList> CommandList, \
                        Ptr<IItemRefList> RelationList) = 0;
#include "host/data_model.def"
};

}  // namespace veltra::host

#pragma GCC visibility pop
