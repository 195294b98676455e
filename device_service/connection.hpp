// The way to a device: the channel an address opens (sim: is a simulated
// Veltra 50 in this process, starting from the device profile), and the
// identification that finds the device on it and refuses any other device.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "device_service/carrying.hpp"
#include "link/channel.hpp"
#include "link/master.hpp"

namespace veltra::device_service {

// A channel opened for an address. A Refusal for an address that does not
// read as one; link::LinkError when the channel cannot be opened.
std::unique_ptr<link::Channel> OpenChannel(const std::string& address, std::chrono::milliseconds timeout);

// How to find the device on the channel.
struct Identification {
    std::optional<std::string> tag;   // command 11 at the broadcast address
    std::uint8_t pollingAddress = 0;  // else command 0 at this address
};

// Identifies the device and checks it is the device this description is for
// (the profile's manufacturer_id and device_type): DeviceProblem otherwise,
// and a Refusal for a tag that cannot be sent.
link::Identity IdentifyVeltra(link::Master& master, const link::Channel& channel, const Identification& how);

// A request the master sends again, as one line tells someone waiting:
// "looking for the device at polling address 0 over udp://10.0.0.7:5094 (try 2 of 4)".
std::string RetryText(const link::Retry& retry);

// A failed channel's error as a line says it, the channel named once.
std::string LinkProblem(const link::Channel& channel, const link::LinkError& error);

// "manufacturer 0x26 NAME": the maker from the manufacturer table where it
// names the code.
std::string Maker(std::uint16_t manufacturerId);

}  // namespace veltra::device_service
