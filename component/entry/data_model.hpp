// DDDataModel: routes every call of the host to the procedure of the named item.
// It holds no data; every result is computed from the arguments.
#pragma once

#include "host/comps.hpp"

namespace veltra::entry {

class DDDataModel final : public host::IDDDataModel {
public:
    // Every member of host/data_model.def.
#define COMPUTE_MEMBER(Member, Item, ...)                                                              \
    host::Ptr<host::Item> Member(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name,       \
                                 host::Ptr<host::Item>& Obj) override;
#define VALIDITY_MEMBER(Member, Item, ...)                                                             \
    bool Member(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name, host::Ptr<host::Item>& Obj) \
        override;
#define BODY_MEMBER(Member, Item)                                                                      \
    void Member(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name, host::Ptr<host::Item>& Obj, \
                bool& InAbort) override;
#define GETTER_MEMBER(Member, Result) host::Ptr<host::Result> Member() override;
#define INIT_MEMBER(Member, ...)                                                                       \
    void Member(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,                   \
                host::Ptr<host::IItemRefList> RelationList) override;
#include "host/data_model.def"
};

}  // namespace veltra::entry
