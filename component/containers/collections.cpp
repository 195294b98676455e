#include "containers/collections.hpp"

#include <string>

#include "common/item_refs.hpp"
#include "common/objects.hpp"

namespace veltra::containers {
namespace {

// The host finds a member by its name, so no two members of one collection share one.
constexpr bool MemberNamesDistinct() {
    for (const auto& collection : kCollections) {
        for (std::size_t i = 0; i < collection.members.size(); ++i) {
            for (std::size_t j = i + 1; j < collection.members.size(); ++j) {
                if (collection.members[i].name == collection.members[j].name) return false;
            }
        }
    }
    return true;
}

static_assert(kCollections.size() == 5);
static_assert(MemberNamesDistinct());

}  // namespace

host::Ptr<host::IDevCollection> ComputeCollection(const CollectionRow& row, const HostContext&,
                                                  host::Ptr<host::IDevCollection>& Obj) {
    auto& collection = Deref(Obj);
    if (row.label) collection.Label(*row.label);
    // A new list drops whatever an earlier computation left.
    collection.Members(host::New<host::ICollectionMemberList>());
    for (const auto& memberRow : row.members) {
        auto member = host::New<host::ICollectionMember>();
        member->Name(memberRow.name);
        member->Reference(refs::NewReference(memberRow.variable, host::kKindVariable));
        member->Description(memberRow.description);
        member->Help(memberRow.help);
        Deref(collection.Members()).Add(member);
    }
    return Obj;
}

}  // namespace veltra::containers
