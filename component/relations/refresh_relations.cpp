/*
 * Turns one refresh-relation row into the host object's left and right reference lists, each
 * reference made from a name with the variable kind.
 */
#include "relations/refresh_relations.hpp"

#include <string>

#include "common/item_refs.hpp"
#include "common/objects.hpp"

namespace veltra::relations {

// Both lists are attached new, so a second computation gives the same lists.
host::Ptr<host::IRefreshRelation> ComputeRefreshRelation(const RefreshRelationRow& relation, const HostContext&,
                                                         host::Ptr<host::IRefreshRelation>& Obj) {
    auto& item = Deref(Obj);
    item.LeftItems(host::New<host::IReferenceList>());
    for (std::string_view left : relation.left) {
        // The first empty place ends the left list and later places are not read, so a row must
        // fill its left variables from the front.
        if (left.empty()) break;
        auto reference = refs::NewReference(left, host::kKindVariable);
        Deref(item.LeftItems()).Add(reference);
    }
    // The right list gets exactly one reference, the row's right variable, and Obj itself is
    // returned.
    item.RightItems(host::New<host::IReferenceList>());
    auto reference = refs::NewReference(relation.right, host::kKindVariable);
    Deref(item.RightItems()).Add(reference);
    return Obj;
}

}  // namespace veltra::relations
