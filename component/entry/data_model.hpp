// DDDataModel: routes every call of the host to the procedure of the named item.
// It holds no data; every result is computed from the arguments.
#pragma once

#include "host/comps.hpp"

namespace veltra::entry {

class DDDataModel final : public host::IDDDataModel {
public:
    host::Ptr<host::IDevArray> ComputeArrayAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                                 std::string& Name,
                                                 host::Ptr<host::IDevArray>& Obj) override;
    host::Ptr<host::IDevCommand> ComputeCmdAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                                 std::string& Name,
                                                 host::Ptr<host::IDevCommand>& Obj) override;
    host::Ptr<host::IDevCollection> ComputeCollectionAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                                           std::string& Name,
                                                           host::Ptr<host::IDevCollection>& Obj) override;
    host::Ptr<host::IDevEditDisplay> ComputeEditDisplayAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                                             std::string& Name,
                                                             host::Ptr<host::IDevEditDisplay>& Obj) override;
    host::Ptr<host::IDevMenu> ComputeMenuAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                               std::string& Name, host::Ptr<host::IDevMenu>& Obj) override;
    host::Ptr<host::IDevMethod> ComputeMethodAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                                   std::string& Name,
                                                   host::Ptr<host::IDevMethod>& Obj) override;
    bool ComputeMethodValidity(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name,
                               host::Ptr<host::IDevMethod>& Obj) override;
    host::Ptr<host::IRefreshRelation> ComputeRefreshSpecifier(KernelPtr Kernel, ModelPtr ComponentModel,
                                                              std::string& Name,
                                                              host::Ptr<host::IRefreshRelation>& Obj) override;
    host::Ptr<host::IUnitRelation> ComputeUnitSpecifier(KernelPtr Kernel, ModelPtr ComponentModel,
                                                        std::string& Name,
                                                        host::Ptr<host::IUnitRelation>& Obj) override;
    host::Ptr<host::IDevVariable> ComputeVarAttrs(KernelPtr Kernel, ModelPtr ComponentModel,
                                                  std::string& Name,
                                                  host::Ptr<host::IDevVariable>& Obj) override;
    host::Ptr<host::IDevVariable> ComputeVarType(KernelPtr Kernel, ModelPtr ComponentModel,
                                                 std::string& Name,
                                                 host::Ptr<host::IDevVariable>& Obj) override;
    bool ComputeVarValidity(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name,
                            host::Ptr<host::IDevVariable>& Obj) override;
    host::Ptr<host::IWriteAsOneRelation> ComputeWriteAsOneSpecifier(
        KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name,
        host::Ptr<host::IWriteAsOneRelation>& Obj) override;
    void ExecuteMethodBody(KernelPtr Kernel, ModelPtr ComponentModel, std::string& Name,
                           host::Ptr<host::IDevItem>& Obj, bool& InAbort) override;
    host::Ptr<host::ICollection> GetCompilerAttrs() override;
    void InitArrays(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                    host::Ptr<host::IItemRefList> RelationList) override;
    void InitCommands(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                      host::Ptr<host::IItemRefList> RelationList) override;
    void InitCollections(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                         host::Ptr<host::IItemRefList> RelationList) override;
    void InitEditDisplays(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                          host::Ptr<host::IItemRefList> RelationList) override;
    void InitMenus(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                   host::Ptr<host::IItemRefList> RelationList) override;
    void InitMethods(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                     host::Ptr<host::IItemRefList> RelationList) override;
    void InitRelations(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                       host::Ptr<host::IItemRefList> RelationList) override;
    void InitVariables(ModelPtr ComponentModel, host::Ptr<host::IItemRefList> CommandList,
                       host::Ptr<host::IItemRefList> RelationList) override;
};

}  // namespace veltra::entry
