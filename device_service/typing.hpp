// What a person types for a variable, read as a value of its computed type:
// the one reading every front end uses (a terminal's line, a browser's field,
// a method's prompt).
#pragma once

#include <string>
#include <string_view>

#include "host/variant.hpp"
#include "refhost/objects.hpp"

namespace veltra::device_service {

// |text| as a value of |type| (none: read as a number): a text for ASCII,
// packed ASCII and date variables (surrounding quotes dropped); an
// enumeration's entry by its number or its text in |lang|; bits as their sum,
// 0x.., or their texts joined with +; otherwise a number as ParseValue reads
// it. A Refusal saying why, quoting the text through Shown() (an access code's
// as ****), otherwise. |label| names the variable in the refusal.
host::Variant ValueFromText(const std::string& variable, const std::string& label,
                            const refhost::VariableTypeState* type, const std::string& text,
                            std::string_view lang);

}  // namespace veltra::device_service
