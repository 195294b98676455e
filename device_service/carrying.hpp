// How a variable travels between the host and the device: the command
// transaction that carries it, the checks a value passes before it is sent,
// and one exchange whose reply's values go into the host's store: an edit
// written and read back, a status read, a download's writes.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "device_service/device.hpp"
#include "device_service/methods.hpp"
#include "hart/device_link.hpp"
#include "host/types.hpp"
#include "link/master.hpp"
#include "refhost/objects.hpp"

namespace veltra::device_service {

// The device did not answer, answered what cannot be read, refused, or is not
// a Veltra 50: one line for the user.
struct DeviceProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The device answered a command with a response code and no data.
struct DeviceRefusal : DeviceProblem {
    DeviceRefusal(const std::string& line, std::int32_t refusedCommand, std::uint8_t code,
                  std::string codeText)
        : DeviceProblem(line), command(refusedCommand), responseCode(code), text(std::move(codeText)) {}
    std::int32_t command;
    std::uint8_t responseCode;
    std::string text;  // the code's text from the command's list, "" where it has none
};

// A command's transaction that carries a variable; a parameter index goes
// into the index variable first when the transaction addresses a parameter.
struct Carrier {
    std::string command;
    std::int32_t number = 0;
    std::int32_t transaction = 0;
    std::string indexVariable;
    std::int32_t parameterIndex = 0;
};

// The first transaction of a command of this operation that carries the
// variable: in its request for a write, in its reply for a read (whose request
// carries no data or only a parameter address). None when no command does.
std::optional<Carrier> CarrierFor(Device& device, const std::string& variable, std::int32_t operation);

// The carrier's index variable set in the host's store for the length of a scope.
class CarrierScope {
public:
    CarrierScope(refhost::Host& host, const Carrier& carrier);
    ~CarrierScope();
    CarrierScope(const CarrierScope&) = delete;
    CarrierScope& operator=(const CarrierScope&) = delete;

private:
    refhost::Host& host_;
    std::string variable_;
    host::Variant previous_;
};

// The variable's type as the component computes it for the host's values now;
// nullptr when it has none.
const refhost::VariableTypeState* ComputedType(Device& device, const std::string& variable);

// The type as people read it, one row a fact: its kind and size, scaling,
// formats, limits, and its enumeration entries or bits in the language asked.
struct TypeRow {
    std::string key;
    std::string text;
};
std::vector<TypeRow> TypeRows(const refhost::VariableTypeState& type, std::string_view lang);

// What is wrong with the value for the type (kind, whole number, enumeration
// entry, bits, index, limits, what its size holds); none when it may be sent.
std::optional<std::string> TypeProblem(const refhost::VariableTypeState& type, const host::Variant& value);

// TypeProblem for the variable's computed type, then whether the carrier's
// request can carry the value (sizes, lengths, characters, dates). The host's
// store is as before afterwards.
std::optional<std::string> ValueProblem(Device& device, const std::string& variable,
                                        const host::Variant& value, const Carrier& write);

struct Answer {
    hart::DeviceReply reply;
    std::string responseText;  // the code's description from the command's list, non-zero codes
};

// One exchange on a carrier, its reply's values stored; DeviceProblem when no
// answer came or it could not be read, and for a refusal (a code and no data).
Answer Transact(Device& device, link::Master& master, const Carrier& carrier, const std::string& lang,
                const std::string& purpose);

struct WriteDone {
    std::string variable;
    host::Variant value;
    std::int32_t command = 0;
    std::uint8_t responseCode = 0;
    std::string responseText;
    host::Variant readBack;  // the stored value after the read back (or the write's reply)
};

// Stores the value, sends it on the write carrier and reads it back on the read
// carrier when there is one. The previous value is stored again when the write
// fails (DeviceProblem, link::LinkError). The device's journal is told of each
// variable the request carries, as |how| ("write", "edit", "download",
// "restore"): before the frame (what it throws stops the write there, the
// previous value stored again) and once answered, with the value read back.
WriteDone WriteVariable(Device& device, link::Master& master, const std::string& variable,
                        const host::Variant& value, const Carrier& write,
                        const std::optional<Carrier>& readBack, const std::string& lang,
                        const std::string& purpose, std::string_view how);

}  // namespace veltra::device_service
