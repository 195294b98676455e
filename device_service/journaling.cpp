/*
 * Turns write commands into journal records. RecordsOf builds one record per variable a request
 * carries, and JournaledWrite tells each record to the WriteJournal twice: as Sending before the
 * frame goes out, and as Done once an answer came or did not. JournaledLink wraps a method run's
 * link so that every command whose request matches a write transaction passes through that pair.
 * The match is made by reframing the command's write transactions from the host's current values,
 * so the host must still hold the values the request was framed from.
 */
#include "device_service/journaling.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "device_service/methods.hpp"
#include "device_service/secrets.hpp"

namespace veltra::device_service {
namespace {

// The write transaction of |command| whose request, framed from the values
// now, is |request|; none for a command that does not write.
std::optional<refhost::Exchange> WriteExchange(Device& device, std::uint8_t command,
                                               std::span<const std::uint8_t> request) {
    // Finds which write transaction |request| is by reframing each one from the host's values now;
    // the first whose bytes equal |request| is taken. A command the codec does not know
    // (invalid_argument) is passed over as not a write, and so is one whose operation is not a
    // write or that has no transaction list.
    refhost::Codec codec(device.host(), device.model());
    const std::string name = std::to_string(command);
    host::Ptr<refhost::DevCommand> described;
    try {
        described = codec.DescribeCommand(name);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    const auto& state = described->state();
    if (state.operation.value_or(-1) != kWriteOperation) return std::nullopt;
    auto transactions =
        std::dynamic_pointer_cast<refhost::TransactionList>(state.transactions.value_or(nullptr));
    if (!transactions) return std::nullopt;
    for (const auto& entry : transactions->entries()) {
        const auto number = std::dynamic_pointer_cast<refhost::Transaction>(entry)->state().number;
        try {
            // A transaction that cannot be described or framed from the values now cannot be the
            // one sent, so it is skipped and the search goes on.
            auto exchange = codec.Describe(name, number.value_or(0));
            const auto framed = codec.Frame(exchange.request);
            if (std::equal(framed.begin(), framed.end(), request.begin(), request.end())) return exchange;
        } catch (const refhost::FrameError&) {
        } catch (const std::invalid_argument&) {
        }
    }
    return std::nullopt;
}

}  // namespace

host::Variant ToldValue(const std::string& variable, host::Variant value) {
    return IsSecret(variable) ? host::Variant::Str(std::string(kSecretShown)) : std::move(value);
}

JournaledWrite::JournaledWrite(WriteJournal& journal, std::vector<WriteRecord> records)
    : journal_(journal), records_(std::move(records)) {
    ids_.reserve(records_.size());
    try {
        for (const auto& record : records_) ids_.push_back(journal_.Sending(record));
    } catch (...) {
        // Nothing is sent: the records told so far are done as unanswered.
        try {
            // Finish covers only the ids_ told so far, and with no answer noted each is done as
            // not answered. Its own failure is dropped, so the journal's first error is the one
            // rethrown.
            Finish();
        } catch (...) {
        }
        throw;
    }
}

JournaledWrite::~JournaledWrite() {
    if (finished_) return;
    try {
        Finish();
    } catch (...) {
        // Already on its way out through another exception, or out of scope
        // after one: the journal's failure adds nothing the caller can act on.
    }
}

void JournaledWrite::Answered(std::uint8_t responseCode, bool refused) {
    responseCode_ = responseCode;
    refused_ = refused;
}

void JournaledWrite::Finish(const std::function<std::optional<host::Variant>(const std::string&)>& after) {
    // Set first, so the destructor does not tell the journal again when a Done throws part way
    // through.
    finished_ = true;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        WriteRecord record = records_[i];
        record.responseCode = responseCode_;
        record.refused = refused_;
        // Without an answer the outcome fields stay as they were at Sending. With one, |after|
        // wins when it knows the variable; otherwise a refused write keeps the value from before
        // and an accepted one the value sent.
        if (responseCode_) {
            auto known = after ? after(record.variable) : std::nullopt;
            record.after = known ? ToldValue(record.variable, std::move(*known))
                                 : (refused_ ? record.before : record.sent);
        }
        journal_.Done(ids_[i], record);
    }
}

std::vector<WriteRecord> RecordsOf(Device& device, const refhost::Exchange& exchange, std::string_view how) {
    const auto& host = device.host();
    std::vector<WriteRecord> records;
    for (const auto& field : exchange.request.fields) {
        if (field.encoding == refhost::Encoding::Constant || field.index || field.info) continue;
        const bool told = std::any_of(records.begin(), records.end(), [&](const WriteRecord& record) {
            return record.variable == field.variable;
        });
        if (told) continue;  // masked items of one variable share a byte
        records.push_back({.variable = field.variable,
                           .before = ToldValue(field.variable, host.StoredValue(field.variable)),
                           .sent = ToldValue(field.variable, host.Value(field.variable)),
                           .command = exchange.number,
                           .how = std::string(how)});
    }
    return records;
}

hart::DeviceLink JournaledLink(Device& device, const std::string& method, hart::DeviceLink link,
                               const std::string& lang) {
    // The wrapper captures |device| by reference, so the device must outlive the link returned.
    if (!device.journal() || !link) return link;
    return
        [&device, how = "method " + method, link = std::move(link), lang](
            std::uint8_t command, std::span<const std::uint8_t> request) -> std::optional<hart::DeviceReply> {
            // The journal is looked up again on each command, so a journal set or cleared after
            // wrapping is honoured.
            auto* journal = device.journal();
            const auto exchange = journal ? WriteExchange(device, command, request) : std::nullopt;
            if (!exchange) return link(command, request);
            // Sending happens here, before the frame: if the journal throws, the command is never
            // sent and the error leaves the link.
            JournaledWrite told(*journal, RecordsOf(device, *exchange, how));
            auto reply = link(command, request);
            if (!reply) return reply;  // told as not answered
            // Refusal is judged by what this command's response code means, not by whether the
            // code is non-zero.
            told.Answered(reply->responseCode,
                          MeaningOf(device, std::to_string(command), reply->responseCode, lang).error);
            std::vector<refhost::Assignment> assigned;
            // Only a reply with code 0 or with data is decoded. Its assignments, looked up by name
            // below, become each record's after; a variable the reply did not carry falls back to
            // the value sent or the value before.
            if (reply->responseCode == 0 || !reply->data.empty()) {
                try {
                    assigned = refhost::Codec(device.host(), device.model())
                                   .Decode(exchange->reply, hart::DataField(*reply));
                } catch (const refhost::FrameError&) {
                    // The run finds the reply unreadable; nothing was assigned.
                }
            }
            told.Finish([&](const std::string& variable) -> std::optional<host::Variant> {
                for (const auto& [name, value] : assigned) {
                    if (name == variable) return value;
                }
                return std::nullopt;
            });
            return reply;
        };
}

}  // namespace veltra::device_service
