#include <charconv>
#include <sstream>

#include "device_service/carrying.hpp"
#include "device_service/values.hpp"
#include "refhost/type_kinds.hpp"
#include "tools/ddhost/session/terminal_session.hpp"

namespace veltra::ddhost::terminal {

using namespace device_service;
namespace kind = refhost::kind;

std::string TerminalSession::ValueShown(const std::string& name) {
    auto items = Views();
    return items.Variable(name).value;
}

void TerminalSession::ShowType(const VariableDetail& described) {
    const auto* type = described.type;
    if (!type) return;
    const std::int32_t typeKind = type->kind.value_or(-1);
    if (type->editFormat || type->displayFormat) {
        out_ << "  format  " << type->editFormat.value_or(type->displayFormat.value_or("")) << '\n';
    }
    if (!described.unit.empty()) out_ << "  unit    " << described.unit << '\n';
    if (typeKind == kind::kEnumerated && !type->enumValues.empty()) {
        out_ << "  choose one of:\n";
        for (const auto& [value, entry] : type->enumValues) {
            auto own = refhost::OwnOf<refhost::EnumValue>(entry);
            out_ << "    " << value << "  "
                 << (own ? PickLanguage(own->state().description.value_or(""), lang_) : "") << '\n';
        }
    }
    if (typeKind == kind::kBitEnumerated && !type->bitEnumValues.empty()) {
        out_ << "  bits (give their sum, 0x.. or their texts joined with +):\n";
        for (const auto& [mask, entry] : type->bitEnumValues) {
            auto own = refhost::OwnOf<refhost::BitEnumValue>(entry);
            out_ << "    " << HexNumber(static_cast<std::uint32_t>(mask), 2) << "  "
                 << (own ? PickLanguage(own->state().description.value_or(""), lang_) : "") << '\n';
        }
    }
    std::set<std::int32_t> ranges;
    for (const auto& [range, unused] : type->minValues) ranges.insert(range);
    for (const auto& [range, unused] : type->maxValues) ranges.insert(range);
    for (std::int32_t range : ranges) {
        const auto min = type->minValues.find(range);
        const auto max = type->maxValues.find(range);
        out_ << "  limits  " << (min == type->minValues.end() ? "..." : ValueText(min->second)) << " to "
             << (max == type->maxValues.end() ? "..." : ValueText(max->second)) << '\n';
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
    if (state.isNumeric() && state.toDouble() == 0) return " (the device is locked: enter the access code)";
    return "";
}

// The text typed, as a value of the variable's type; a Mistake otherwise.
host::Variant TerminalSession::ValueFor(const VariableDetail& described, const std::string& text) {
    const std::int32_t typeKind = described.type ? described.type->kind.value_or(-1) : -1;
    if (typeKind == kind::kAscii || typeKind == kind::kPackedAscii || typeKind == kind::kDate) {
        std::string value = text;
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return host::Variant::Str(value);
    }
    if (typeKind == kind::kEnumerated && described.type) {
        for (const auto& [value, entry] : described.type->enumValues) {
            auto own = refhost::OwnOf<refhost::EnumValue>(entry);
            if (own && Lower(PickLanguage(own->state().description.value_or(""), lang_)) == Lower(text)) {
                return host::Variant::I4(value);
            }
        }
    }
    if (typeKind == kind::kBitEnumerated && described.type) {
        std::int64_t bits = 0;
        std::istringstream parts(text);
        std::string part;
        bool any = false;
        while (std::getline(parts, part, '+')) {
            part = Trimmed(part);
            std::int64_t mask = -1;
            if (part.starts_with("0x") || part.starts_with("0X")) {
                std::uint32_t hex = 0;
                const auto [end, error] =
                    std::from_chars(part.data() + 2, part.data() + part.size(), hex, 16);
                if (error == std::errc() && end == part.data() + part.size() && part.size() > 2) mask = hex;
            } else if (const auto number = IntText(part); number && *number >= 0) {
                mask = *number;
            } else {
                for (const auto& [value, entry] : described.type->bitEnumValues) {
                    auto own = refhost::OwnOf<refhost::BitEnumValue>(entry);
                    if (own &&
                        Lower(PickLanguage(own->state().description.value_or(""), lang_)) == Lower(part)) {
                        mask = value;
                    }
                }
            }
            if (mask < 0) throw Mistake{Shown(part) + " is no bit of " + described.label};
            bits |= mask;
            any = true;
        }
        if (any) return host::Variant::I4(static_cast<std::int32_t>(bits));
    }
    const auto value = ParseValue(text);
    if (!value || !value->isNumeric()) {
        if (typeKind == kind::kEnumerated) throw Mistake{Shown(text) + " is no choice of " + described.label};
        if (const auto range = IntegerRangeProblem(text)) throw Mistake{Shown(text) + ": " + *range};
        throw Mistake{Shown(text) + " is not a number"};
    }
    return *value;
}

void TerminalSession::Edit(const std::string& name, std::optional<std::string> text) {
    VariableDetail described = Views().Detail(name);
    if (!described.valid) throw Mistake{described.label + " is not valid now: it cannot be edited"};
    if (!described.writable) throw Mistake{described.label + " is read-only now" + AccessHint()};
    for (const auto& action : described.preEdit) {
        if (!RunAction(action))
            throw Mistake{"edit of " + described.label + " cancelled: " + action + " was aborted"};
    }
    described = Views().Detail(name);  // the actions may have changed the choices
    out_ << described.label << " (" << name << ") is " << ValueShown(name) << '\n';
    if (!text) {
        ShowType(described);
        text = Ask("new value (empty: keep): ");
        if (text->empty()) {
            out_ << "unchanged\n";
            return;
        }
    }
    const host::Variant value = ValueFor(described, *text);
    const auto write = CarrierFor(device_, name, kWriteOperation);
    const auto problem = write ? ValueProblem(device_, name, value, *write)
                               : (described.type ? TypeProblem(*described.type, value) : std::nullopt);
    if (problem) {
        // The value is the person's text: escaped with the rest of the line.
        throw Mistake{ShownLine(described.label + ": " + ValueText(value) + " " + *problem) +
                      "; nothing sent"};
    }

    if (!write || options_.offline) {
        device_.host().SetValue(name, value);
        if (write) pending_.insert(name);
        out_ << described.label << " = " << ValueShown(name)
             << (write ? " (kept for download)" : " (kept in the host; no command carries it)") << '\n';
    } else {
        const bool written = Talking([&] {
            const auto done =
                WriteVariable(device_, master_, name, value, *write,
                              CarrierFor(device_, name, kReadOperation), lang_, "write " + name);
            out_ << "sent with command " << done.command;
            if (done.responseCode != 0) {
                out_ << " (response code " << +done.responseCode
                     << (done.responseText.empty()
                             ? ""
                             : ": " + std::string(PickLanguage(done.responseText, lang_)))
                     << ")";
            }
            out_ << "; read back: " << ValueShown(name) << '\n';
        });
        if (!written) {
            out_ << described.label << " is unchanged; its post-edit actions did not run\n";
            return;
        }
    }
    for (const auto& action : described.postEdit) RunAction(action);
    device_.Recompute();
    ShowMenu();
}

}  // namespace veltra::ddhost::terminal
