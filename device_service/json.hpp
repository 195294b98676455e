// The JSON form of the service's views, for front ends that print or serve
// JSON: the one place it is written. Items are written as the host holds them
// (refhost's object view, through its writer); the rest from typed views.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "device_service/carrying.hpp"
#include "device_service/operations.hpp"
#include "device_service/tree.hpp"
#include "device_service/upload.hpp"
#include "device_service/views.hpp"
#include "host/variant.hpp"
#include "refhost/codec.hpp"
#include "refhost/json_view.hpp"
#include "refhost/method_run.hpp"

namespace veltra::device_service {

// The item as the host holds it after the operation, with "errors" (and
// "result" for validity operations, and "error" for a failure), and the
// members given.
void WriteOutcome(refhost::JsonWriter& writer, const Outcome& outcome,
                  std::span<const refhost::JsonMember> more = {});
// The same as one document's text.
std::string OutcomeJson(const Outcome& outcome);

// Every identity answer of KernelInformation.
nlohmann::json InfoJson(const ComponentInfo& info);

// Nested objects: {"kind", "name", "label", "value"?, "readOnly"?, "hidden"?, "cycle"?, "items"?}.
nlohmann::json TreeJson(const TreeNode& node);

// A value as JSON: numbers plain (a single-precision float in its shortest
// text: 9.8, not 9.800000190734863), NaN and infinities as text, null for
// EMPTY and NULL, bytes of a text that are not UTF-8 as U+FFFD.
nlohmann::ordered_json ValueJson(const host::Variant& value);
// A variable's value as ValueJson gives it; a secret's (an access code) as "****".
nlohmann::ordered_json VariableValueJson(std::string_view variable, const host::Variant& value);

// An upload: counts, what was refused or failed, and the values it stored.
nlohmann::json UploadJson(const UploadReport& report);
// Writes made: each value sent, its command and response code, and what was read back.
nlohmann::json WritesJson(const std::vector<WriteDone>& writes);

// What a method run did: the commands sent, the prompts and their answers,
// the values assigned and committed, the abort methods run, whether it was aborted.
nlohmann::ordered_json MethodRunJson(const refhost::MethodRun& run);

// The values a reply's data field assigns, in wire order: {"assigned": {...}}.
nlohmann::ordered_json DecodedJson(const std::vector<refhost::Assignment>& values);
// A data field the codec refused: {"error", "offset"}.
nlohmann::ordered_json FrameErrorJson(const refhost::FrameError& error);

}  // namespace veltra::device_service
