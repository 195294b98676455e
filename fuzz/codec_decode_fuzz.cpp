// The codec's reply decoder over any bytes: the first byte picks one
// transaction of one command (in registration order), the rest is the reply's
// data field. What it assigns must show as JSON and frame again; a FrameError
// is a result.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "refhost/codec.hpp"
#include "refhost/host.hpp"
#include "refhost/objects.hpp"
#include "device_service/device.hpp"
#include "device_service/values.hpp"
#include "device_service/json.hpp"

namespace {

namespace device_service = veltra::device_service;
namespace refhost = veltra::refhost;

class Fixture {
public:
    Fixture() {
        auto& host = device_.host();
        refhost::Codec codec(host, device_.model());
        for (const auto& entry : host.commandList().entries()) {
            const std::string command = refhost::NameOf(entry);
            const auto described = codec.DescribeCommand(command);
            auto list = std::dynamic_pointer_cast<refhost::TransactionList>(
                described->state().transactions.value_or(nullptr));
            for (const auto& transaction : list->entries()) {
                const auto number = std::dynamic_pointer_cast<refhost::Transaction>(transaction)->state().number;
                exchanges_.push_back(codec.Describe(command, number));
            }
        }
    }

    void Run(std::size_t choice, std::span<const std::uint8_t> reply) {
        auto& host = device_.host();
        refhost::Codec codec(host, device_.model());
        const refhost::Exchange& exchange = exchanges_[choice % exchanges_.size()];
        std::vector<refhost::Assignment> before;
        try {
            const auto values = codec.Decode(exchange.reply, reply);
            // As `ddhost decode --json` shows them.
            for (const auto& [variable, value] : values) {
                (void)device_service::ValueJson(value).dump();
                before.push_back({variable, host.StoredValue(variable)});
            }
            codec.Assign(values);
            (void)codec.Frame(exchange.request);
        } catch (const refhost::FrameError&) {
        }
        // Back to the profile; restoring what was assigned costs less than a reset.
        for (auto& [variable, value] : before) host.SetValue(std::move(variable), std::move(value));
    }

private:
    device_service::Device device_;
    std::vector<refhost::Exchange> exchanges_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static Fixture fixture;  // describing every command costs far more than one decode
    fixture.Run(data[0], std::span<const std::uint8_t>(data + 1, size - 1));
    return 0;
}
