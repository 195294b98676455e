// Every value an upload of the simulated Veltra 50 reads, as a configuration
// to keep: what the store's tests and its benchmark save, export and compare.
#pragma once

#include <chrono>

#include "device_service/connection.hpp"
#include "device_service/device.hpp"
#include "device_service/upload.hpp"
#include "link/master.hpp"
#include "refhost/upload.hpp"
#include "store/store.hpp"

namespace veltra::test_support {

inline store::Configuration SimulatedUpload() {
    device_service::Device device;
    auto channel = device_service::OpenChannel("sim:", std::chrono::milliseconds(1000));
    link::Master master(*channel, {});
    const auto identity = device_service::IdentifyVeltra(master, *channel, {});
    refhost::Upload upload(device.host(), device.model());
    upload.Run(master.Link());
    return {.device = {identity.manufacturerId, identity.deviceType, identity.deviceId},
            .tag = "FT-1042",
            .takenAt = "2026-12-14T18:30:05Z",
            .description = store::ThisDescription(),
            .origin = store::Origin::Upload,
            .values = device_service::ReportUpload(upload, master.counts(), device.host(), "en").values};
}

}  // namespace veltra::test_support
