/*
 * Records calls made through the host as lines of text, naming objects by numbers and optionally
 * making chosen calls fail. Begin clears the per-run state, takes over any failure armed by
 * FailCall and numbers the arguments first. Each HostCall passes through Enter, which counts the
 * call, may throw an injected error, and records a complete line at once. An open line is kept
 * until Close, which appends it after any lines recorded in between. The trace_text overloads turn
 * values into the text used in those lines.
 */
#include "refhost/recorder.hpp"

#include <array>
#include <charconv>
#include <type_traits>
#include <utility>
#include <variant>

#include "hart/quote.hpp"
#include "refhost/host.hpp"
#include "refhost/object_kit.hpp"

namespace veltra::refhost {
namespace {

// std::to_chars with no precision writes the shortest text that reads back to the same value; if
// it fails, the result is "?".
template <class Number>
std::string Shortest(Number value) {
    std::array<char, 64> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc{}) return "?";
    return std::string(buffer.data(), end);
}

}  // namespace

std::string Quote(std::string_view text) { return hart::Quote(text); }

std::string ShortestForm(double value) { return Shortest(value); }
std::string ShortestForm(float value) { return Shortest(value); }

std::string ErrorLine(const host::Error& error) {
    // The source and the description both pass through Quote, and the number is written in
    // decimal.
    return "! Error(" + std::to_string(error.number()) + ", " + Quote(error.source()) + ", " +
           Quote(error.description()) + ")";
}

// ---- recorder ------------------------------------------------------------------

void Recorder::Begin(std::span<const host::Ptr<host::IObject>> arguments) {
    lines_.clear();
    numbers_.clear();
    numbered_.clear();
    // An armed failure applies only to the run that begins here; armed_ is emptied, so a later
    // Begin runs without it unless FailCall is called again.
    failing_ = std::exchange(armed_, std::nullopt);
    calls_ = 0;
    failedCall_ = false;
    // Arguments are marked before any call, so they get #1, #2, … in argument order.
    for (const auto& argument : arguments) Mark(argument);
}

std::string Recorder::Text() const {
    std::string text;
    for (const auto& line : lines_) text += line + "\n";
    return text;
}

std::string Recorder::Mark(const host::Ptr<const host::IObject>& object) {
    // A null object consumes no number.
    if (!object) return "Nothing";
    // The complete object, whichever interface it is seen through.
    const void* identity = dynamic_cast<const void*>(object.get());
    // Numbers start at 1 and follow first appearance. Marking A, then B, then A again yields "#1",
    // "#2", "#1".
    auto [it, added] = numbers_.try_emplace(identity, static_cast<int>(numbers_.size()) + 1);
    if (added) numbered_.push_back(object);
    std::string mark = "#";  // appended, not "#" + ...: GCC 12 warns falsely on that form (-Wrestrict)
    mark += std::to_string(it->second);
    return mark;
}

void Recorder::FailNext(std::string member, host::Error error) {
    // A second FailNext for the same member replaces the earlier error. Enter raises each entry
    // once and then erases it.
    failures_.insert_or_assign(std::move(member), std::move(error));
}

void Recorder::FailCall(std::size_t call, Failure failure, host::Error error) {
    armed_ = ArmedFailure{call, failure, std::move(error)};
}

bool Recorder::Counted() {
    ++calls_;
    // calls_ counts creations and entered calls together, starting at 1, so FailCall(3, …) hits
    // the third counted call.
    return failing_ && failing_->call == calls_;
}

void Recorder::Created(std::string_view iface, const host::Ptr<const host::IObject>& object) {
    // The throw comes before Append, so the failed creation leaves no "new" line.
    if (Counted() && failing_->failure == Failure::Raise) {
        failedCall_ = true;
        throw failing_->error;
    }
    Append("new " + std::string(iface) + " " + Mark(object));
}

bool Recorder::Enter(std::string_view iface, std::string_view member, const std::string& line, bool complete) {
    bool missing = false;
    if (Counted()) {
        // On a raise, the line is still recorded even if it is open, so the trace shows the
        // failing call. depth_ is not raised here.
        if (failing_->failure == Failure::Raise) {
            failedCall_ = true;
            lines_.push_back(line);
            throw failing_->error;
        }
        // A counted failure other than Raise reports "missing" only for an open call.
        missing = !complete;
    }
    if (!failures_.empty()) {
        const std::string key = std::string(iface) + "." + std::string(member);
        if (auto it = failures_.find(key); it != failures_.end()) {
            host::Error error = it->second;
            failures_.erase(it);
            lines_.push_back(line);
            throw error;
        }
    }
    // Open lines are appended later by HostCall::Close.
    if (complete) lines_.push_back(line);
    ++depth_;
    return missing;
}

// ---- value text ------------------------------------------------------------------

namespace trace_text {

std::string Of(Recorder&, bool value) { return value ? "True" : "False"; }

std::string Of(Recorder&, double value) { return ShortestForm(value); }

std::string Of(Recorder&, std::string_view text) { return Quote(text); }

std::string Of(Recorder& r, const host::Variant& value) {
    return std::visit(
        [&r](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            // Each stored alternative gets its own tag. For example, a float 2.5 becomes
            // "R4(2.5)"; anything unlisted is treated as an object and marked.
            if constexpr (std::is_same_v<T, host::Variant::EmptyTag>) return "EMPTY";
            else if constexpr (std::is_same_v<T, host::Variant::NullTag>) return "NULL";
            else if constexpr (std::is_same_v<T, std::int16_t>) return "I2(" + std::to_string(v) + ")";
            else if constexpr (std::is_same_v<T, std::int32_t>) return "I4(" + std::to_string(v) + ")";
            else if constexpr (std::is_same_v<T, std::uint8_t>) return "UI1(" + std::to_string(v) + ")";
            else if constexpr (std::is_same_v<T, float>) return "R4(" + ShortestForm(v) + ")";
            else if constexpr (std::is_same_v<T, double>) return "R8(" + ShortestForm(v) + ")";
            else if constexpr (std::is_same_v<T, bool>) return std::string("BOOL(") + (v ? "True" : "False") + ")";
            else if constexpr (std::is_same_v<T, std::string>) return "STR(" + Quote(v) + ")";
            else return "OBJ(" + r.Mark(v) + ")";
        },
        value.storage());
}

}  // namespace trace_text

// ---- one call ------------------------------------------------------------------

HostCall::HostCall(Recorder& recorder, std::string_view iface, std::string_view member, std::string line,
                   bool complete)
    : line_(std::move(line)) {
    // If Enter throws, construction stops here and Close never runs for this call.
    missing_ = recorder.Enter(iface, member, line_, complete);
    recorder_ = &recorder;
    open_ = !complete;
}

void HostCall::Close() {
    if (open_) recorder_->Append(std::move(line_));
    recorder_->Leave();
}

// The result has the form "#n Iface.Member". Marking self gives the object a number on its first
// mention.
std::string HostCall::Subject(Recorder& r, const HostObject& self, std::string_view iface, std::string_view member) {
    host::Ptr<const host::IObject> object = self.shared_from_this();
    return r.Mark(object) + " " + std::string(iface) + "." + std::string(member);
}

}  // namespace veltra::refhost
