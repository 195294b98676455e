// Reading every value of the device into the host, as the subcommands that
// talk to a device do it: a bar on a terminal while it reads, and a broken
// link said with how far the upload got.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "device_service/device.hpp"
#include "device_service/upload.hpp"
#include "link/channel.hpp"
#include "link/master.hpp"

namespace veltra::ddhost {

// The frames counted since |before|: the first upload's include the identification.
device_service::UploadReport UploadAll(device_service::Device& device, link::Master& master,
                                       const link::MasterCounts& before, const std::string& lang,
                                       std::ostream& err, bool progressBar);

// Runs |work| with the device on |channel|; false after one line on |err|
// when no Veltra 50 answers, an answer cannot be read, or the link fails.
bool TalkingTo(const link::Channel& channel, std::ostream& err, const std::function<void()>& work);

link::MasterCounts Since(const link::MasterCounts& now, const link::MasterCounts& before);

}  // namespace veltra::ddhost
