// The creation service and the picture loader the component calls: the host
// library's side of host/object.hpp.
#include <array>
#include <cstddef>

#include "host/object.hpp"
#include "refhost/host.hpp"
#include "refhost/objects.hpp"

namespace veltra::refhost {
namespace {

// One host class: the interface it is created for (its trace name) and its maker.
struct HostClass {
    host::ClassId id;
    std::string_view name;
    host::Ptr<host::IObject> (*make)();
};

template <class Concrete>
host::Ptr<host::IObject> Make() {
    return std::make_shared<Concrete>();
}

template <class Interface, class Concrete>
constexpr HostClass Row() {
    return {Interface::kClassId, kInterfaceName<Interface>, &Make<Concrete>};
}

// In the order of host::ClassId.
constexpr std::array kHostClasses = {
    Row<host::IItemReference, ItemReference>(),
    Row<host::IItemRefList, ItemRefList>(),
    Row<host::IDevVariable, DevVariable>(),
    Row<host::IDevCommand, DevCommand>(),
    Row<host::IDevMenu, DevMenu>(),
    Row<host::IDevMethod, DevMethod>(),
    Row<host::IDevArray, DevArray>(),
    Row<host::IDevCollection, DevCollection>(),
    Row<host::IRefreshRelation, RefreshRelation>(),
    Row<host::IVariableType, VariableType>(),
    Row<host::IEnumValue, EnumValue>(),
    Row<host::IBitEnumValue, BitEnumValue>(),
    Row<host::IStatusClassSet, StatusClassSet>(),
    Row<host::IOutputClassList, OutputClassList>(),
    Row<host::IOutputClass, OutputClass>(),
    Row<host::IValueList, ValueList>(),
    Row<host::ITransactionList, TransactionList>(),
    Row<host::ITransaction, Transaction>(),
    Row<host::IDataItemList, DataItemList>(),
    Row<host::IDataItem, DataItem>(),
    Row<host::IResponseCodeList, ResponseCodeList>(),
    Row<host::IResponseCode, ResponseCode>(),
    Row<host::IMenuItemList, MenuItemList>(),
    Row<host::IMenuItem, MenuItem>(),
    Row<host::IArrayElementList, ArrayElementList>(),
    Row<host::IArrayElement, ArrayElement>(),
    Row<host::ICollectionMemberList, CollectionMemberList>(),
    Row<host::ICollectionMember, CollectionMember>(),
    Row<host::IReferenceList, ReferenceList>(),
    Row<host::IMethodString, MethodString>(),
    Row<host::ICollection, StandardCollection>(),
};

constexpr bool InClassIdOrder() {
    for (std::size_t i = 0; i < kHostClasses.size(); ++i) {
        if (static_cast<std::size_t>(kHostClasses[i].id) != i) return false;
    }
    return true;
}
static_assert(InClassIdOrder(), "one row per class, in the order of host::ClassId");
static_assert(kHostClasses.size() == static_cast<std::size_t>(host::ClassId::Collection) + 1,
              "every class the component creates has a row");

// Records "new I #n" for a creation the component made.
host::Ptr<host::IObject> Created(std::string_view name, host::Ptr<host::IObject> object) {
    if (Recorder* recorder = Recorder::Listening()) {
        recorder->Append("new " + std::string(name) + " " + recorder->Mark(object));
    }
    return object;
}

}  // namespace
}  // namespace veltra::refhost

namespace veltra::host {

Ptr<IObject> CreateObject(ClassId id) {
    const auto index = static_cast<std::size_t>(id);
    if (index >= refhost::kHostClasses.size()) {
        throw Error(refhost::hresult::kClassNotRegistered, "CreateObject",
                    "Class not registered: " + std::to_string(index));
    }
    const auto& row = refhost::kHostClasses[index];
    return refhost::Created(row.name, row.make());
}

Ptr<IPicture> LoadIconPicture(std::span<const std::uint8_t> iconFile) {
    auto picture = std::make_shared<refhost::Picture>(refhost::ReadIconSize(iconFile));
    refhost::Created(refhost::kInterfaceName<IPicture>, picture);
    return picture;
}

}  // namespace veltra::host
