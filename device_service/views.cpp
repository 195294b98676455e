/*
 * Builds what front ends show of a device's items: menus with their entries, tree nodes for
 * variables and methods, a variable's details, values with scaling, format, unit and entry text,
 * summaries of an operation's outcome, and the component's kernel information. Menu, Variable and
 * Method first compute the item through its attributes operation and then read its state, keeping
 * any computation error as the view's failure. ItemViews records how many host error texts existed
 * when it was made, and errors() returns only the texts added since.
 */
#include "device_service/views.hpp"

#include <memory>
#include <typeinfo>
#include <utility>

#include "device_service/texts.hpp"
#include "device_service/values.hpp"
#include "refhost/model.hpp"
#include "refhost/recorder.hpp"
#include "refhost/type_kinds.hpp"

namespace veltra::device_service {
namespace {

std::string Text(const refhost::Setting<std::string>& text, std::string_view lang) {
    // An unset setting gives an empty string.
    return text ? std::string(PickLanguage(*text, lang)) : std::string();
}

// The registered item computed now, untraced, by the operation that computes
// its kind's attributes; the host's error that ended the computation as its
// line, and what was set before it stays.
std::string ComputeNow(Device& device, std::int32_t kind, const std::string& name) {
    const Outcome outcome = AttributesOperation(kind)->run(device, name, Tracing::Off);
    return outcome.run.error ? refhost::ErrorLine(*outcome.run.error) : std::string();
}

std::vector<std::string> ActionNames(const refhost::Slot<host::IItemRefList>& actions) {
    std::vector<std::string> names;
    // A missing list, or a list this host does not own, gives no names.
    auto list = refhost::OwnOf<refhost::ItemRefList>(actions.value_or(nullptr));
    if (!list) return names;
    for (const auto& reference : list->entries()) names.push_back(refhost::NameOf(reference));
    return names;
}

// A reference as the host holds it: its name and kind as set.
struct Named {
    std::int32_t kind = -1;
    std::string name;
};
std::optional<Named> Reference(const refhost::Slot<host::IItemReference>& slot) {
    const auto& reference = slot.value_or(nullptr);
    if (!reference) return std::nullopt;
    // This host's own reference gives its kind and name exactly as set, or -1 and "" when unset.
    // Any other reference is asked through KindOf and NameOf.
    if (auto own = refhost::OwnOf<refhost::ItemReference>(reference.get())) {
        return Named{own->state().kind.value_or(-1), own->state().name.value_or("")};
    }
    return Named{refhost::KindOf(reference), refhost::NameOf(reference)};
}

std::string ReferenceName(const refhost::Slot<host::IItemReference>& slot) {
    const auto named = Reference(slot);
    return named ? named->name : std::string("(none)");
}

// The entries of one of this host's lists; none for a list of another host.
template <class List, class T>
auto Entries(const refhost::Slot<T>& slot) -> decltype(&std::declval<const List&>().entries()) {
    // The return type is a pointer to the list's entries, so callers get nullptr for an empty slot
    // or a foreign list and iterate nothing.
    auto own = refhost::OwnOf<List>(slot.value_or(nullptr).get());
    return own ? &own->entries() : nullptr;
}

void VariableRows(ItemSummary& summary, const refhost::Host& host, const std::string& name,
                  const refhost::DevVariable& variable, std::string_view lang) {
    const auto& state = variable.state();
    summary.rows.push_back({"value", ValueForPeople(host, name, variable, lang)});
    if (state.validity) summary.rows.push_back({"valid", *state.validity ? "yes" : "no"});
    if (!state.handling.empty()) {
        // Here a variable is writable only when handling entry 0 exists and is true.
        const auto write = state.handling.find(0);
        summary.rows.push_back({"writable", write != state.handling.end() && write->second ? "yes" : "no"});
    }
}

void EntryRows(ItemSummary& summary, const host::Ptr<host::IObject>& item, std::string_view lang) {
    auto& rows = summary.rows;
    if (auto menu = std::dynamic_pointer_cast<refhost::DevMenu>(item)) {
        if (const auto* entries = Entries<refhost::MenuItemList>(menu->state().items)) {
            for (const auto& entry : *entries) {
                auto own = refhost::OwnOf<refhost::MenuItem>(entry.get());
                rows.push_back({"entry", own ? ReferenceName(own->state().reference) : "(none)"});
            }
        }
    } else if (auto array = std::dynamic_pointer_cast<refhost::DevArray>(item)) {
        if (const auto* elements = Entries<refhost::ArrayElementList>(array->state().elements)) {
            for (const auto& element : *elements) {
                auto own = refhost::OwnOf<refhost::ArrayElement>(element.get());
                if (!own) continue;
                const auto& state = own->state();
                std::string index = "[";  // appended: GCC 12 warns falsely on "[" + ... (-Wrestrict)
                // Index rows read like "[3]"; an unset index shows as "[0]".
                index += std::to_string(state.index.value_or(0)) + "]";
                rows.push_back(
                    {index, ReferenceName(state.reference) + "  " + Text(state.description, lang)});
            }
        }
    } else if (auto collection = std::dynamic_pointer_cast<refhost::DevCollection>(item)) {
        if (const auto* members = Entries<refhost::CollectionMemberList>(collection->state().members)) {
            for (const auto& member : *members) {
                auto own = refhost::OwnOf<refhost::CollectionMember>(member.get());
                if (!own) continue;
                rows.push_back({own->state().name.value_or(""), ReferenceName(own->state().reference)});
            }
        }
    } else if (auto relation = std::dynamic_pointer_cast<refhost::RefreshRelation>(item)) {
        // Each side of a refresh relation gives one row per referenced item, labelled left or
        // right.
        for (const auto& [side, slot] : {std::pair{"left", &relation->state().leftItems},
                                         std::pair{"right", &relation->state().rightItems}}) {
            if (const auto* references = Entries<refhost::ReferenceList>(*slot)) {
                for (const auto& reference : *references) rows.push_back({side, ReferenceName(reference)});
            }
        }
    } else if (auto command = std::dynamic_pointer_cast<refhost::DevCommand>(item)) {
        if (command->state().number) rows.push_back({"command", std::to_string(*command->state().number)});
    }
}

std::optional<std::string> LabelOf(const host::Ptr<host::IObject>& item, std::string_view lang) {
    const refhost::Setting<std::string>* label = nullptr;
    if (auto variable = std::dynamic_pointer_cast<refhost::DevVariable>(item))
        label = &variable->state().label;
    if (auto menu = std::dynamic_pointer_cast<refhost::DevMenu>(item)) label = &menu->state().label;
    if (auto method = std::dynamic_pointer_cast<refhost::DevMethod>(item)) label = &method->state().label;
    if (auto collection = std::dynamic_pointer_cast<refhost::DevCollection>(item))
        label = &collection->state().label;
    // Only variables, menus, methods and collections carry a label; any other item, or an unset
    // label, gives none.
    if (!label || !*label) return std::nullopt;
    return Text(*label, lang);
}

ComponentInfo::Picture PictureOf(const host::Ptr<host::IPicture>& picture) {
    // The picture is called through without a check, so each icon passed in must be non-null.
    return {picture->Width(), picture->Height(), picture->BitsPerPixel()};
}

}  // namespace

ItemViews::ItemViews(Device& device, std::string_view lang)
    : device_(device), lang_(lang), errorsBefore_(device.host().errors().texts().size()) {}

MenuView ItemViews::Menu(const std::string& name) {
    MenuView view;
    auto menu = device_.host().Find<refhost::DevMenu>(name, host::kKindMenu);
    // An unknown name gives an empty view, with no computation and no failure.
    if (!menu) return view;
    view.failure = ComputeNow(device_, host::kKindMenu, name);
    const auto& state = menu->state();
    if (state.label) view.label = Text(state.label, lang_);
    if (const auto* entries = Entries<refhost::MenuItemList>(state.items)) {
        for (const auto& entry : *entries) {
            MenuView::Entry shown;
            if (auto own = refhost::OwnOf<refhost::MenuItem>(entry.get())) {
                if (const auto named = Reference(own->state().reference)) {
                    shown = {.resolved = true, .kind = named->kind, .name = named->name};
                    // Qualifier 1 set true marks the entry read-only. An entry whose reference is
                    // unset stays unresolved, with default fields.
                    const auto readOnly = own->state().qualifiers.find(1);
                    shown.readOnly = readOnly != own->state().qualifiers.end() && readOnly->second;
                }
            }
            view.entries.push_back(std::move(shown));
        }
    }
    return view;
}

TreeNode ItemViews::Variable(const std::string& name) {
    TreeNode node{.kind = TreeNode::Kind::Variable, .name = name, .label = name};
    auto variable = device_.host().Find<refhost::DevVariable>(name, host::kKindVariable);
    if (!variable) return node;
    node.failure = ComputeNow(device_, host::kKindVariable, name);
    const auto& state = variable->state();
    // The label stays the name when the description gives none.
    if (const std::string label = Text(state.label, lang_); !label.empty()) node.label = label;
    node.value = ValueForPeople(device_.host(), name, *variable, lang_);
    // Only an explicitly false validity hides the node.
    node.hidden = state.validity && !*state.validity;
    const auto write = state.handling.find(0);
    // Read-only only when handling entry 0 is present and false; with no entry the node stays
    // writable.
    node.readOnly = write != state.handling.end() && !write->second;
    return node;
}

TreeNode ItemViews::Method(const std::string& name) {
    TreeNode node{.kind = TreeNode::Kind::Method, .name = name, .label = name};
    auto method = device_.host().Find<refhost::DevMethod>(name, host::kKindMethod);
    if (!method) return node;
    node.failure = ComputeNow(device_, host::kKindMethod, name);
    if (const std::string label = Text(method->state().label, lang_); !label.empty()) node.label = label;
    return node;
}

VariableDetail ItemViews::Detail(const std::string& name) {
    VariableDetail detail;
    // Detail does not call ComputeNow; it takes the variable as ComputedVariable gives it.
    auto variable = device_.host().ComputedVariable(device_.model(), name);
    if (!variable) return detail;
    const auto& state = variable->state();
    detail.label = Text(state.label, lang_);
    if (detail.label.empty()) detail.label = name;
    detail.unit = Text(state.unit, lang_);
    detail.valid = state.validity.value_or(true);
    const auto write = state.handling.find(0);
    // Here a missing handling entry counts as writable.
    detail.writable = write == state.handling.end() || write->second;
    detail.typeObject = refhost::OwnOf<refhost::VariableType>(state.type.value_or(nullptr));
    // type points into typeObject's state, so it is set only when the type is this host's own.
    if (detail.typeObject) detail.type = &detail.typeObject->state();
    detail.preEdit = ActionNames(state.preEditActions);
    detail.postEdit = ActionNames(state.postEditActions);
    return detail;
}

std::vector<std::string> ItemViews::errors() const {
    const auto& texts = device_.host().errors().texts();
    // Texts before errorsBefore_ are skipped. The host's list must not have shrunk since
    // construction, or this start would lie past its end.
    return {texts.begin() + static_cast<std::ptrdiff_t>(errorsBefore_), texts.end()};
}

std::string ValueForPeople(const host::Variant& value, const refhost::DevVariable& variable,
                           std::string_view lang) {
    const auto& state = variable.state();
    auto type = refhost::OwnOf<refhost::VariableType>(state.type.value_or(nullptr));
    // A type is used only when touched() is true; otherwise the value keeps its plain ValueText
    // form.
    const refhost::VariableTypeState* described = type && type->state().touched() ? &type->state() : nullptr;
    std::string shown = ValueText(value);
    if (value.isNumeric() && described) {
        // A value the device counts in other steps is shown as the host scales it.
        double number = value.toDouble();
        const bool scaled = described->scalingFactor && described->scalingFactor->isNumeric() &&
                            described->scalingFactor->toDouble() != 1.0;
        // A factor of exactly 1 is not applied. With a factor of 0.1, a value of 250 is shown from
        // 25.
        if (scaled) number *= described->scalingFactor->toDouble();
        const bool single = described->kind == refhost::kind::kFloat || value.type() == host::VarType::R4;
        // Only a display format, a scaling or a float sends the number through DisplayFormatted.
        // Without a format, the empty format fails to read there and the shortest form is used.
        if (described->displayFormat || scaled || single) {
            shown = DisplayFormatted(number, described->displayFormat.value_or(""), single);
        }
    }
    // The unit follows after one space, as in "25 l/h".
    if (const std::string unit = Text(state.unit, lang); !unit.empty()) shown += ' ' + unit;
    if (value.isNumeric() && described) {
        // Compared as numbers: a value of any size (1e300, say) matches no entry.
        for (const auto& [key, entry] : described->enumValues) {
            auto own = refhost::OwnOf<refhost::EnumValue>(entry.get());
            // Entries are matched against the unscaled value, and each match appends its text: 2,
            // with an entry 2 whose text is Open, gives "2 (Open)".
            if (own && own->state().value && *own->state().value == value.toDouble()) {
                shown += " (" + Text(own->state().description, lang) + ")";
            }
        }
    }
    return shown;
}

std::string ValueForPeople(const refhost::Host& host, const std::string& name,
                           const refhost::DevVariable& variable, std::string_view lang) {
    // Shows the value the host holds for the name.
    return ValueForPeople(host.Value(name), variable, lang);
}

std::string ValueForPeople(Device& device, const std::string& name, const host::Variant& value,
                           std::string_view lang) {
    const auto variable = device.host().ComputedVariable(device.model(), name);
    // A name with no computed variable is shown through ValueText alone, without unit or entry
    // text.
    return variable ? ValueForPeople(value, *variable, lang) : ValueText(value);
}

ItemSummary Summarize(const refhost::Host& host, const std::string& name, const Outcome& outcome,
                      std::string_view lang) {
    ItemSummary summary;
    // Edit displays, unit and write-as-one relations carry no attributes here.
    if (!outcome.item || !outcome.HasAttributes()) return summary;
    summary.label = LabelOf(outcome.item, lang);
    if (auto variable = std::dynamic_pointer_cast<refhost::DevVariable>(outcome.item)) {
        // A variable gets value, validity and write rows. Any other item gets rows for its
        // entries, elements, members, sides or command number.
        VariableRows(summary, host, name, *variable, lang);
    } else {
        EntryRows(summary, outcome.item, lang);
    }
    return summary;
}

ComponentInfo ReadComponentInfo(host::IKernelInformation& information) {
    ComponentInfo info{.deviceName = information.DeviceName(),
                       .deviceDescription = information.DeviceDescription(),
                       .manufacturerName = information.ManufacturerName(),
                       .serverName = information.ServerName(),
                       .serverPath = information.ServerPath(),
                       .localVersion = information.GetLocalVersion(),
                       .externalHelpFile = information.ExternalHelpFile(),
                       .extMenuEntry = information.ExtMenuEntry(0),
                       .manufacturerIcon = PictureOf(information.ManufacturerIcon()),
                       .deviceIcon = PictureOf(information.DeviceIcon()),
                       .stdMenuEntry = {}};
    // Each standard menu place from 0 to kPlaces - 1 is asked for, while only extension entry 0 is
    // read.
    for (std::int32_t place = 0; place < ComponentInfo::kPlaces; ++place) {
        info.stdMenuEntry[static_cast<std::size_t>(place)] = information.StdMenuEntry(place);
    }
    return info;
}

std::string EntryText(const std::string& shown) {
    const auto open = shown.find(" (");
    // Takes the text between the first " (" and a closing ')', undoing the entry text
    // ValueForPeople appends: "2 (Open)" gives "Open". A shown value with no entry text comes back
    // whole.
    if (open == std::string::npos || shown.back() != ')') return shown;
    return shown.substr(open + 2, shown.size() - open - 3);
}

}  // namespace veltra::device_service
