// The fifteen HART commands of the device, in registration order, with their
// request and reply layouts in wire order. Widths are the host's business: it
// derives them from the variables' types (a masked pair shares one byte).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "commands/model.hpp"
#include "commands/parameters.hpp"
#include "commands/response_codes.hpp"
#include "common/identity.hpp"
#include "common/references.hpp"
#include "registration/item_names.hpp"

namespace veltra::commands {

namespace texts {
// Command 2 reads the current output's assigned variable through element 1 of
// dynamic_variables.
inline constexpr auto kAnalogValueNothing =
    refs::ReferenceErrorText(identity::kUniversalSourcePath, 694, 94, refs::kEvaluatesToNothing);
// Same two source-position arguments as kAnalogValueNothing; NewDataItem hands both texts to
// refs::ResolveElementMember, and the ElementMember contract reports a missing member with the
// first and a non-variable member with the second.
inline constexpr auto kAnalogValueNotVariable =
    refs::ReferenceErrorText(identity::kUniversalSourcePath, 694, 94, refs::kMustBeVariable);
// The PERCENT_RANGE pair differs from the ANALOG_VALUE pair only in its third argument, so each
// member of element 1 gets its own report.
inline constexpr auto kPercentRangeNothing =
    refs::ReferenceErrorText(identity::kUniversalSourcePath, 694, 131, refs::kEvaluatesToNothing);
inline constexpr auto kPercentRangeNotVariable =
    refs::ReferenceErrorText(identity::kUniversalSourcePath, 694, 131, refs::kMustBeVariable);
}  // namespace texts

namespace layouts {

// An empty request: a span over it has size zero, so AddItems adds nothing and the host's request
// list stays empty.
inline constexpr std::array<DataItemRow, 0> kNone{};

// Commands 0 and 11.
inline constexpr auto kIdentityReply =
    Reply(Byte(254), Var("manufacturer_id"), Var("device_type"), Var("request_preambles"),
          Var("universal_revision"), Var("transmitter_revision"), Var("software_revision"),
          Masked("hardware_revision", 0xF8), Masked("physical_signaling_code", 0x07), Var("device_flags"),
          Var("device_id"));
// Command 11's request carries only the tag, and its reply reuses kIdentityReply, so commands 0
// and 11 answer with the same 12 items.
inline constexpr auto kTag = Request(Var("tag"));

// Four items in wire order: response_code, device_status, then members ANALOG_VALUE and
// PERCENT_RANGE of element 1. Neither member is a fixed name, so NewDataItem resolves both against
// the context on every computation.
inline constexpr auto kPrimaryVariableReply = Reply(
    ElementMember{.array = "dynamic_variables", .index = 1, .member = "ANALOG_VALUE",
                  .nothingText = texts::kAnalogValueNothing, .notVariableText = texts::kAnalogValueNotVariable},
    ElementMember{.array = "dynamic_variables", .index = 1, .member = "PERCENT_RANGE",
                  .nothingText = texts::kPercentRangeNothing, .notVariableText = texts::kPercentRangeNotVariable});

// The new address goes out alone in the request, and the reply echoes the same variable.
inline constexpr auto kPollingAddress = Request(Var("polling_address"));
inline constexpr auto kPollingAddressReply = Reply(Var("polling_address"));

// Writing a message echoes it back in the reply, as with the polling address.
inline constexpr auto kMessage = Request(Var("message"));
inline constexpr auto kMessageReply = Reply(Var("message"));

// Three variables in both directions, in this order on the wire; the reply is also used alone by
// command 13.
inline constexpr auto kTagDescriptorDate = Request(Var("tag"), Var("descriptor"), Var("date"));
inline constexpr auto kTagDescriptorDateReply = Reply(Var("tag"), Var("descriptor"), Var("date"));

// Reply of ten items; dummy_unit is marked info, and the rest are plain variables in wire order.
inline constexpr auto kOutputInfoReply =
    Reply(Var("ALARMSELECTCODEDUMMY"), Var("transfer_function"), Info("dummy_unit"), Var("UPPERRANGEVALDUMMY"),
          Var("LOWERRANGEVALDUMMY"), Var("CURROUTPTIMECONST"), Var("write_protect"),
          Var("private_label_distributor"));

// Same echo pattern as the message: command 19 sends it, and command 16 reuses the reply with an
// empty request.
inline constexpr auto kFinalAssemblyNumber = Request(Var("final_assembly_number"));
inline constexpr auto kFinalAssemblyNumberReply = Reply(Var("final_assembly_number"));

// Reply() with no arguments still yields the two status items, response_code and device_status.
inline constexpr auto kStatusOnlyReply = Reply();

// Twenty-five status variables, so the reply holds 27 items counting the two status bytes.
inline constexpr auto kAdditionalStatusReply =
    Reply(Var("xmtr_specific_status_0"), Var("xmtr_specific_status_1"), Var("xmtr_specific_status_2"),
          Var("xmtr_specific_status_3"), Var("xmtr_specific_status_4"), Var("xmtr_specific_status_5"),
          Var("xmtr_specific_status_6"), Var("xmtr_specific_status_7"), Var("xmtr_specific_status_8"),
          Var("xmtr_specific_status_9"), Var("xmtr_specific_status_10"), Var("xmtr_specific_status_11"),
          Var("xmtr_specific_status_12"), Var("xmtr_specific_status_13"), Var("xmtr_specific_status_14"),
          Var("xmtr_specific_status_15"), Var("xmtr_specific_status_16"), Var("xmtr_specific_status_17"),
          Var("xmtr_specific_status_18"), Var("xmtr_specific_status_19"), Var("xmtr_specific_status_20"),
          Var("xmtr_specific_status_21"), Var("xmtr_specific_status_22"), Var("xmtr_specific_status_23"),
          Var("xmtr_specific_status_24"));

// read_member_of_array, transactions 1 to 4: the index variable of sub-index t,
// the sub-index, and in the reply the element the index selects.
struct ParameterRead {
    // Two items: the index variable (info and index), then the sub-index as a constant byte.
    // ReadOf must return exactly these sizes, because Request and Reply return arrays sized by
    // their argument count.
    std::array<DataItemRow, 2> request;
    // Six items: the two status bytes, the index variable, varSubIdx, dummy_unit and the selected
    // element.
    std::array<DataItemRow, 6> reply;
};

// Builds one sub-index's transaction at compile time. For kSubIndices[1], the request is varIdx12
// then byte 2, and the reply ends in the element of arrVarParams1SubIdx2 selected by varIdx12,
// reported with kSubIndex2ReadNothing when there is none.
consteval ParameterRead ReadOf(const SubIndexAddress& address) {
    return {Request(InfoIndex(address.indexVariable), Byte(address.subIndex)),
            Reply(InfoIndex(address.indexVariable), Info("varSubIdx"), Info("dummy_unit"),
                  ParameterElement{address.array, address.indexVariable, address.readNothingText})};
}

// Element s-1 serves sub-index s; kReadMemberOfArray pairs it with transaction number s.
inline constexpr std::array<ParameterRead, 4> kParameterReads = {
    ReadOf(kSubIndices[0]), ReadOf(kSubIndices[1]), ReadOf(kSubIndices[2]), ReadOf(kSubIndices[3])};

// read_member_of_array, transactions 5 and 6: a fixed parameter of sub-index 1
// into a backup variable, whatever the index variables hold.
struct FixedParameterRead {
    // Three request bytes: the parameter index high then low, and sub-index 1.
    std::array<DataItemRow, 3> request;
    // Seven reply items: the two status bytes, the two echoed index bytes, varSubIdx, dummy_unit
    // and the backup variable.
    std::array<DataItemRow, 7> reply;
};

// The parameter index is fixed in constant bytes, most significant first, so no index variable
// takes part. For kStateLocking, 1648 = 0x0670 gives high byte 6 and low byte 112.
consteval FixedParameterRead FixedReadOf(std::uint16_t parameterIndex, std::string_view backup) {
    const auto high = Byte(HighByte(parameterIndex));
    const auto low = Byte(LowByte(parameterIndex));
    return {Request(high, low, Byte(1)), Reply(high, low, Info("varSubIdx"), Info("dummy_unit"), Var(backup))};
}

// The value lands in a plain variable, so no element is resolved and no nothing-text is needed.
inline constexpr auto kStateLockingBackupRead = FixedReadOf(parameter::kStateLocking, "HMISTATELOCKING_Backup");
inline constexpr auto kPrivateCodeBackupRead = FixedReadOf(parameter::kPrivateCode, "HMIPRIVATECODE_Backup");

// write_member_of_array: sub-index 1 only; request and reply name the element
// the index selects, each resolved on its own.
inline constexpr auto kParameterWrite =
    Request(InfoIndex("varIdx11"), Byte(1), Info("dummy_unit"),
            ParameterElement{"arrVarParams1SubIdx1", "varIdx11", texts::kWriteRequestNothing});
// The reply names the same element as the request but carries its own text, so the engine resolves
// it a second time and each failure is reported separately.
inline constexpr auto kParameterWriteReply =
    Reply(InfoIndex("varIdx11"), Info("varSubIdx"), Info("dummy_unit"),
          ParameterElement{"arrVarParams1SubIdx1", "varIdx11", texts::kWriteReplyNothing});

}  // namespace layouts

// ---- transactions -------------------------------------------------------------------------

namespace transactions {
using namespace layouts;

// Single-transaction commands leave .number at 0; with one row, the ascending check in
// TransactionsWellFormed has nothing to compare.
inline constexpr TransactionRow kReadUniqueIdentifier[] = {{.request = kNone, .reply = kIdentityReply}};
inline constexpr TransactionRow kReadPrimaryVariable[] = {{.request = kNone, .reply = kPrimaryVariableReply}};
inline constexpr TransactionRow kWritePollingAddress[] = {{.request = kPollingAddress, .reply = kPollingAddressReply}};
// Same reply as command 0; only the request differs, by carrying the tag.
inline constexpr TransactionRow kReadUniqueIdentifierWithTag[] = {{.request = kTag, .reply = kIdentityReply}};
inline constexpr TransactionRow kReadMessage[] = {{.request = kNone, .reply = kMessageReply}};
// The read sends nothing and takes the three fields back through the reply it shares with command
// 18.
inline constexpr TransactionRow kReadTagDescriptorDate[] = {{.request = kNone, .reply = kTagDescriptorDateReply}};
inline constexpr TransactionRow kReadOutputInfo[] = {{.request = kNone, .reply = kOutputInfoReply}};
inline constexpr TransactionRow kReadFinalAssemblyNumber[] = {{.request = kNone, .reply = kFinalAssemblyNumberReply}};
inline constexpr TransactionRow kWriteMessage[] = {{.request = kMessage, .reply = kMessageReply}};
inline constexpr TransactionRow kWriteTagDescriptorDate[] = {
    {.request = kTagDescriptorDate, .reply = kTagDescriptorDateReply}};
inline constexpr TransactionRow kWriteFinalAssemblyNumber[] = {
    {.request = kFinalAssemblyNumber, .reply = kFinalAssemblyNumberReply}};
inline constexpr TransactionRow kResetConfigurationFlag[] = {{.request = kNone, .reply = kStatusOnlyReply}};
inline constexpr TransactionRow kReadAdditionalStatus[] = {{.request = kNone, .reply = kAdditionalStatusReply}};
// Transaction numbers 1 to 6 must rise strictly, or TransactionsWellFormed fails to compile. 1–4
// read the four sub-indices through their index variables, and 5–6 read fixed parameters into
// backups.
inline constexpr TransactionRow kReadMemberOfArray[] = {
    {.number = 1, .request = kParameterReads[0].request, .reply = kParameterReads[0].reply},
    {.number = 2, .request = kParameterReads[1].request, .reply = kParameterReads[1].reply},
    {.number = 3, .request = kParameterReads[2].request, .reply = kParameterReads[2].reply},
    {.number = 4, .request = kParameterReads[3].request, .reply = kParameterReads[3].reply},
    {.number = 5, .request = kStateLockingBackupRead.request, .reply = kStateLockingBackupRead.reply},
    {.number = 6, .request = kPrivateCodeBackupRead.request, .reply = kPrivateCodeBackupRead.reply},
};
// Only sub-index 1 can be written; the other arrays are read-only through command 174.
inline constexpr TransactionRow kWriteMemberOfArray[] = {
    {.number = 1, .request = kParameterWrite, .reply = kParameterWriteReply}};

}  // namespace transactions

// ---- the commands, in registration order ---------------------------------------------------

inline constexpr std::array<CommandRow, 15> kCommands = {{
    {"read_unique_identifier", 0, Operation::Read, transactions::kReadUniqueIdentifier, codes::kFixedRead},
    {"read_pv_current_and_percent_range", 2, Operation::Read, transactions::kReadPrimaryVariable,
     codes::kPrimaryVariableRead},
    {"write_polling_address", 6, Operation::Write, transactions::kWritePollingAddress,
     codes::kPollingAddressWrite},
    {"read_unique_identifier_with_tag", 11, Operation::Command, transactions::kReadUniqueIdentifierWithTag,
     codes::kIdentifierByTag},
    {"read_message", 12, Operation::Read, transactions::kReadMessage, codes::kFixedRead},
    {"read_tag_descriptor_date", 13, Operation::Read, transactions::kReadTagDescriptorDate, codes::kFixedRead},
    {"read_pv_output_info", 15, Operation::Read, transactions::kReadOutputInfo, codes::kFixedRead},
    {"read_final_assembly_number", 16, Operation::Read, transactions::kReadFinalAssemblyNumber, codes::kFixedRead},
    {"write_message", 17, Operation::Write, transactions::kWriteMessage, codes::kFixedWrite},
    {"write_tag_descriptor_date", 18, Operation::Write, transactions::kWriteTagDescriptorDate, codes::kFixedWrite},
    {"write_final_assembly_number", 19, Operation::Write, transactions::kWriteFinalAssemblyNumber,
     codes::kFixedWrite},
    {"reset_configuration_change_flag", 38, Operation::Command, transactions::kResetConfigurationFlag,
     codes::kConfigurationFlagReset},
    {"read_additional_transmitter_status", 48, Operation::Read, transactions::kReadAdditionalStatus,
     codes::kAdditionalStatusRead},
    {"read_member_of_array", 174, Operation::Read, transactions::kReadMemberOfArray, codes::kParameterRead},
    {"write_member_of_array", 175, Operation::Write, transactions::kWriteMemberOfArray, codes::kParameterWrite},
}};

// ---- checks of the table ----------------------------------------------------------------------

namespace checks {

// A linear search of a registered-name list, usable in constant evaluation.
template <std::size_t N>
consteval bool Listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Compares names position by position. The size equality asserted below makes this loop cover both
// lists fully.
consteval bool InRegistrationOrder() {
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        if (kCommands[i].name != registration::kCommandNames[i]) return false;
    }
    return true;
}

// Every variable and array an item names is registered. (Alternatives are
// tested with holds_alternative: the compiler does not take get_if of a
// constant through a span as a constant expression.)
consteval bool ItemNamesRegistered(std::span<const DataItemRow> items) {
    // Constant items name nothing and are skipped; an ElementMember has only its array checked,
    // and its member name is not checked.
    for (const auto& item : items) {
        if (std::holds_alternative<Variable>(item)) {
            if (!Listed(registration::kVariableNames, std::get<Variable>(item).name)) return false;
        } else if (std::holds_alternative<ParameterElement>(item)) {
            const auto& element = std::get<ParameterElement>(item);
            if (!Listed(registration::kArrayNames, element.array) ||
                !Listed(registration::kVariableNames, element.indexVariable)) {
                return false;
            }
        } else if (std::holds_alternative<ElementMember>(item)) {
            if (!Listed(registration::kArrayNames, std::get<ElementMember>(item).array)) return false;
        }
    }
    return true;
}

// Masked items next to each other share a byte, so their masks must not overlap.
consteval bool MasksDisjoint(std::span<const DataItemRow> items) {
    // used holds the bits taken by the current run of adjacent masked items. In kIdentityReply,
    // 0xF8 then 0x07 give used = 0xFF with no overlap, and device_flags, unmasked, starts a new
    // run.
    unsigned used = 0;
    for (const auto& item : items) {
        // Items that are not variables count as unmasked, so they also end a run.
        const unsigned mask = std::holds_alternative<Variable>(item) ? std::get<Variable>(item).mask : 0u;
        if (mask == 0) {
            used = 0;
            continue;
        }
        if ((used & mask) != 0) return false;
        used |= mask;
    }
    return true;
}

consteval bool TransactionsWellFormed() {
    // Each command needs at least one transaction; within one, numbers must rise strictly, every
    // name must be registered, and masks must not collide.
    for (const auto& command : kCommands) {
        if (command.transactions.empty()) return false;
        for (std::size_t i = 0; i < command.transactions.size(); ++i) {
            const auto& transaction = command.transactions[i];
            // Strict comparison, so a repeated transaction number fails as surely as a descending
            // one.
            if (i > 0 && transaction.number <= command.transactions[i - 1].number) return false;
            if (!ItemNamesRegistered(transaction.request) || !ItemNamesRegistered(transaction.reply)) return false;
            if (!MasksDisjoint(transaction.request) || !MasksDisjoint(transaction.reply)) return false;
        }
    }
    return true;
}

// Each list names every code once, ascending.
consteval bool ResponseCodesAscending() {
    // Compares the numeric codes, not the ids, so no list may hold both entries that share code 6
    // or both that share code 8. kParameterWrite runs 0, 2, 3, 4, 5, 6, 7.
    for (const auto& command : kCommands) {
        for (std::size_t i = 1; i < command.responseCodes.size(); ++i) {
            if (EntryOf(command.responseCodes[i - 1]).code >= EntryOf(command.responseCodes[i]).code) return false;
        }
    }
    return true;
}

// Needed before InRegistrationOrder, which indexes kCommandNames by kCommands' positions.
static_assert(kCommands.size() == registration::kCommandNames.size());
static_assert(InRegistrationOrder(), "command rows follow registration order");
static_assert(TransactionsWellFormed());
static_assert(ResponseCodesAscending());

}  // namespace checks

}  // namespace veltra::commands
