// Reading other variables' current values, resolving references through arrays
// and collections, and reporting a reference that cannot be resolved.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "common/host_context.hpp"
#include "common/text.hpp"
#include "host/comps.hpp"

namespace veltra::refs {

// The current value of a variable: a new reference (name, kind Variable), the
// kernel's variable, its Value. Read afresh at every call.
host::Variant ReadVariableValue(const HostContext& context, std::string_view variable);

// Hands a text to the host's error list: ComponentModel.Errors, then Add.
void ReportReferenceError(const HostContext& context, std::string_view text);

// An element index: a constant, or the current value of a variable read when
// the element is resolved.
struct IndexVariable {
    std::string_view name;
};
using ElementIndex = std::variant<std::int16_t, IndexVariable>;

// The item kinds a site accepts for a member reached through an array element.
enum class MemberSite : std::uint8_t {
    CommandDataItem,  // Variable only
    MenuEntry,        // Variable, Menu, EditDisplay, Method
};

// Whether a member of that item kind may stand at the site.
constexpr bool SiteAccepts(MemberSite site, std::int32_t kind) {
    switch (site) {
        case MemberSite::CommandDataItem:
            return kind == host::kKindVariable;
        case MemberSite::MenuEntry:
            return kind == host::kKindVariable || kind == host::kKindMenu || kind == host::kKindEditDisplay ||
                   kind == host::kKindMethod;
    }
    return false;
}

// The reference of element `index` of `array`, or Nothing after reporting
// `nothingText`.
host::Ptr<host::IItemReference> ResolveArrayElement(const HostContext& context, std::string_view array,
                                                    const ElementIndex& index, std::string_view nothingText);

// The reference of member `member` of element `index` of `array`. A missing
// element is reported, and then the missing member too (the same text twice);
// a member of a kind the site does not accept is reported with `kindText`.
host::Ptr<host::IItemReference> ResolveElementMember(const HostContext& context, std::string_view array,
                                                     std::int16_t index, std::string_view member,
                                                     MemberSite site, std::string_view nothingText,
                                                     std::string_view kindText);

// The reference of member `member` of `collection`; nothing is checked or reported.
host::Ptr<host::IItemReference> ResolveCollectionMember(const HostContext& context, std::string_view collection,
                                                        std::string_view member);

// ---- the texts of reference errors ---------------------------------------------

inline constexpr text::Fixed kEvaluatesToNothing{"reference evaluates to Nothing"};
inline constexpr text::Fixed kMustBeVariable{"reference must evaluate to variable"};
inline constexpr text::Fixed kMustBeMenuEntry{
    "reference must evaluate to variables, menus, edit displays, or methods "};

// "<path>:<line right-aligned to 4>,<column right-aligned to 3>: <message>"
template <std::size_t P, std::size_t M>
consteval text::Fixed<P + 11 + M> ReferenceErrorText(const text::Fixed<P>& path, int line, int column,
                                                     const text::Fixed<M>& message) {
    if (line < 0 || line > 9999 || column < 0 || column > 999) throw "position does not fit its width";
    text::Fixed<11> position;
    auto put = [&](std::size_t at, int width, int number) {
        for (int i = width - 1; i >= 0; --i) {
            position.chars[at + static_cast<std::size_t>(i)] = number == 0 && i != width - 1 ? ' ' : char('0' + number % 10);
            number /= 10;
        }
    };
    position.chars[0] = ':';
    put(1, 4, line);
    position.chars[5] = ',';
    put(6, 3, column);
    position.chars[9] = ':';
    position.chars[10] = ' ';
    return path + position + message;
}

}  // namespace veltra::refs
