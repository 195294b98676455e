#include "tree.hpp"

#include <iostream>
#include <memory>
#include <stdexcept>

#include <CLI/CLI.hpp>

#include "multilingual.hpp"
#include "people.hpp"
#include "refhost/json.hpp"
#include "refhost/objects.hpp"
#include "refhost/recorder.hpp"
#include "session.hpp"

namespace veltra::ddhost {
namespace {

using nlohmann::json;

// The items of a session's host, each computed untraced when the tree reaches it.
class SessionSource final : public ComputedItems {
public:
    SessionSource(Session& session, std::string_view lang)
        : session_(session), lang_(lang), errorsBefore_(session.host().errors().texts().size()) {}

    json Menu(const std::string& name) override {
        auto menu = session_.host().Find<host::IDevMenu>(name, host::kKindMenu);
        if (!menu) return json::object();
        json item = Computed(menu, [&](std::string& n, host::Ptr<host::IDevMenu>& obj) {
            session_.model().ComputeMenuAttrs(Kernel(), Model(), n, obj);
        });
        if (item.contains("label")) item["label"] = Text(item["label"]);
        return item;
    }

    TreeNode Variable(const std::string& name) override {
        TreeNode node{.kind = TreeNode::Kind::Variable, .name = name, .label = name};
        auto variable = session_.host().Find<host::IDevVariable>(name, host::kKindVariable);
        if (!variable) return node;
        const json item = Computed(variable, [&](std::string& n, host::Ptr<host::IDevVariable>& obj) {
            session_.model().ComputeVarAttrs(Kernel(), Model(), n, obj);
        });
        if (item.contains("label") && !Text(item["label"]).empty()) node.label = Text(item["label"]);
        node.value = ValueForPeople(session_, name, item, lang_);
        node.hidden = item.contains("validity") && !item["validity"].get<bool>();
        node.readOnly = item.contains("handling") && !item["handling"].value("write", true);
        if (item.contains("error")) node.failure = item["error"];
        return node;
    }

    TreeNode Method(const std::string& name) override {
        TreeNode node{.kind = TreeNode::Kind::Method, .name = name, .label = name};
        auto method = session_.host().Find<host::IDevMethod>(name, host::kKindMethod);
        if (!method) return node;
        const json item = Computed(method, [&](std::string& n, host::Ptr<host::IDevMethod>& obj) {
            session_.model().ComputeMethodAttrs(Kernel(), Model(), n, obj);
        });
        if (item.contains("label") && !Text(item["label"]).empty()) node.label = Text(item["label"]);
        if (item.contains("error")) node.failure = item["error"];
        return node;
    }

    // The texts the tree's computations added to the host's error list.
    std::vector<std::string> errors() const override {
        const auto& texts = session_.host().errors().texts();
        return {texts.begin() + static_cast<std::ptrdiff_t>(errorsBefore_), texts.end()};
    }

private:
    const host::Ptr<host::IKernel>& Kernel() { return session_.host().Kernel(); }
    const host::Ptr<host::IComponentModel>& Model() { return session_.host().ComponentModel(); }

    std::string Text(const json& text) const {
        return text.is_string() ? std::string(PickLanguage(text.get_ref<const std::string&>(), lang_))
                                : std::string();
    }

    // The item computed now, as the host holds it; a host error that ended the
    // computation goes into "error", and what was set before it stays.
    template <class Item, class Compute>
    json Computed(host::Ptr<Item> obj, Compute compute) {
        std::string name = refhost::NameOf(obj->Reference());
        std::string failure;
        try {
            compute(name, obj);
        } catch (const host::Error& error) {
            failure = refhost::ErrorLine(error);
        }
        json item = refhost::ItemJson(obj);
        if (!failure.empty()) item["error"] = failure;
        return item;
    }

    Session& session_;
    std::string_view lang_;
    std::size_t errorsBefore_;
};

bool Failed(const TreeNode& node) {
    if (!node.failure.empty()) return true;
    return std::any_of(node.children.begin(), node.children.end(), Failed);
}

}  // namespace

std::unique_ptr<ComputedItems> ComputeItems(Session& session, std::string_view lang) {
    return std::make_unique<SessionSource>(session, lang);
}

int RunTree(const TreeCommand& command, std::ostream& out) {
    Session session(command.values);
    const std::string root = command.menu.value_or(command.offline ? "offline_root_menu" : "root_menu");
    RequireRegistered(session.host(), root, host::kKindMenu);
    SessionSource source(session, command.lang);
    const TreeNode tree = BuildTree(source, root);
    if (command.asJson) {
        json j = TreeJson(tree);
        j["errors"] = source.errors();
        // A text value from --set may hold bytes that are not UTF-8: shown as U+FFFD.
        out << j.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
    } else {
        PrintTree(out, tree);
        for (const auto& text : source.errors()) out << "error: " << text << '\n';
    }
    return Failed(tree) ? 1 : 0;
}

Subcommand AddTree(CLI::App& app, const CommonOptions& common) {
    struct Options {
        TreeCommand tree;
        std::vector<std::string> sets;
    };
    auto options = std::make_shared<Options>();
    auto* command = app.add_subcommand("tree", "the navigation tree a person sees, from a menu down");
    command->add_option("MENU", options->tree.menu, "the menu at the top (default root_menu)");
    command->add_flag("--offline", options->tree.offline, "from offline_root_menu");
    AddSetOption(*command, options->sets);
    command->add_flag("--json", options->tree.asJson, "nested objects");
    return {command, [options, &common] {
                TreeCommand tree = options->tree;
                tree.values = ParseAssignments(options->sets);
                tree.lang = common.lang;
                return RunTree(tree, std::cout);
            }};
}

}  // namespace veltra::ddhost
