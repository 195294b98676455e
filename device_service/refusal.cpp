/*
 * Builds the one-line refusal for a name that is not registered under the kind expected.
 * RequireRegistered returns at once if the name is found under that kind. Otherwise it walks every
 * registered item once. Names of the asked kind go to NearestWord for a suggestion, and it
 * remembers the kind of the first item of another kind that has exactly the name. That other kind,
 * when found, is named instead of a suggestion. KindNoun supplies the nouns, and gives "item" for
 * kinds missing from its table.
 */
#include "device_service/refusal.hpp"

#include <array>
#include <optional>

#include "device_service/texts.hpp"
#include "refhost/host.hpp"
#include "refhost/model.hpp"
#include "refhost/objects.hpp"

namespace veltra::device_service {
namespace {

struct KindName {
    std::int32_t kind;
    std::string_view noun;
};

// A kind absent from this table is called "item" in messages.
constexpr std::array kKindNames = {
    KindName{host::kKindVariable, "variable"}, KindName{host::kKindCommand, "command"},
    KindName{host::kKindMenu, "menu"},         KindName{host::kKindEditDisplay, "edit display"},
    KindName{host::kKindMethod, "method"},     KindName{host::kKindRelation, "relation"},
    KindName{host::kKindArray, "array"},       KindName{host::kKindCollection, "collection"},
};

std::string WithArticle(std::string_view noun) {
    // The article follows only the first letter, checked against lowercase vowels: "edit display"
    // gives "an edit display", "menu" gives "a menu".
    const bool vowel =
        !noun.empty() && std::string_view("aeiou").find(noun.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(noun);
}

}  // namespace

std::string_view KindNoun(std::int32_t kind) {
    for (const auto& [code, noun] : kKindNames) {
        if (code == kind) return noun;
    }
    return "item";
}

void RequireRegistered(const refhost::Host& host, std::string_view name, std::int32_t kind,
                       std::string_view context) {
    if (host.items().Find(name, kind)) return;
    std::optional<std::int32_t> registeredKind;
    NearestWord nearest(name);
    // One buffer is handed to NameOf for every item in turn.
    std::string fetched;
    for (const auto& item : host.items().items()) {
        const auto reference = refhost::ReferenceOf(item);
        const std::int32_t itemKind = refhost::KindOf(reference);
        const std::string_view itemName = refhost::NameOf(reference, fetched);
        if (itemKind == kind) {
            nearest.Consider(itemName);
        } else if (!registeredKind && itemName == name) {
            registeredKind = itemKind;
        }
    }
    // With context "--var", a variable name "tmep" and nearest "temp", this yields "--var: no
    // variable named " + Shown("tmep") + "; did you mean " + Shown("temp") + "?".
    std::string message = context.empty() ? std::string() : std::string(context) + ": ";
    message += "no " + std::string(KindNoun(kind)) + " named " + Shown(name);
    if (registeredKind) {
        message += " (it names " + WithArticle(KindNoun(*registeredKind)) + ")";
    } else if (nearest.Best()) {
        message += "; did you mean " + Shown(*nearest.Best()) + "?";
    }
    throw Refusal(message);
}

}  // namespace veltra::device_service
