// One write command as the device's journal is told of it: a record for each
// variable its request carries, Sending before the frame goes out and Done
// once the device answered or did not. A secret's values are never told: they
// read kSecretShown.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device_service/device.hpp"
#include "device_service/journal.hpp"
#include "hart/device_link.hpp"
#include "refhost/codec.hpp"

namespace veltra::device_service {

// |value| as the journal is told it: kSecretShown for a secret's.
host::Variant ToldValue(const std::string& variable, host::Variant value);

class JournaledWrite {
public:
    // Tells the journal of each record (Sending); what it throws passes on,
    // and the records told so far are done as unanswered.
    JournaledWrite(WriteJournal& journal, std::vector<WriteRecord> records);
    // Done for every record not finished: with the outcome noted by Answered,
    // else as not answered. What the journal throws here is dropped.
    ~JournaledWrite();
    JournaledWrite(const JournaledWrite&) = delete;
    JournaledWrite& operator=(const JournaledWrite&) = delete;

    // The device's answer: its code and whether it refused the write.
    void Answered(std::uint8_t responseCode, bool refused);
    // Done for every record, |after| by variable name (none: as sent, or as
    // before when refused); what the journal throws passes on.
    void Finish(const std::function<std::optional<host::Variant>(const std::string&)>& after = {});

private:
    WriteJournal& journal_;
    std::vector<WriteRecord> records_;
    std::vector<std::int64_t> ids_;
    std::optional<std::uint8_t> responseCode_;
    bool refused_ = false;
    bool finished_ = false;
};

// The records of a write whose request |exchange| describes, from the host's
// values now (a method run's, while it runs): before = stored, sent = current.
std::vector<WriteRecord> RecordsOf(Device& device, const refhost::Exchange& exchange, std::string_view how);

// The device's link as a method run uses it, each command that writes told to
// the device's journal (as "method NAME"); |link| itself when the device has
// no journal.
hart::DeviceLink JournaledLink(Device& device, const std::string& method, hart::DeviceLink link,
                               const std::string& lang);

}  // namespace veltra::device_service
