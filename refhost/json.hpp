// The JSON view of the host's objects, as ddhost prints them: every attribute
// named after the host member that holds it, in camelCase; what was never set
// left out; null where it was set to Nothing.
#pragma once

#include <nlohmann/json.hpp>

#include "host/object.hpp"
#include "host/types.hpp"
#include "host/variant.hpp"

namespace veltra::refhost {

class ErrorList;
class Host;

// {"name": ..., "kind": <code>}, or null for Nothing.
nlohmann::json ReferenceJson(const host::Ptr<host::IItemReference>& reference);

// A value the host received as a variant, with its type: {"I2": 15}, {"R8": 1e+21},
// {"STR": "..."}, {"EMPTY": null} ...
nlohmann::json VariantJson(const host::Variant& value);

// One item object of this host: a variable, command, menu, method, array,
// collection, refresh relation, or an item reference. Throws
// std::invalid_argument for any other object.
nlohmann::json ItemJson(const host::Ptr<host::IObject>& item);

// The texts in the error list, in order.
nlohmann::json ErrorsJson(const ErrorList& errors);

// What registration left: {"items": [refs], "commandList": [refs], "relationList": [refs]}.
nlohmann::json RegistrationJson(const Host& registered);

}  // namespace veltra::refhost
