// The JSON view of the host's objects, as front ends print them: every
// attribute named after the host member that holds it, in camelCase; what was
// never set left out; null where it was set to Nothing.
//
// The view is written once, as text (JsonWriter); the trees below are that
// text parsed, for callers that look things up in it.
#pragma once

#include <span>

#include <nlohmann/json.hpp>

#include "host/object.hpp"
#include "host/types.hpp"
#include "host/variant.hpp"
#include "refhost/json_writer.hpp"

namespace veltra::refhost {

class ErrorList;
class Host;

// Writes one item object of this host (a variable, command, menu, method, array,
// collection, refresh relation, or an item reference) with |merged| members
// added to it. Throws std::invalid_argument for any other object.
void WriteItemJson(JsonWriter& writer, const host::Ptr<host::IObject>& item,
                   std::span<const JsonMember> merged = {});

// {"name": ..., "kind": <code>}, or null for Nothing.
nlohmann::json ReferenceJson(const host::Ptr<host::IItemReference>& reference);

// A value the host received as a variant, with its type: {"I2": 15}, {"R8": 1e+21},
// {"STR": "..."}, {"EMPTY": null} ...
nlohmann::json VariantJson(const host::Variant& value);

// One item object as WriteItemJson writes it.
nlohmann::json ItemJson(const host::Ptr<host::IObject>& item);

// The texts in the error list, in order.
nlohmann::json ErrorsJson(const ErrorList& errors);

// What registration left: {"items": [refs], "commandList": [refs], "relationList": [refs]}.
nlohmann::json RegistrationJson(const Host& registered);

}  // namespace veltra::refhost
