/*
 * Opens the channel an address text names, finds the device on it by tag or by polling address,
 * and turns away any device whose manufacturer and device type differ from the device profile's.
 * It also turns retries and link errors into single lines for someone waiting. A simulated address
 * gets a channel that owns its data model, its simulated device and a bus adapter, and answers
 * each request in this process through a responder channel that calls the bus. ProfileByte reads
 * the profile's expected identity; a missing or non-numeric entry counts as 0.
 */
#include "device_service/connection.hpp"

#include <map>

#include "device_service/refusal.hpp"
#include "device_service/texts.hpp"
#include "entry/entry.hpp"
#include "hart/manufacturers.hpp"
#include "link/address.hpp"
#include "link/hart_ip_client.hpp"
#include "link/serial_channel.hpp"
#include "refhost/profile.hpp"
#include "simulator/bus_device.hpp"
#include "simulator/veltra50.hpp"

namespace veltra::device_service {
namespace {

// A simulated Veltra 50 in this process, on the loop as the bus sees it.
class SimulatedChannel final : public link::Channel {
public:
    // The members are built in the order they are declared: the device is built over the model,
    // the bus over the device, and the responder's callback calls the bus. Declaring them in
    // another order would have a member use one that is not yet built.
    SimulatedChannel()
        : model_(CreateDDDataModel()),
          device_(*model_),
          bus_(device_),
          channel_([this](const hart::Frame& request) { return bus_.Answer(request); }, "sim:") {}

    std::optional<hart::Frame> Exchange(const hart::Frame& request,
                                        std::chrono::milliseconds timeout) override {
        return channel_.Exchange(request, timeout);
    }
    std::string Name() const override { return channel_.Name(); }

private:
    std::unique_ptr<host::IDDDataModel> model_;
    simulator::Veltra50 device_;
    simulator::BusDevice bus_;
    link::ResponderChannel channel_;
};

// A missing or non-numeric profile entry gives 0, which then never matches a real identity byte.
std::uint8_t ProfileByte(const std::map<std::string, host::Variant, std::less<>>& profile,
                         std::string_view name) {
    const auto value = profile.find(name);
    if (value == profile.end() || !value->second.isNumeric()) return 0;
    return static_cast<std::uint8_t>(value->second.toDouble());
}

}  // namespace

std::string Maker(std::uint16_t manufacturerId) {
    const auto name = hart::ManufacturerName(manufacturerId);
    // Appended: GCC 12 warns falsely on a chain of + here (-Wrestrict).
    std::string maker = "manufacturer ";
    // The code gets two hex digits up to 0xFF and four above, e.g. 0x26 gives two and 0x1234 gives
    // four.
    maker += HexNumber(manufacturerId, manufacturerId > 0xFF ? 4 : 2);
    if (!name.empty()) maker.append(" ").append(name);
    return maker;
}

std::unique_ptr<link::Channel> OpenChannel(const std::string& text, std::chrono::milliseconds timeout) {
    link::DeviceAddress address;
    try {
        address = link::ParseAddress(text);
    } catch (const link::AddressError& error) {
        // Address parse failures become a Refusal that quotes the text the user gave.
        throw Refusal("address " + Shown(text) + ": " + error.what());
    }
    switch (address.kind) {
        case link::AddressKind::HartIp:
            // Only the HART-IP channel is given the timeout; the serial channel opens with its
            // default options.
            return link::OpenHartIp(address.ip, {.connectTimeout = timeout});
        case link::AddressKind::Serial:
            return link::OpenSerial(address.path, {});
        case link::AddressKind::Simulated:
            break;
    }
    // Each call builds a fresh simulated device, so values written over one simulated channel are
    // not seen by the next.
    return std::make_unique<SimulatedChannel>();
}

link::Identity IdentifyVeltra(link::Master& master, const link::Channel& channel, const Identification& how) {
    std::optional<link::Identity> identity;
    if (how.tag) {
        try {
            identity = master.IdentifyByTag(*how.tag);
        } catch (const std::invalid_argument& error) {
            throw Refusal("--tag " + Shown(*how.tag) + ": " + ShownLine(error.what()));
        }
        if (!identity) {
            throw DeviceProblem("no device with the tag " + Shown(*how.tag) + " answered command 11 over " +
                                ShownLine(channel.Name()));
        }
    } else {
        identity = master.IdentifyByPollingAddress(how.pollingAddress);
        if (!identity) {
            throw DeviceProblem("no device answered command 0 at polling address " +
                                std::to_string(how.pollingAddress) + " over " + ShownLine(channel.Name()));
        }
    }
    const auto profile = refhost::DeviceProfile();
    const std::uint8_t manufacturer = ProfileByte(profile, "manufacturer_id");
    const std::uint8_t deviceType = ProfileByte(profile, "device_type");
    // Both bytes must match; a device that answers but is of another type raises DeviceProblem
    // with both identities shown.
    if (identity->manufacturerId != manufacturer || identity->deviceType != deviceType) {
        // From universal revision 7 on the device type is the expanded one, of two bytes.
        const int typeDigits = identity->universalRevision >= 7 ? 4 : 2;
        throw DeviceProblem("the device over " + ShownLine(channel.Name()) + " (" +
                            Maker(identity->manufacturerId) + ", device type " +
                            HexNumber(identity->deviceType, typeDigits) + ") is not a Veltra 50 (" +
                            Maker(manufacturer) + ", device type " + HexNumber(deviceType, 2) + ")");
    }
    return *identity;
}

std::string RetryText(const link::Retry& retry) {
    constexpr std::uint8_t kReadUniqueIdentifier = 0;
    constexpr std::uint8_t kReadUniqueIdentifierWithTag = 11;
    const std::string over = " over " + ShownLine(retry.channel);
    std::string text;
    // The polling-address wording is used only for command 0 at a short address. Command 0 at a
    // long address falls through to the generic wording.
    if (retry.command == kReadUniqueIdentifier && !retry.address.IsLong()) {
        text = "looking for the device at polling address " + std::to_string(retry.address.pollingAddress()) +
               over;
    } else if (retry.command == kReadUniqueIdentifierWithTag) {
        text = "looking for the device by its tag" + over;
    } else {
        text = "waiting for an answer to command " + std::to_string(retry.command) + over;
    }
    // The result reads like "waiting for an answer to command 3 over sim: (try 2 of 4)".
    return text + " (try " + std::to_string(retry.attempt) + " of " + std::to_string(retry.attempts) + ")";
}

std::string LinkProblem(const link::Channel& channel, const link::LinkError& error) {
    const std::string what = error.what();
    // Some errors already begin with the channel name, e.g. "sim: timeout"; these are kept as they
    // are. Any other error gets the name prefixed, so the name is shown once.
    return what.starts_with(channel.Name()) ? what : channel.Name() + ": " + what;
}

}  // namespace veltra::device_service
