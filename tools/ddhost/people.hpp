// ddhost's output for people: one language, values with units and texts.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/comps.hpp"
#include "operations.hpp"
#include "session.hpp"

namespace veltra::ddhost {

// Every identity answer of KernelInformation, as the host receives it.
nlohmann::json InfoJson(host::IKernelInformation& information);
void PrintInfo(std::ostream& out, host::IKernelInformation& information);

// A computed variable's current value as people read it: scaled, with its
// unit and the text of its enumeration entry.
std::string ValueForPeople(Session& session, const std::string& name, const nlohmann::json& item,
                           std::string_view lang);

// One computed item: its label, and what a person wants to see of its kind.
void PrintItem(std::ostream& out, Session& session, const std::string& name, const Outcome& outcome,
               std::string_view lang);

}  // namespace veltra::ddhost
