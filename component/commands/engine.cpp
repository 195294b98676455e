/*
 * Fills a host command object from one catalogue row: it sets the number and operation, creates
 * one host transaction per transaction row with fresh request and reply lists, then builds a fresh
 * response-code list from the shared code table. NewDataItem turns each item variant into a host
 * data item: a constant byte, a named variable reference, or a reference resolved against the
 * context on every call. AddItems walks the items backwards and adds each at the list's head, so
 * the list reads in wire order. Transactions are appended to the command's existing list, while
 * the response-code list is replaced.
 */
#include "commands/engine.hpp"

#include <type_traits>

#include "common/item_refs.hpp"
#include "common/objects.hpp"
#include "common/references.hpp"

namespace veltra::commands {
namespace {

// The host's item kinds: a fixed byte versus a reference to a named object.
constexpr std::int32_t kConstantItem = 0;
constexpr std::int32_t kReferenceItem = 1;

// A new data item as its row gives it; resolved references may come back
// Nothing, which the host has then been told about.
host::Ptr<host::IDataItem> NewDataItem(const DataItemRow& row, const HostContext& context) {
    auto item = host::New<host::IDataItem>();
    std::visit(
        [&](const auto& shape) {
            using Shape = std::decay_t<decltype(shape)>;
            if constexpr (std::is_same_v<Shape, Constant>) {
                item->Kind(kConstantItem);
                item->Value(shape.value);
            } else if constexpr (std::is_same_v<Shape, Variable>) {
                item->Kind(kReferenceItem);
                item->Reference(refs::NewReference(shape.name, host::kKindVariable));
                item->Mask(shape.mask);
                // The flags are only set when true; otherwise the item keeps whatever the new
                // object starts with.
                if (shape.info) item->Info(true);
                if (shape.index) item->Index(true);
            } else if constexpr (std::is_same_v<Shape, ParameterElement>) {
                item->Kind(kReferenceItem);
                item->Reference(refs::ResolveArrayElement(context, shape.array,
                                                          refs::IndexVariable{shape.indexVariable},
                                                          shape.nothingText));
                // Resolved references never share a byte, so their mask is always 0.
                item->Mask(0);
            } else {
                // A fifth DataItemRow alternative would stop compilation here until it gets its
                // own branch.
                static_assert(std::is_same_v<Shape, ElementMember>);
                item->Kind(kReferenceItem);
                item->Reference(refs::ResolveElementMember(context, shape.array, shape.index, shape.member,
                                                           refs::MemberSite::CommandDataItem, shape.nothingText,
                                                           shape.notVariableText));
                item->Mask(0);
            }
        },
        row);
    return item;
}

// Each item goes to the head of the list, the last wire position first, so the
// list ends in wire order.
template <class ListOf>
void AddItems(std::span<const DataItemRow> items, const HostContext& context, ListOf list) {
    // Reverse walk plus head insertion: for items a, b, c, adding c, then b, then a leaves a, b,
    // c.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto item = NewDataItem(*it, context);
        // list() reads the list back from the transaction on every pass, so it must already be set
        // when AddItems runs.
        Deref(list()).Add(item, 1, 0);
    }
}

}  // namespace

host::Ptr<host::IDevCommand> ComputeCommand(const CommandRow& row, const HostContext& context,
                                            host::Ptr<host::IDevCommand>& Obj) {
    auto& command = Deref(Obj);
    command.Number(row.number);
    command.Operation(static_cast<std::int32_t>(row.operation));

    // Transactions are added to the list the command has; nothing clears it.
    for (const auto& transactionRow : row.transactions) {
        // The request list is assigned before AddItems is called, because AddItems reaches the
        // list only through the transaction's getter.
        auto transaction = host::New<host::ITransaction>();
        transaction->Number(transactionRow.number);
        transaction->Request(host::New<host::IDataItemList>());
        AddItems(transactionRow.request, context, [&] { return transaction->Request(); });
        transaction->Reply(host::New<host::IDataItemList>());
        AddItems(transactionRow.reply, context, [&] { return transaction->Reply(); });
        Deref(command.Transactions()).Add(transaction);
    }

    // A new list replaces whatever an earlier computation left.
    command.ResponseCodes(host::New<host::IResponseCodeList>());
    // Codes are added in the row's order, which ResponseCodesAscending keeps ascending by code.
    for (const ResponseCodeId id : row.responseCodes) {
        const auto& entry = EntryOf(id);
        auto code = host::New<host::IResponseCode>();
        code->Code(entry.code);
        code->Type(static_cast<std::int32_t>(entry.type));
        code->Description(entry.description);
        code->Help("");
        Deref(command.ResponseCodes()).Add(code);
    }
    // Returns the same pointer that was passed in, now filled.
    return Obj;
}

}  // namespace veltra::commands
