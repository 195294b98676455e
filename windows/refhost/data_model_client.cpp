// The host's view of a device component over COM: the component's DDDataModel,
// created through the registry by its ProgID as a host creates it, called
// through IDDDataModel. The reference host's sessions get it from
// CreateDDDataModel, which the component itself provides on Linux.
#include <windows.h>

#include "ZemoHartComps.h"
#include "com/com.hpp"
#include "entry/entry.hpp"

namespace veltra {
namespace {

using com::ComPtr;

// Casts the wrapper that com::Wrap makes for a COM object to the host type Cpp;
// dynamic_pointer_cast gives a null pointer when the wrapper is not of that type, so a result of
// an unexpected kind reaches the caller as null rather than as the wrong type.
template <class Cpp>
host::Ptr<Cpp> As(IUnknown* object) {
    return std::dynamic_pointer_cast<Cpp>(com::Wrap(object));
}

// A by-reference BSTR for one call, its text read back afterwards.
class BstrSlot {
public:
    // Converts the caller's UTF-8 text to a BSTR the slot owns; the component may replace it
    // through the pointer from operator&, and the destructor frees whichever string the slot holds
    // by then.
    explicit BstrSlot(const std::string& text) : text_(com::ToBstr(text)) {}
    // Copying is deleted because two copies would free the same BSTR twice.
    BstrSlot(const BstrSlot&) = delete;
    ~BstrSlot() { SysFreeString(text_); }
    // Overloading unary & lets a call site write &nameSlot where the COM method expects a BSTR*,
    // just as it would for a plain BSTR variable.
    BSTR* operator&() { return &text_; }
    // Read after the call, this gives the text the component left in the slot, which may differ
    // from the text passed in.
    std::string Text() const { return com::ToUtf8(text_); }

private:
    BSTR text_;
};

// A by-reference object for one call, read back afterwards.
template <class Com>
class ObjectSlot {
public:
    // Holds the COM interface behind the caller's host object, so that object travels into the
    // call as well as out of it.
    explicit ObjectSlot(const host::Ptr<host::IObject>& object) : object_(com::UnwrapAs<Com>(object)) {}
    // Gives the component the address of the held pointer for one call; Object reads back whatever
    // the component left there.
    Com** operator&() { return object_.out_keep(); }
    // Wraps the pointer held after the call as a host object; callers cast it down to the host
    // type they expect.
    host::Ptr<host::IObject> Object() const { return com::Wrap(object_.get()); }

private:
    ComPtr<Com> object_;
};

// Adapts one COM IDDDataModel to the host interface: each member unwraps the host arguments to COM
// interfaces, calls the component, then converts the by-reference values and the result back into
// host types.
class ComDataModel final : public host::IDDDataModel {
public:
    explicit ComDataModel(::IDDDataModel* component) : component_(component) {}

// Shape of the members that return an object. name and obj are in-out, and both are written back
// before com::Check, so the caller sees what the component left in them even when the call fails.
// This and the next two macros are defined here for the member list included below.
#define COMPUTE_MEMBER(Member, Type, ...)                                                                 \
    host::Ptr<host::Type> Member(KernelPtr kernel, ModelPtr model, std::string& name,                     \
                                 host::Ptr<host::Type>& obj) override {                                  \
        const auto comKernel = com::UnwrapAs<::IKernel>(kernel);                                            \
        const auto comModel = com::UnwrapAs<::IComponentModel>(model);                                      \
        BstrSlot nameSlot(name);                                                                          \
        ObjectSlot<::Type> objSlot(obj);                                                                  \
        ComPtr<::Type> result;                                                                            \
        const HRESULT outcome = component_->Member(comKernel.get(), comModel.get(), &nameSlot, &objSlot,    \
                                                     result.out());                                       \
        name = nameSlot.Text();                                                                           \
        obj = std::dynamic_pointer_cast<host::Type>(objSlot.Object());                                    \
        com::Check(outcome, "IDDDataModel." #Member);                                                     \
        return As<host::Type>(result.get());                                                              \
    }
// Members that answer yes or no: result starts as VARIANT_FALSE, so a component that leaves it
// untouched reads as false, and any nonzero VARIANT_BOOL, not only VARIANT_TRUE, counts as true.
#define VALIDITY_MEMBER(Member, Type, ...)                                                                  \
    bool Member(KernelPtr kernel, ModelPtr model, std::string& name, host::Ptr<host::Type>& obj) override { \
        const auto comKernel = com::UnwrapAs<::IKernel>(kernel);                                            \
        const auto comModel = com::UnwrapAs<::IComponentModel>(model);                                      \
        BstrSlot nameSlot(name);                                                                          \
        ObjectSlot<::Type> objSlot(obj);                                                                  \
        VARIANT_BOOL result = VARIANT_FALSE;                                                              \
        const HRESULT outcome = component_->Member(comKernel.get(), comModel.get(), &nameSlot, &objSlot, &result); \
        name = nameSlot.Text();                                                                           \
        obj = std::dynamic_pointer_cast<host::Type>(objSlot.Object());                                    \
        com::Check(outcome, "IDDDataModel." #Member);                                                     \
        return result != VARIANT_FALSE;                                                                   \
    }
// Members that take the model and two item lists by value; nothing comes back but the outcome,
// which com::Check checks under the member's name.
#define INIT_MEMBER(Member, ...)                                                                          \
    void Member(ModelPtr model, host::Ptr<host::IItemRefList> commands,                                   \
                host::Ptr<host::IItemRefList> relations) override {                                       \
        const auto comModel = com::UnwrapAs<::IComponentModel>(model);                                      \
        const auto comCommands = com::UnwrapAs<::IItemRefList>(commands);                                   \
        const auto comRelations = com::UnwrapAs<::IItemRefList>(relations);                                 \
        com::Check(component_->Member(comModel.get(), comCommands.get(), comRelations.get()),                 \
                   "IDDDataModel." #Member);                                                              \
    }
#include "host/data_model.def"

    // The body and the compiler attributes have a shape of their own each
    // (BODY_MEMBER, GETTER_MEMBER): written out.
    void ExecuteMethodBody(KernelPtr kernel, ModelPtr model, std::string& name, host::Ptr<host::IDevItem>& obj,
                           bool& inAbort) override {
        const auto comKernel = com::UnwrapAs<::IKernel>(kernel);
        const auto comModel = com::UnwrapAs<::IComponentModel>(model);
        BstrSlot nameSlot(name);
        ObjectSlot<::IDevItem> objSlot(obj);
        // inAbort is in-out: the bool is mapped to VARIANT_TRUE or VARIANT_FALSE for the call and
        // read back afterwards, with any nonzero value meaning true.
        VARIANT_BOOL aborting = inAbort ? VARIANT_TRUE : VARIANT_FALSE;
        const HRESULT outcome = component_->ExecuteMethodBody(comKernel.get(), comModel.get(), &nameSlot, &objSlot, &aborting);
        // As in the macros, every by-reference value is copied back before the outcome is checked.
        name = nameSlot.Text();
        obj = std::dynamic_pointer_cast<host::IDevItem>(objSlot.Object());
        inAbort = aborting != VARIANT_FALSE;
        com::Check(outcome, "IDDDataModel.ExecuteMethodBody");
    }
    // Takes no arguments and has no by-reference values, so it calls the component directly and
    // wraps the collection it returns.
    host::Ptr<host::ICollection> GetCompilerAttrs() override {
        ComPtr<::ICollection> result;
        com::Check(component_->GetCompilerAttrs(result.out()), "IDDDataModel.GetCompilerAttrs");
        return As<host::ICollection>(result.get());
    }

private:
    ComPtr<::IDDDataModel> component_;
};

}  // namespace

// Resolves the component's class from its ProgID in the registry, creates it in-process and asks
// for IDDDataModel directly, so every step needs the component to be registered first; com::Check
// labels a failing step with the API's name.
std::unique_ptr<host::IDDDataModel> CreateDDDataModel() {
    CLSID id{};
    com::Check(CLSIDFromProgID(L"ZEMOKLV_HE13A0401.DDDataModel", &id), "CLSIDFromProgID");
    ::IDDDataModel* model = nullptr;
    // CLSCTX_INPROC_SERVER loads the component DLL into this process, as a host does, instead of
    // accepting an out-of-process server.
    com::Check(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_IDDDataModel, reinterpret_cast<void**>(&model)),
               "CoCreateInstance");
    return std::make_unique<ComDataModel>(model);
}

}  // namespace veltra
