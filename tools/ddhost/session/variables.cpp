
/*
 * Shows and edits the session's variables. ShowVariable and ShowType print a variable's value,
 * state, format, unit, choices, bit masks and limits from its computed detail. Edit checks
 * validity and writability, runs the pre-edit actions, takes a value from the line or by asking,
 * and then either keeps it in the host or writes it to the device inside Talking before running
 * the post-edit actions. ValueFor turns typing refusals into Mistakes. CheckedValue adds the
 * checks of the command that would carry the value, or of the type alone when no command does.
 */
#include "device_service/carrying.hpp"
#include "device_service/refusal.hpp"
#include "device_service/typing.hpp"
#include "device_service/values.hpp"
#include "refhost/type_kinds.hpp"
#include "tools/ddhost/session/terminal_session.hpp"

namespace veltra::ddhost::terminal {

using namespace device_service;
namespace kind = refhost::kind;

namespace {

// A word of ShowType's column, blanks after it to the values' column.
std::string Padded(std::string_view word) {
    std::string padded(word);
    // The word is padded by two blanks and to at least 8 characters. "unit" (4) and "limits" (6)
    // both become 8 wide; a 7-letter translation becomes 9 and pushes its value one column right.
    padded.resize(std::max<std::size_t>(padded.size() + 2, 8), ' ');
    return padded;
}

}  // namespace

std::string TerminalSession::ValueShown(const std::string& name) {
    auto items = Views();
    return ShownValueOf(name, items.Variable(name).value);
}

void TerminalSession::ShowType(const VariableDetail& described) {
    const auto* type = described.type;
    if (!type) return;
    // -1 when the kind is unset, which matches neither enumerated kind below.
    const std::int32_t typeKind = type->kind.value_or(-1);
    // The edit format wins over the display format when both are set.
    if (type->editFormat || type->displayFormat) {
        out_ << "  " << Padded(Word("format", lang_))
             << type->editFormat.value_or(type->displayFormat.value_or("")) << '\n';
    }
    if (!described.unit.empty()) out_ << "  " << Padded(Word("unit", lang_)) << described.unit << '\n';
    if (typeKind == kind::kEnumerated && !type->enumValues.empty()) {
        out_ << "  " << Word("choose-one", lang_) << '\n';
        for (const auto& [value, entry] : type->enumValues) {
            auto own = refhost::OwnOf<refhost::EnumValue>(entry);
            out_ << "    " << value << "  "
                 << (own ? PickLanguage(own->state().description.value_or(""), lang_) : "") << '\n';
        }
    }
    if (typeKind == kind::kBitEnumerated && !type->bitEnumValues.empty()) {
        out_ << "  " << Word("bits", lang_) << '\n';
        for (const auto& [mask, entry] : type->bitEnumValues) {
            auto own = refhost::OwnOf<refhost::BitEnumValue>(entry);
            out_ << "    " << HexNumber(static_cast<std::uint32_t>(mask), 2) << "  "
                 << (own ? PickLanguage(own->state().description.value_or(""), lang_) : "") << '\n';
        }
    }
    std::set<std::int32_t> ranges;
    // Ranges are the union of both maps' keys, so a range with only a minimum or only a maximum is
    // still listed, its missing side shown as "...".
    for (const auto& [range, unused] : type->minValues) ranges.insert(range);
    for (const auto& [range, unused] : type->maxValues) ranges.insert(range);
    for (std::int32_t range : ranges) {
        const auto min = type->minValues.find(range);
        const auto max = type->maxValues.find(range);
        out_ << "  " << Padded(Word("limits", lang_))
             << Word("range", lang_,
                     {min == type->minValues.end() ? "..." : ValueText(min->second),
                      max == type->maxValues.end() ? "..." : ValueText(max->second)})
             << '\n';
    }
}

void TerminalSession::ShowVariable(const std::string& name) {
    const VariableDetail described = Views().Detail(name);
    out_ << described.label << " (" << name << "): " << ValueShown(name) << '\n';
    if (!described.valid) out_ << "  not valid now\n";
    if (!described.writable) out_ << "  read-only now" << AccessHint() << '\n';
    ShowType(described);
    for (const auto& action : described.preEdit) out_ << "  before an edit: " << action << '\n';
    for (const auto& action : described.postEdit) out_ << "  after an edit:  " << action << '\n';
}

std::string TerminalSession::AccessHint() {
    const auto state = device_.host().Value("HMISTATELOCKING");
    // Only a numeric 0 gives the locked hint. A non-numeric or other value adds nothing.
    if (state.isNumeric() && state.toDouble() == 0) return std::string(Word("locked-hint", lang_));
    return "";
}

host::Variant TerminalSession::ValueFor(const std::string& name, const VariableDetail& described,
                                        const std::string& text) {
    try {
        return ValueFromText(name, described.label, described.type, text, lang_);
    } catch (const Refusal& refusal) {
        throw Mistake{refusal.what()};
    }
}

host::Variant TerminalSession::CheckedValue(const std::string& name, const VariableDetail& described,
                                            const std::optional<Carrier>& write, const std::string& text) {
    const host::Variant value = ValueFor(name, described, text);
    // With a write carrier, the value is checked against the device and that command. Without one,
    // only the type is checked, and a variable with no type is not checked at all.
    const auto problem = write ? ValueProblem(device_, name, value, *write)
                               : (described.type ? TypeProblem(*described.type, value) : std::nullopt);
    // The value is the person's text: escaped with the rest of the line.
    if (problem)
        throw Mistake{
            ShownLine(described.label + ": " + ShownValueOf(name, ValueText(value)) + " " + *problem)};
    return value;
}

void TerminalSession::Edit(const std::string& name, std::optional<std::string> text) {
    VariableDetail described = Views().Detail(name);
    if (!described.valid) throw Mistake{Word("not-valid-now", lang_, {described.label})};
    // Validity is checked before writability, so an invalid read-only variable reports only that
    // it is not valid.
    if (!described.writable) throw Mistake{Word("read-only-now", lang_, {described.label}) + AccessHint()};
    for (const auto& action : described.preEdit) {
        if (!RunAction(action))
            throw Mistake{"edit of " + described.label + " cancelled: " + action + " was aborted"};
    }
    // The carrier lookup below also comes after the pre-edit actions, for the same reason.
    described = Views().Detail(name);  // the actions may have changed the choices
    out_ << Word("is", lang_, {described.label + " (" + name + ")", ValueShown(name)}) << '\n';
    const auto write = CarrierFor(device_, name, kWriteOperation);
    host::Variant value;
    if (text) {
        try {
            value = CheckedValue(name, described, write, *text);
        } catch (const Mistake& mistake) {
            // A value given on the line gets one attempt. A bad one ends the edit with nothing
            // sent, unlike the asked value below, which is asked again.
            throw Mistake{mistake.text + "; " + std::string(Word("nothing-sent", lang_))};
        }
    } else {
        ShowType(described);
        // Asked again until the value checks out, or kept.
        while (true) {
            // A secret variable's answer is not echoed at a terminal.
            const std::string answer = Ask(Word("new-value", lang_), IsSecret(name));
            if (answer.empty()) {
                out_ << Word("unchanged", lang_) << '\n';
                return;
            }
            try {
                value = CheckedValue(name, described, write, answer);
                break;
            } catch (const Mistake& mistake) {
                out_ << mistake.text << "; " << Word("again", lang_) << '\n';
            }
        }
    }

    // With no carrier, the value lives only in the host and is not pending. Offline with a
    // carrier, it joins pending_ for a later download or save.
    if (!write || options_.offline) {
        device_.host().SetValue(name, value);
        if (write) pending_.insert(name);
        out_ << described.label << " = " << ValueShown(name) << ' '
             << (!write           ? Word("kept-in-host", lang_)
                 : configuration_ ? Word("kept-until-save", lang_)
                                  : Word("kept-for-download", lang_))
             << '\n';
    } else {
        // When the write fails, the function returns below and the post-edit actions do not run.
        const bool written = Talking([&] {
            const auto done =
                WriteVariable(device_, *master_, name, value, *write,
                              CarrierFor(device_, name, kReadOperation), lang_, "write " + name, "edit");
            out_ << Word("sent-with", lang_, {std::to_string(done.command)});
            if (done.responseCode != 0) {
                // The unary plus promotes a small integer type to int, so the code prints as
                // digits rather than as a character.
                out_ << " (" << Word("response-code", lang_, {std::to_string(+done.responseCode)})
                     << (done.responseText.empty()
                             ? ""
                             : ": " + std::string(PickLanguage(done.responseText, lang_)))
                     << ")";
            }
            out_ << "; " << Word("read-back", lang_, {ValueShown(name)}) << '\n';
        });
        if (!written) {
            out_ << Word("unchanged-no-post", lang_, {described.label}) << '\n';
            return;
        }
    }
    // Post-edit actions run after both kept and written values, and their abort results are not
    // checked.
    for (const auto& action : described.postEdit) RunAction(action);
    device_.Recompute();
}

}  // namespace veltra::ddhost::terminal
