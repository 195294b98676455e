// An upload: the device's values read into the reference host's store, as
// the description tells the host to read them.
//
//   refhost::Upload upload(host, *model);
//   upload.Run(device.Link(), [](std::size_t done, std::size_t total, std::string_view what) { ... });
//   for (const auto& item : upload.items()) ...   // what each read gave
//
// The order: every command that reads and whose request carries no data
// (commands 0, 2, 12, ...); then, through the transactions that address a
// parameter (an INDEX variable and a sub-index in the request), the elements
// at the hardware block table's index, so that unfitted modules are known;
// then every other element of those arrays, in array order, skipping a
// variable the data model finds invalid at the values read so far. The
// elements are the host's computed arrays, found through the index variables.
//
// The reserved methods that bracket an upload run before and after it
// (`upload_started` raised while it runs). Each value is stored as its reply
// comes; an exception from the link (the way to the device is gone) ends the
// upload after the closing method ran and the index variables were restored,
// and passes on: what was read stays read, and the items list what was done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hart/device_link.hpp"
#include "host/comps.hpp"

namespace veltra::refhost {

class Codec;
class Host;

struct UploadItem {
    enum class Outcome : std::uint8_t {
        Read,        // the reply's values are stored
        Refused,     // the device answered with a response code and no data
        Skipped,     // invalid at the values read so far; nothing sent
        NoAnswer,    // the link got no readable answer
        Unreadable,  // the reply does not fit the description; nothing stored
    };

    std::string what;  // the element variable of a parameter, or the command's name
    std::int32_t command = 0;
    std::int32_t transaction = 0;
    std::optional<std::int32_t> parameterIndex;  // parameters
    Outcome outcome = Outcome::Read;
    std::uint8_t responseCode = 0;  // answered items
    // Non-zero codes: the code's description in the command's list (a
    // multilingual text), "" when the list has none.
    std::string responseText;
    std::string error;  // Unreadable: why
    std::vector<std::string> assigned;  // Read: the variables the reply assigned, in wire order
};

// An element of the array an index variable selects from.
struct IndexedElement {
    std::int32_t index = 0;
    std::string variable;
};

// The elements of the array the index variable's type names, in array order
// (the array computed when it was not yet); none for a variable that indexes
// no array.
std::vector<IndexedElement> IndexedElements(Host& host, host::IDDDataModel& model, const std::string& indexVariable);

// After each item: how many are done of how many, and the item's name.
using UploadProgress = std::function<void(std::size_t done, std::size_t total, std::string_view what)>;

class Upload {
public:
    // The host has every item registered with this data model; both must
    // outlive the upload. The plan is made here, from the descriptions for
    // the host's current values.
    Upload(Host& host, host::IDDDataModel& model);
    ~Upload();
    Upload(const Upload&) = delete;
    Upload& operator=(const Upload&) = delete;

    // Reads everything planned through the link; a second run starts over.
    void Run(const hart::DeviceLink& device, const UploadProgress& progress = {});

    // What the last run did, in order.
    const std::vector<UploadItem>& items() const { return items_; }
    // The number of items a run goes through.
    std::size_t planned() const;

private:
    struct Step;
    struct Plan;

    bool Valid(const std::string& variable);
    void Read(Codec& codec, const Step& step, const hart::DeviceLink& device, UploadItem& item);

    Host& host_;
    host::IDDDataModel& model_;
    std::unique_ptr<Plan> plan_;
    std::vector<UploadItem> items_;
};

}  // namespace veltra::refhost
