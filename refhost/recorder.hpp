// The host-call trace: one line per call the component makes on a host object,
// with objects numbered in order of first appearance so that a trace does not
// depend on addresses or on the host's internals.
//
//   new IItemReference #7                   the component created an object
//   #3 IDevVariable.Label = "Flow"          property set
//   #8 IVariableClassSet.Item(2) = True     indexed property set
//   #3 IDevVariable.Classes -> #8           property get
//   #1 IKernel.GetVariable(#9) -> #10       call with a result
//   #4 IItemRefList.Add(#7, 1, 0)           call without one
//   ! Error(-2147024809, "src", "text")     the operation ended in a failure
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/error.hpp"
#include "host/object.hpp"
#include "host/variant.hpp"

namespace veltra::refhost {

class HostObject;
class Host;


// A string in double quotes; only '"', CR and LF are escaped.
std::string Quote(std::string_view text);
// The shortest decimal form that reads back as exactly the same number.
std::string ShortestForm(double value);
std::string ShortestForm(float value);
// The closing line of an operation that failed: ! Error(<number>, "<source>", "<description>").
std::string ErrorLine(const host::Error& error);

class Recorder {
public:
    // Starts a traced operation: earlier lines and numbers are forgotten, then the
    // operation's argument objects are numbered in order (#1, #2, ...).
    void Begin(std::span<const host::Ptr<host::IObject>> arguments);
    void Begin(std::initializer_list<host::Ptr<host::IObject>> arguments) {
        Begin(std::span<const host::Ptr<host::IObject>>(arguments.begin(), arguments.size()));
    }

    const std::vector<std::string>& Lines() const { return lines_; }
    // The lines, each ended by a line feed.
    std::string Text() const;
    void Append(std::string line) { lines_.push_back(std::move(line)); }

    // "#n" for an object (numbered at first sight), "Nothing" for none.
    std::string Mark(const host::Ptr<const host::IObject>& object);

    // Test hook: the next traced call of "Interface.Member" (a get or a set of a
    // property alike) is recorded and then throws this error instead of running.
    void FailNext(std::string member, host::Error error);

    // How a host call fails: it raises an error, or it has nothing to give
    // (Nothing for an object, EMPTY for a variant, zero, False or "" otherwise).
    enum class Failure { Raise, Missing };
    // Test hook: the call-th call of the next traced operation, counted from 1 as
    // its trace counts lines, fails. Raise: the call is recorded (a creation is
    // not: it made nothing) and throws `error` instead of running. Missing: the
    // call runs and then returns the missing value instead of its own; a call
    // without a result is left as it is, and so is a creation: a creation
    // service that succeeds has made an object.
    void FailCall(std::size_t call, Failure failure, host::Error error = host::Error(0, "", ""));
    // The calls the last traced operation made (creations included), and whether
    // the call armed for it was there and changed by FailCall.
    std::size_t Calls() const { return calls_; }
    bool FailedCall() const { return failedCall_; }

    // Records "new I #n" for an object the component had the host create; an
    // armed raise fails the creation instead.
    void Created(std::string_view iface, const host::Ptr<const host::IObject>& object);

    // The recorder that takes the call being entered on this thread now: the one
    // of the traced operation that runs, unless the call is made by the host
    // itself from inside another traced call. Null otherwise.
    static Recorder* Listening() {
        Recorder* recorder = current_;
        return recorder && recorder->depth_ == 0 ? recorder : nullptr;
    }

private:
    friend class HostCall;
    friend class Host;

    // The recorder of the operation that runs on this thread, or null. The
    // component hands neither the creation service nor a host call its host, so
    // they find the recorder here. Only Host's own run functions set it, each for
    // its length (Current): a traced run its host's recorder, untraced work none;
    // outside them nothing is recorded.
    static inline constinit thread_local Recorder* current_ = nullptr;

    class Current {
    public:
        explicit Current(Recorder* recorder) : previous_(current_) { current_ = recorder; }
        ~Current() { current_ = previous_; }
        Current(const Current&) = delete;
        Current& operator=(const Current&) = delete;

    private:
        Recorder* previous_;
    };

    // A call is entered: an armed failure records the line and throws; a complete
    // line is recorded now. Host calls made inside it go unrecorded.
    // Returns whether the call returns the missing value.
    bool Enter(std::string_view iface, std::string_view member, const std::string& line, bool complete);
    // Counts a call; true when the armed failure is this call's.
    bool Counted();
    void Leave() { --depth_; }

    int depth_ = 0;
    std::vector<std::string> lines_;
    std::unordered_map<const void*, int> numbers_;
    // Numbered objects stay alive for the operation, so no address is reused for
    // another object while its number stands.
    std::vector<std::shared_ptr<const void>> numbered_;
    std::map<std::string, host::Error, std::less<>> failures_;

    struct ArmedFailure {
        std::size_t call;
        Failure failure;
        host::Error error;
    };
    std::optional<ArmedFailure> armed_;    // for the next operation
    std::optional<ArmedFailure> failing_;  // in the current one
    std::size_t calls_ = 0;
    bool failedCall_ = false;
};

// ---- value text --------------------------------------------------------------

namespace trace_text {

std::string Of(Recorder&, bool value);
std::string Of(Recorder&, double value);
std::string Of(Recorder&, std::string_view text);
inline std::string Of(Recorder& r, const std::string& text) { return Of(r, std::string_view(text)); }
inline std::string Of(Recorder& r, const char* text) { return Of(r, std::string_view(text)); }
std::string Of(Recorder&, const host::Variant& value);

template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string Of(Recorder&, T value) {
    return std::to_string(+value);
}

template <class T>
std::string Of(Recorder& r, const host::Ptr<T>& object) {
    return r.Mark(object);
}

// "a, b, c"
template <class... Args>
std::string List([[maybe_unused]] Recorder& r, const Args&... args) {
    std::string text;
    [[maybe_unused]] bool first = true;
    // A comma fold runs left to right.
    ((text += first ? "" : ", ", text += Of(r, args), first = false), ...);
    return text;
}

}  // namespace trace_text

// One host call, traced from entry to exit. Created at the top of a host member;
// while it lives, calls the host makes on its own objects are not recorded.
//
//   void EnumValue::Value(std::int32_t v) { auto call = HostCall::Set(*this, "IEnumValue", "Value", v); ... }
//   Ptr<IObject> Kernel::GetVariable(...)  { auto call = HostCall::Query(...); return call.Returns(result); }
class [[nodiscard]] HostCall {
public:
    // Lines are built piece by piece, left to right, so objects are numbered in
    // the order they appear in the line.

    // "#s I.M = v"
    template <class V>
    static HostCall Set(const HostObject& self, std::string_view iface, std::string_view member, const V& value) {
        Recorder* r = Recorder::Listening();
        if (!r) return HostCall();
        return Traced(*r, iface, member, true, [&] {
            std::string line = Subject(*r, self, iface, member);
            line += " = ";
            line += trace_text::Of(*r, value);
            return line;
        });
    }

    // "#s I.M(i) = v"
    template <class I, class V>
    static HostCall SetAt(const HostObject& self, std::string_view iface, std::string_view member, const I& index,
                          const V& value) {
        Recorder* r = Recorder::Listening();
        if (!r) return HostCall();
        return Traced(*r, iface, member, true, [&] {
            std::string line = Subject(*r, self, iface, member);
            line += "(";
            line += trace_text::Of(*r, index);
            line += ") = ";
            line += trace_text::Of(*r, value);
            return line;
        });
    }

    // "#s I.M(a, b)": a call without a result, recorded on entry.
    template <class... Args>
    static HostCall Invoke(const HostObject& self, std::string_view iface, std::string_view member,
                           const Args&... args) {
        Recorder* r = Recorder::Listening();
        if (!r) return HostCall();
        return Traced(*r, iface, member, true, [&] { return CallLine(*r, self, iface, member, args...); });
    }

    // "#s I.M -> r": a property get, completed by Returns.
    static HostCall Get(const HostObject& self, std::string_view iface, std::string_view member) {
        Recorder* r = Recorder::Listening();
        if (!r) return HostCall();
        return Traced(*r, iface, member, false, [&] { return Subject(*r, self, iface, member); });
    }

    // "#s I.M(a, b) -> r": a call or indexed get with a result, completed by Returns.
    template <class... Args>
    static HostCall Query(const HostObject& self, std::string_view iface, std::string_view member,
                          const Args&... args) {
        Recorder* r = Recorder::Listening();
        if (!r) return HostCall();
        return Traced(*r, iface, member, false, [&] { return CallLine(*r, self, iface, member, args...); });
    }

    // Records the result and hands it back (the missing value instead, when
    // the call was made to fail that way).
    template <class R>
    R Returns(R result) {
        if (recorder_ && open_) {
            if (missing_) {
                result = R{};
                recorder_->failedCall_ = true;
            }
            recorder_->Append(line_ + " -> " + trace_text::Of(*recorder_, result));
            open_ = false;
        }
        return result;
    }

    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;
    // A get or query left by an exception is recorded without a result.
    ~HostCall() {
        if (recorder_) Close();
    }

private:
    HostCall() = default;
    // A call that is recorded, its line made by |line|: out of the way of the
    // untraced path, which every host call takes while nothing records.
    template <class MakeLine>
    [[gnu::cold]] [[gnu::noinline]] static HostCall Traced(Recorder& r, std::string_view iface,
                                                            std::string_view member, bool complete,
                                                            const MakeLine& line) {
        return HostCall(r, iface, member, line(), complete);
    }
    void Close();
    HostCall(Recorder& recorder, std::string_view iface, std::string_view member, std::string line, bool complete);
    static std::string Subject(Recorder& r, const HostObject& self, std::string_view iface, std::string_view member);
    template <class... Args>
    static std::string CallLine(Recorder& r, const HostObject& self, std::string_view iface, std::string_view member,
                                const Args&... args) {
        std::string line = Subject(r, self, iface, member);
        line += "(";
        line += trace_text::List(r, args...);
        line += ")";
        return line;
    }

    Recorder* recorder_ = nullptr;
    std::string line_;
    bool open_ = false;
    bool missing_ = false;
};

}  // namespace veltra::refhost
