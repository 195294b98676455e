// The writes a host makes to a device, told as each is answered, so that a
// front end can keep an audit trail: the value before and after, the command,
// the response code, and whether the device refused it.
//
//   device.SetJournal(&trail);   // every write through |device| from now on is told to |trail|
//
// A record is one variable a write command's request carries: an edit of the
// tag with command 18 is three (tag, descriptor, date). Writes are told by
// WriteVariable (connect --write, edits, downloads, restores) and by the
// method runs (each command whose operation is a write). An access code's
// values are never told: they read "****".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/variant.hpp"

namespace veltra::device_service {

struct WriteRecord {
    std::string variable;
    host::Variant before;  // the host's value before the write
    host::Variant sent;    // the value sent
    host::Variant
        after;  // Done: the value the device holds now as far as the host knows (read back, or as sent)
    std::int32_t command = 0;
    std::optional<std::uint8_t> responseCode;  // Done: the reply's code; none: no readable answer came
    bool refused = false;  // Done: the device answered with an error code and did not take it
    std::string how;       // "write", "edit", "download", "restore", "method NAME"
};

// Told of every write twice: before its frame goes out (Sending: the
// outcome fields still empty), and once the device answered or did not (Done:
// the same record, its outcome filled in). So a write cut short by the end of
// the process is on record all the same, as sent with no known outcome.
// A journal that cannot keep a record throws: before the frame, nothing is
// sent; after it, the write has been made and the caller stops there.
class WriteJournal {
public:
    virtual ~WriteJournal() = default;
    // Returns what identifies the record for Done.
    virtual std::int64_t Sending(const WriteRecord& record) = 0;
    virtual void Done(std::int64_t id, const WriteRecord& record) = 0;
};

}  // namespace veltra::device_service
