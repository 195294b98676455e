/*
 * Computes a refresh relation on the host object: the row's left variable names fill a new left
 * reference list, and its one right name fills a new right list. Each entry is a new variable
 * reference made by VariableReference.
 */
#include "menus/refresh_relations.hpp"

#include <string>

#include "common/objects.hpp"

namespace veltra::menus {
namespace {

host::Ptr<host::IItemReference> VariableReference(std::string_view name) {
    auto reference = host::New<host::IItemReference>();
    reference->Init(name, host::kKindVariable);
    return reference;
}

}  // namespace

// Both lists are attached new, so a second computation gives the same lists.
host::Ptr<host::IRefreshRelation> ComputeRefreshRelation(const RefreshRelationRow& relation, const HostContext&,
                                                         host::Ptr<host::IRefreshRelation>& Obj) {
    auto& item = Deref(Obj);
    item.LeftItems(host::New<host::IReferenceList>());
    for (std::string_view left : relation.left) {
        // An empty name ends the left list, and later names are skipped: {"A", "", "B"} adds only
        // A.
        if (left.empty()) break;
        auto reference = VariableReference(left);
        Deref(item.LeftItems()).Add(reference);
    }
    item.RightItems(host::New<host::IReferenceList>());
    auto reference = VariableReference(relation.right);
    Deref(item.RightItems()).Add(reference);
    return Obj;
}

}  // namespace veltra::menus
