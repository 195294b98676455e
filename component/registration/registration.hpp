// The Init procedures: every item of the description entered by name and kind
// into the host's component model.
#pragma once

#include "host/comps.hpp"

namespace veltra::registration {

using ModelPtr = host::Ptr<host::IComponentModel>;
using ListPtr = host::Ptr<host::IItemRefList>;

// All eight take the same three arguments. Only RegisterCommands uses CommandList and only
// RegisterRelations uses RelationList; the others leave both lists untouched, and
// RegisterEditDisplays adds nothing at all.
void RegisterVariables(const ModelPtr& ComponentModel, const ListPtr& CommandList, const ListPtr& RelationList);
void RegisterCommands(const ModelPtr& ComponentModel, const ListPtr& CommandList, const ListPtr& RelationList);
void RegisterMenus(const ModelPtr& ComponentModel, const ListPtr& CommandList, const ListPtr& RelationList);
void RegisterEditDisplays(const ModelPtr& ComponentModel, const ListPtr& CommandList, const ListPtr& RelationList);
void RegisterMethods(const ModelPtr& ComponentModel, const ListPtr& CommandList, const ListPtr& RelationList);
// The relation list is the third argument, after the command list; passing them swapped would put
// relation references into the command list.
void RegisterRelations(const ModelPtr& ComponentModel, const ListPtr& CommandList, const ListPtr& RelationList);
void RegisterArrays(const ModelPtr& ComponentModel, const ListPtr& CommandList, const ListPtr& RelationList);
void RegisterCollections(const ModelPtr& ComponentModel, const ListPtr& CommandList, const ListPtr& RelationList);

}  // namespace veltra::registration
