/*
 * An interactive session over a connected channel, held in one class that identifies the device,
 * uploads unless offline, and then reads command lines into menu moves, variable shows and edits,
 * method runs, download and status. All of its state lives in that class: the menu path, offline
 * edits waiting for download, the last communication outcome and the device identity. Each
 * exchange with the device goes through Talking, which prints device and link failures, updates
 * the header status and recomputes values. AddSession parses the subcommand's options, opens the
 * channel and runs the session with line-edited or plain input.
 */
#include "shell.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>
#include <variant>

#include "carrying.hpp"
#include "connect.hpp"
#include "download.hpp"
#include "interrupt.hpp"
#include "multilingual.hpp"
#include "progress_bar.hpp"
#include "refhost/method_run.hpp"
#include "refhost/type_kinds.hpp"
#include "refhost/upload.hpp"
#include "session.hpp"
#include "tree.hpp"
#include "values.hpp"

namespace veltra::ddhost {
namespace {

namespace kind = refhost::kind;

// Printed as it stands by `help` and `?`.
constexpr std::string_view kHelp =
    "A number alone opens that entry: a menu is entered, a variable edited, a method run.\n"
    "  ls                    the menu again, recomputed\n"
    "  cd N|NAME|..|/        into a submenu (or any menu by name); .. up; / to the top\n"
    "  edit N|NAME [VALUE]   change a variable: its choices and limits are shown and the value\n"
    "                        checked before it is sent (kept for download when offline)\n"
    "  run N|NAME|LABEL      run a method; at its prompts \"abort\" aborts it\n"
    "  show N|NAME           a variable's value, type, choices, limits and actions\n"
    "  upload                read every value from the device\n"
    "  download              write the values edited offline to the device\n"
    "  status                the device's status byte and its own status texts\n"
    "  lang en|de|fr|it      the language of the texts\n"
    "  help                  this text\n"
    "  quit                  end the session (so does the end of input)\n";

// The only values `lang` accepts. They are also offered as completions.
constexpr std::string_view kLanguages[] = {"en", "de", "fr", "it"};
// Used only for completion. Execute matches the words itself, so a command added there must also
// be listed here to complete. The aliases `?` and `exit` are not listed.
constexpr std::string_view kCommandWords[] = {"ls",       "cd",     "edit", "run",  "show", "upload",
                                              "download", "status", "lang", "help", "quit"};

// Merges several lambdas into one visitor, so std::visit in PrintEvents can pick a handler per
// event type. The guide below lets the braces deduce F.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Bad input at a prompt: one line for the person, and the session goes on.
struct Mistake {
    std::string text;
};

// The person ended the input where an answer was wanted.
struct EndOfInput {};

// Only spaces and tabs are trimmed. An all-blank text gives an empty string, and "  ls \t" gives
// "ls".
std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The cast to unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// "1 (VOLUME FLOW)" is shown as "VOLUME FLOW" where only the text matters.
std::string EntryText(const std::string& shown) {
    // Tracing the example: the size is 15 and " (" is found at 1, so substr(3, 11) gives "VOLUME
    // FLOW". A text without " (" or not ending in ')' is returned whole.
    const auto open = shown.find(" (");
    if (open == std::string::npos || shown.empty() || shown.back() != ')') return shown;
    return shown.substr(open + 2, shown.size() - open - 3);
}

// The result is empty when the slot is unset or does not hold an item reference list. Otherwise it
// holds one name per reference, in list order.
std::vector<std::string> ActionNames(const refhost::Slot<host::IItemRefList>& actions) {
    std::vector<std::string> names;
    auto list = refhost::OwnOf<refhost::ItemRefList>(actions.value_or(nullptr));
    if (!list) return names;
    for (const auto& reference : list->entries()) names.push_back(refhost::NameOf(reference));
    return names;
}

// The variable as the component describes it for the host's values now.
struct Described {
    std::string label;
    std::string unit;
    // Both flags default to true, so a name with no computed variable is described as valid and
    // writable, with an empty label.
    bool valid = true;
    bool writable = true;
    host::Ptr<refhost::VariableType> typeObject;  // held: a later computation replaces the variable's
    // Points into typeObject's state. It is null when the variable has no type, and every reader
    // checks for that.
    const refhost::VariableTypeState* type = nullptr;
    std::vector<std::string> preEdit;
    std::vector<std::string> postEdit;
};

// One interactive session. It must be constructed on a channel that outlives it, and Run is called
// once.
class ShellRun {
public:
    // The master is built on the channel here, and the session's store starts empty until Connect
    // identifies and uploads.
    ShellRun(const ShellOptions& options, link::Channel& channel, LineInput& in, std::ostream& out,
             std::ostream& err, InterruptNote& interrupts)
        : options_(options),
          lang_(options.lang),
          in_(in),
          out_(out),
          err_(err),
          session_({}),
          channel_(channel),
          master_(channel, options.master),
          interrupts_(interrupts) {
        // path_ always holds at least the root. CurrentMenu reads its last element.
        root_ = options.offline ? "offline_root_menu" : "root_menu";
        path_ = {root_};
    }

    int Run() {
        // A device that cannot be identified ends the session before any menu, with kFailed.
        if (!Connect()) return kFailed;
        ShowMenu();
        // A signal ends the session once the work in hand is done; at a
        // terminal's prompt Ctrl-C only drops what was typed, as in a shell.
        while (!interrupts_.Stop()) {
            SetCompletions();
            const std::string prompt = Prompt();
            std::optional<std::string> line;
            try {
                line = in_.Read(prompt);
                if (!line) break;
                // Plain input is echoed after its prompt so that a transcript reads like the
                // screen.
                if (!in_.Interactive()) out_ << prompt << *line << '\n';  // a transcript reads like the screen
                if (!Execute(Trimmed(*line))) break;
            } catch (const Mistake& mistake) {
                out_ << mistake.text << '\n';
            } catch (const EndOfInput&) {
                break;
            } catch (const LineInterrupted&) {
                if (interrupts_.Noted() == SIGINT) interrupts_.Rearm();
            }
        }
        // Offline edits left in pending_ are counted at the end so the person knows they never
        // reached the device.
        if (!pending_.empty()) {
            out_ << pending_.size() << " edited value" << (pending_.size() == 1 ? " was" : "s were")
                 << " not downloaded\n";
        }
        if (const int signal = interrupts_.Noted()) {
            out_ << "session ended by " << SignalName(signal) << '\n';
            return kFailed;
        }
        // Apart from a signal, the session reports success whatever failed on the way.
        return kSucceeded;
    }

private:
    // ---- the device ------------------------------------------------------------------------

    bool Connect() {
        try {
            // Identification comes first. identity_ is then used to find and lock again a device
            // an earlier download left open, and by Download.
            const auto identity = IdentifyVeltra(master_, channel_, {});
            identity_ = identity;
            out_ << "connected to the Veltra 50 over " << ShownLine(channel_.Name()) << ", device id "
                 << HexNumber(identity.deviceId, 6) << '\n';
            // Offline starts from the built-in configuration instead of uploading, so later edits
            // are kept until download.
            if (options_.offline) {
                out_ << "offline: the built-in configuration; edits are kept until download\n";
            } else {
                Upload();
            }
            // The header and computed values are refreshed once before the first menu, on both
            // paths.
            UpdateHeader();
            session_.Recompute();
            // Checking for a device left open needs the access backups, so without them the check
            // is skipped.
            if (options_.backups) OfferToLockAgain();
        } catch (const DeviceProblem& problem) {
            // Failures here go to the error stream with the tool's prefix, since no session is
            // running yet.
            err_ << "ddhost: " << ShownLine(problem.what()) << '\n';
            return false;
        } catch (const link::LinkError& error) {
            err_ << "ddhost: " << ShownLine(LinkProblem(channel_, error)) << '\n';
            return false;
        }
        return true;
    }

    // A device an earlier download left open: said so, and locked again if the person wants.
    void OfferToLockAgain() {
        const auto found = FindLeftOpen(session_, master_, *options_.backups, identity_, lang_);
        // Nothing was left open, so nothing is said.
        if (!found) return;
        out_ << LeftOpenText(session_, *found, lang_) << '\n';
        std::optional<std::string> answer;
        try {
            answer = Ask("lock it again (__ZEMO__post_download)? [y/N] ");
        } catch (const EndOfInput&) {
        } catch (const LineInterrupted&) {
            if (interrupts_.Noted() == SIGINT) interrupts_.Rearm();
        }
        // Only "y" or "yes", in any case, locks the device again. Anything else leaves it open and
        // says so.
        if (!answer || (Lower(*answer) != "y" && Lower(*answer) != "yes")) {
            out_ << "left as it is; the next session asks again\n";
            return;
        }
        // LockAgain runs any methods it needs through RunAction, so the person can answer their
        // prompts.
        const int now = LockAgain(session_, master_, *options_.backups, identity_, *found, lang_,
                                  [this](const std::string& method) { return RunAction(method); });
        out_ << "the device is at " << StateOfAccessText(session_, now, lang_) << " now\n";
        session_.Recompute();
    }

    // Runs |work|; a device that went away or answered what cannot be read is
    // reported, the session goes on. True when the work got through.
    template <class Work>
    bool Talking(Work work) {
        // This version never reconnects. A link failure is printed and the work counts as not
        // through.
        bool through = true;
        try {
            work();
        } catch (const DeviceProblem& problem) {
            through = false;
            out_ << ShownLine(problem.what()) << '\n';
        } catch (const link::LinkError& error) {
            through = false;
            out_ << ShownLine(LinkProblem(channel_, error)) << '\n';
        }
        // 0 after success and 1 after a caught failure. UpdateHeader turns it into the header
        // status.
        lastCommunication_ = through ? 0 : 1;
        UpdateHeader();
        session_.Recompute();
        return through;
    }

    void Upload() {
        // The progress bar draws only when input is interactive and stderr is a terminal, so
        // redirected output gets no bar lines.
        refhost::Upload upload(session_.host(), session_.model());
        ProgressBar bar(err_, in_.Interactive() && ::isatty(STDERR_FILENO) == 1);
        upload.Run(master_.Link(), [&](std::size_t done, std::size_t total, std::string_view what) {
            bar.Draw(done, total, what);
        });
        bar.Clear();
        std::size_t read = 0;
        std::size_t skipped = 0;
        for (const auto& item : upload.items()) {
            // The comparison adds 1 or 0 to each count.
            read += item.outcome == refhost::UploadItem::Outcome::Read;
            skipped += item.outcome == refhost::UploadItem::Outcome::Skipped;
        }
        out_ << "upload: " << read << " of " << upload.items().size() << " items read, " << skipped
             << " skipped (invalid)";
        // Items neither read nor skipped. With 120 items, 110 read and 6 skipped, ", 4 not read"
        // is added; with none, the clause is left out.
        if (const std::size_t other = upload.items().size() - read - skipped)
            out_ << ", " << other << " not read";
        out_ << '\n';
        if (!pending_.empty())
            out_ << "the device's values replace " << pending_.size() << " offline edit(s)\n";
        // An upload overwrites offline edits with the device's values, so nothing stays pending.
        pending_.clear();
    }

    // header_status from the status byte of the last reply, as the method
    // attached to device_status works it out.
    void UpdateHeader() {
        // The last communication outcome is written to the host first, because the
        // header_status_update method reads it to work out the header.
        session_.host().SetValue("__ZEMO__LASTCOMMUNICATIONSTATUS", host::Variant::UI1(lastCommunication_));
        refhost::MethodRun run(session_.host(), session_.model(), {});
        try {
            // A method error keeps the header as it was; the session goes on.
            run.Execute("header_status_update");
        } catch (const host::Error&) {
            // The header keeps what it showed.
        }
    }

    // ---- commands ----------------------------------------------------------------------------

    bool Execute(const std::string& line) {
        // An empty line does nothing. The word ends at the first space, and the rest is trimmed.
        if (line.empty()) return true;
        const auto space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : Trimmed(line.substr(space + 1));
        // A number alone opens that entry. "3 x" is not a number command and falls through to
        // "unknown command".
        if (IntText(word) && rest.empty()) {
            Open(word);
        } else if (word == "ls") {
            ShowMenu();
        } else if (word == "cd") {
            ChangeMenu(rest);
        } else if (word == "edit") {
            // The target ends at the first space of the rest. "edit 4" asks for the value; "edit 4
            // 12.5" takes "12.5".
            const auto gap = rest.find(' ');
            const std::string target = rest.substr(0, gap);
            if (target.empty()) throw Mistake{"edit what? give an entry number or a variable name"};
            Edit(VariableNamed(target),
                 gap == std::string::npos ? std::nullopt : std::optional(Trimmed(rest.substr(gap + 1))));
        } else if (word == "run") {
            if (rest.empty()) throw Mistake{"run what? give an entry number, a method name or its label"};
            RunMethod(MethodNamed(rest));
        } else if (word == "show") {
            if (rest.empty()) throw Mistake{"show what? give an entry number or a variable name"};
            ShowVariable(VariableNamed(rest));
        } else if (word == "upload") {
            Talking([&] { Upload(); });
        } else if (word == "download") {
            // Download returns false only when a signal stopped it, and then the session ends.
            if (!Download()) return false;
        } else if (word == "status") {
            Status();
        } else if (word == "lang") {
            // The language must match one of the codes exactly, in lower case.
            if (std::find(std::begin(kLanguages), std::end(kLanguages), rest) == std::end(kLanguages)) {
                throw Mistake{"lang " + Shown(rest) + ": choose en, de, fr or it"};
            }
            lang_ = rest;
            ShowMenu();
        } else if (word == "help" || word == "?") {
            out_ << kHelp;
        } else if (word == "quit" || word == "exit") {
            return false;
        } else {
            throw Mistake{"unknown command " + Shown(word) + " (help lists the commands)"};
        }
        return true;
    }

    // ---- menus -------------------------------------------------------------------------------

    const std::string& CurrentMenu() const { return path_.back(); }

    // The current menu's entries, computed now.
    TreeNode Level() {
        auto items = ComputeItems(session_, lang_);
        // The items are computed again on each call, so the entries reflect the host's values now.
        return MenuLevel(*items, CurrentMenu());
    }

    std::string HeaderLine() {
        auto items = ComputeItems(session_, lang_);
        const TreeNode header = items->Variable("header_status");
        const TreeNode access = items->Variable("HMISTATELOCKING");
        // Reads as "[channel | header | access: state]", and when offline also gives the count of
        // values waiting for download.
        std::string line = "[" + ShownLine(channel_.Name()) + " | " + EntryText(header.value) +
                           " | access: " + EntryText(access.value);
        if (options_.offline) line += " | offline, " + std::to_string(pending_.size()) + " to download";
        return line + "]";
    }

    void ShowMenu() {
        const TreeNode level = Level();
        out_ << HeaderLine() << '\n';
        std::string crumbs;
        auto items = ComputeItems(session_, lang_);
        for (const auto& menu : path_) {
            const auto computed = items->Menu(menu);
            // The label comes from the computed menu's "label" when it is a string, in the chosen
            // language. A missing or empty label falls back to the menu's name.
            const std::string label =
                computed.contains("label") && computed["label"].is_string()
                    ? std::string(PickLanguage(computed["label"].get<std::string>(), lang_))
                    : menu;
            crumbs += (crumbs.empty() ? "" : " / ") + (label.empty() ? menu : label);
        }
        out_ << crumbs << '\n';
        int number = 0;
        for (const auto& entry : level.children) {
            ++number;
            // Numbers up to 9 get one more blank, so "9" and "10" line up on their last digit.
            out_ << (number < 10 ? "   " : "  ") << number << "  ";
            switch (entry.kind) {
                case TreeNode::Kind::Menu:
                    out_ << entry.label << " >";
                    break;
                case TreeNode::Kind::Method:
                    out_ << entry.label << " ... (method)";
                    break;
                case TreeNode::Kind::Variable:
                    out_ << entry.label << ": " << entry.value;
                    if (entry.readOnly) out_ << "  [read-only]";
                    if (entry.hidden) out_ << "  [invalid]";
                    if (pending_.contains(entry.name)) out_ << "  [edited]";
                    break;
                default:
                    out_ << entry.label;
            }
            // A failure text computed for the entry is shown after whatever its kind printed.
            if (!entry.failure.empty()) out_ << "  " << entry.failure;
            out_ << '\n';
        }
        if (level.children.empty()) out_ << "  (no entries)\n";
    }

    // An entry of the current menu by number, item name or label.
    std::optional<TreeNode> Entry(const std::string& which) {
        TreeNode level = Level();
        if (const auto number = IntText(which)) {
            // Numbers are 1-based. In a menu of 5, "7" gives "no entry 7 here: the menu has 5",
            // and "0" fails the same way.
            if (*number < 1 || static_cast<std::size_t>(*number) > level.children.size()) {
                throw Mistake{"no entry " + which + " here: the menu has " +
                              std::to_string(level.children.size())};
            }
            return std::move(level.children[static_cast<std::size_t>(*number - 1)]);
        }
        for (auto& entry : level.children) {
            // An item name must match exactly; a label matches ignoring case. The first matching
            // entry in menu order wins.
            if (entry.name == which || (!entry.label.empty() && Lower(entry.label) == Lower(which))) {
                return std::move(entry);
            }
        }
        // Not found here. Callers decide whether to look among all the device's items.
        return std::nullopt;
    }

    void Open(const std::string& which) {
        const auto entry = Entry(which);
        // Open is reached only with a number from Execute. For a number, Entry either throws or
        // returns an entry, so entry is set here.
        switch (entry->kind) {
            case TreeNode::Kind::Menu:
                path_.push_back(entry->name);
                ShowMenu();
                break;
            case TreeNode::Kind::Variable:
                // A read-only variable cannot be edited, so opening it shows it instead.
                if (entry->readOnly) {
                    ShowVariable(entry->name);
                } else {
                    Edit(entry->name, std::nullopt);
                }
                break;
            case TreeNode::Kind::Method:
                RunMethod(entry->name);
                break;
            default:
                throw Mistake{"entry " + which + " (" + entry->label + ") cannot be opened"};
        }
    }

    void ChangeMenu(const std::string& where) {
        // An empty argument or "/" goes to the root, and ".." never pops the root. An entry of the
        // current menu comes before a menu found by name anywhere.
        if (where.empty() || where == "/") {
            path_ = {root_};
        } else if (where == "..") {
            if (path_.size() > 1) path_.pop_back();
        } else if (const auto entry = Entry(where); entry && entry->kind == TreeNode::Kind::Menu) {
            path_.push_back(entry->name);
        } else if (session_.host().items().Find(where, host::kKindMenu)) {
            // A menu reached by name is placed straight under the root, so ".." from it returns to
            // the root.
            path_ = {root_, where};
        } else {
            throw Mistake{"no menu " + Shown(where) + " here or among the device's menus"};
        }
        ShowMenu();
    }

    std::string VariableNamed(const std::string& which) {
        if (const auto entry = Entry(which)) {
            // An entry of the current menu that is not a variable is refused at once, without
            // looking for a variable of that name.
            if (entry->kind != TreeNode::Kind::Variable) throw Mistake{Shown(which) + " is not a variable"};
            return entry->name;
        }
        // Not an entry here: any variable of the device is accepted by its exact name.
        if (!session_.host().items().Find(which, host::kKindVariable)) {
            throw Mistake{"no variable " + Shown(which) + " (a number of this menu, or a variable's name)"};
        }
        return which;
    }

    std::string MethodNamed(const std::string& which) {
        // An entry that is not a method falls through, unlike VariableNamed. Lookups then go by
        // exact method name and last by label, ignoring case.
        if (const auto entry = Entry(which); entry && entry->kind == TreeNode::Kind::Method)
            return entry->name;
        if (session_.host().items().Find(which, host::kKindMethod)) return which;
        auto items = ComputeItems(session_, lang_);
        for (const auto& name : Names(host::kKindMethod)) {
            if (Lower(items->Method(name).label) == Lower(which)) return name;
        }
        throw Mistake{"no method " + Shown(which) + " (a number of this menu, a method's name or its label)"};
    }

    std::vector<std::string> Names(std::int32_t kind) {
        std::vector<std::string> names;
        // Items are taken in the host's order, and items that are not device items are skipped.
        for (const auto& item : session_.host().items().items()) {
            auto generic = refhost::OwnOf<refhost::DevItem>(item);
            if (!generic) continue;
            const auto reference = generic->Reference();
            if (reference->Kind() == kind) names.push_back(refhost::NameOf(reference));
        }
        return names;
    }

    // ---- variables ---------------------------------------------------------------------------

    Described Describe(const std::string& name) {
        Described described;
        auto variable = session_.host().ComputedVariable(session_.model(), name);
        // A name the model cannot compute gives the defaults: valid, writable, no type and an
        // empty label.
        if (!variable) return described;
        const auto& state = variable->state();
        described.label = PickLanguage(state.label.value_or(""), lang_);
        // A variable without a label in the chosen language is shown by its name.
        if (described.label.empty()) described.label = name;
        described.unit = PickLanguage(state.unit.value_or(""), lang_);
        described.valid = state.validity.value_or(true);
        // Writable unless the handling map holds key 0 with a false value. A missing key counts as
        // writable.
        const auto write = state.handling.find(0);
        described.writable = write == state.handling.end() || write->second;
        described.typeObject = refhost::OwnOf<refhost::VariableType>(state.type.value_or(nullptr));
        if (described.typeObject) described.type = &described.typeObject->state();
        described.preEdit = ActionNames(state.preEditActions);
        described.postEdit = ActionNames(state.postEditActions);
        return described;
    }

    std::string ValueShown(const std::string& name) {
        // The value text as the menus compute it, which can include an enumeration's text.
        auto items = ComputeItems(session_, lang_);
        return items->Variable(name).value;
    }

    void ShowType(const Described& described) {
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
            // One line per range key, as in "limits  0 to 100", with "..." for a missing side.
            out_ << "  limits  " << (min == type->minValues.end() ? "..." : ValueText(min->second)) << " to "
                 << (max == type->maxValues.end() ? "..." : ValueText(max->second)) << '\n';
        }
    }

    void ShowVariable(const std::string& name) {
        const Described described = Describe(name);
        out_ << described.label << " (" << name << "): " << ValueShown(name) << '\n';
        if (!described.valid) out_ << "  not valid now\n";
        if (!described.writable) out_ << "  read-only now" << AccessHint() << '\n';
        ShowType(described);
        for (const auto& action : described.preEdit) out_ << "  before an edit: " << action << '\n';
        for (const auto& action : described.postEdit) out_ << "  after an edit:  " << action << '\n';
    }

    std::string AccessHint() {
        const auto state = session_.host().Value("HMISTATELOCKING");
        if (state.isNumeric() && state.toDouble() == 0)
            return " (the device is locked: enter the access code)";
        return "";
    }

    // The text typed, as a value of the variable's type; a Mistake otherwise.
    host::Variant ValueFor(const Described& described, const std::string& text) {
        // The order is text types first, then an enumeration's text, then bits, and last a plain
        // number.
        const std::int32_t typeKind = described.type ? described.type->kind.value_or(-1) : -1;
        if (typeKind == kind::kAscii || typeKind == kind::kPackedAscii || typeKind == kind::kDate) {
            std::string value = text;
            // Quotes are removed only when the text both starts and ends with one. A lone '"' is
            // kept, since it is shorter than 2.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return host::Variant::Str(value);
        }
        if (typeKind == kind::kEnumerated && described.type) {
            for (const auto& [value, entry] : described.type->enumValues) {
                auto own = refhost::OwnOf<refhost::EnumValue>(entry);
                // A choice matches by its description, ignoring case. A number typed for a choice
                // falls through to the numeric parse below.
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
            // Parts are split on '+'. Each part is hex, a non-negative integer or a bit's
            // description, and the results are ORed together, so "0x01+4" gives 5.
            while (std::getline(parts, part, '+')) {
                part = Trimmed(part);
                std::int64_t mask = -1;
                if (part.starts_with("0x") || part.starts_with("0X")) {
                    std::uint32_t hex = 0;
                    const auto [end, error] =
                        std::from_chars(part.data() + 2, part.data() + part.size(), hex, 16);
                    // "0x" alone, or hex with trailing characters, leaves the mask at -1 and is
                    // refused below.
                    if (error == std::errc() && end == part.data() + part.size() && part.size() > 2)
                        mask = hex;
                } else if (const auto number = IntText(part); number && *number >= 0) {
                    mask = *number;
                } else {
                    for (const auto& [value, entry] : described.type->bitEnumValues) {
                        auto own = refhost::OwnOf<refhost::BitEnumValue>(entry);
                        if (own && Lower(PickLanguage(own->state().description.value_or(""), lang_)) ==
                                       Lower(part)) {
                            // The loop does not stop at a match, so when two bits share a
                            // description the last in map order wins.
                            mask = value;
                        }
                    }
                }
                if (mask < 0) throw Mistake{Shown(part) + " is no bit of " + described.label};
                bits |= mask;
                any = true;
            }
            // any stays false only when there were no parts at all, as for an empty text, which
            // then goes to the numeric parse.
            if (any) return host::Variant::I4(static_cast<std::int32_t>(bits));
        }
        const auto value = ParseValue(text);
        // Every type that is not text needs a numeric result. The message depends on the case: a
        // choice, an integer out of range, or not a number.
        if (!value || !value->isNumeric()) {
            if (typeKind == kind::kEnumerated)
                throw Mistake{Shown(text) + " is no choice of " + described.label};
            if (const auto range = IntegerRangeProblem(text)) throw Mistake{Shown(text) + ": " + *range};
            throw Mistake{Shown(text) + " is not a number"};
        }
        return *value;
    }

    void Edit(const std::string& name, std::optional<std::string> text) {
        Described described = Describe(name);
        if (!described.valid) throw Mistake{described.label + " is not valid now: it cannot be edited"};
        if (!described.writable) throw Mistake{described.label + " is read-only now" + AccessHint()};
        for (const auto& action : described.preEdit) {
            if (!RunAction(action))
                throw Mistake{"edit of " + described.label + " cancelled: " + action + " was aborted"};
        }
        described = Describe(name);  // the actions may have changed the choices
        out_ << described.label << " (" << name << ") is " << ValueShown(name) << '\n';
        if (!text) {
            ShowType(described);
            // The value is asked once. An empty answer keeps it, and a bad one ends the edit
            // through the Mistake thrown by ValueFor.
            text = Ask("new value (empty: keep): ");
            if (text->empty()) {
                out_ << "unchanged\n";
                return;
            }
        }
        const host::Variant value = ValueFor(described, *text);
        // The write command is looked up after the pre-edit actions, which may have changed what
        // carries the variable.
        const auto write = RouteFor(session_, name, kWriteOperation);
        const auto problem = write ? ValueProblem(session_, name, value, *write)
                                   : (described.type ? TypeProblem(*described.type, value) : std::nullopt);
        if (problem) {
            // The value is the person's text: escaped with the rest of the line.
            throw Mistake{ShownLine(described.label + ": " + ValueText(value) + " " + *problem) +
                          "; nothing sent"};
        }

        // Without a command, the value is kept in the host only. Offline with a command, it is
        // also queued for download.
        if (!write || options_.offline) {
            session_.host().SetValue(name, value);
            if (write) pending_.insert(name);
            out_ << described.label << " = " << ValueShown(name)
                 << (write ? " (kept for download)" : " (kept in the host; no command carries it)") << '\n';
        } else {
            // WriteVariable sends the value and reads it back. A failure is printed by Talking and
            // leaves written false.
            const bool written = Talking([&] {
                const auto done =
                    WriteVariable(session_, master_, name, value, *write,
                                  RouteFor(session_, name, kReadOperation), lang_, "write " + name);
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
                // After a failed write, the post-edit actions are skipped because the device may
                // still hold the old value.
                out_ << described.label << " is unchanged; its post-edit actions did not run\n";
                return;
            }
        }
        for (const auto& action : described.postEdit) RunAction(action);
        session_.Recompute();
        // The menu is shown again so the new value and any values it changed are visible.
        ShowMenu();
    }

    // ---- methods -----------------------------------------------------------------------------

    std::string Ask(std::string_view prompt) {
        // This reads with the same call as the command prompt.
        const auto line = in_.Read(prompt);
        if (!line) {
            if (!in_.Interactive()) out_ << prompt << "(end of input)\n";
            throw EndOfInput{};
        }
        // Plain input is echoed after its prompt, as on the main line.
        if (!in_.Interactive()) out_ << prompt << *line << '\n';
        return Trimmed(*line);
    }

    // Ask inside a method's run: the end of input aborts the run, then ends
    // the session; Ctrl-C aborts the run only.
    std::optional<std::string> AskInRun(std::string_view prompt) {
        try {
            return Ask(prompt);
        } catch (const EndOfInput&) {
            endOfInput_ = true;
            return std::nullopt;
        } catch (const LineInterrupted&) {
            if (interrupts_.Noted() == SIGINT) interrupts_.Rearm();
            return std::nullopt;
        }
    }

    // What a method's prompt gets from the person here.
    refhost::PromptReply Reply(const refhost::Prompt& prompt, const refhost::MethodRun& run,
                               std::size_t& shown) {
        // Events the method produced since the last prompt are printed first, so the output stays
        // in the order it happened.
        PrintEvents(run, shown);
        out_ << "  | " << prompt.text << '\n';
        if (prompt.kind == refhost::Prompt::Kind::Acknowledge) {
            const auto line = AskInRun("  [Enter: go on, abort: abort] ");
            // Enter or any answer other than "abort" (in any case) goes on. "abort" or the end of
            // input aborts.
            return {.abort = !line || Lower(*line) == "abort"};
        }
        const Described described = Describe(prompt.variable);
        // The current value shown is the run's own, which may differ from the host's while the
        // method works.
        out_ << "  " << described.label << " is " << ValueText(run.Value(prompt.variable))
             << (described.unit.empty() ? "" : " " + described.unit) << '\n';
        // The question repeats until a value passes the type check or the person aborts. Carrier
        // checks are not made here.
        while (true) {
            const auto line = AskInRun("  value (abort: abort) ");
            if (!line || Lower(*line) == "abort") return {.abort = true};
            try {
                const host::Variant value = ValueFor(described, *line);
                if (const auto problem =
                        described.type ? TypeProblem(*described.type, value) : std::nullopt) {
                    throw Mistake{described.label + ": " + ValueText(value) + " " + *problem};
                }
                return {.value = value};
            } catch (const Mistake& mistake) {
                out_ << "  " << mistake.text << "; again, or abort\n";
            }
        }
    }

    void PrintEvents(const refhost::MethodRun& run, std::size_t& shown) {
        const auto& events = run.events();
        // shown is shared with RunAction and the earlier prompts, so each event is printed exactly
        // once.
        for (; shown < events.size(); ++shown) {
            std::visit(Overloaded{
                           [&](const refhost::SentCommand& sent) {
                               out_ << "  command " << sent.number << ", transaction " << sent.transaction;
                               // The unary plus makes a small integer code print as digits.
                               if (sent.reply) out_ << ": response code " << +sent.reply->responseCode;
                               if (!sent.error.empty()) out_ << ": " << ShownLine(sent.error);
                               out_ << '\n';
                           },
                           [&](const refhost::ShownStatus& status) {
                               out_ << "  | command " << status.command << ", response code " << status.code
                                    << ": " << (status.text.empty() ? "(no text)" : status.text) << '\n';
                           },
                           [&](const refhost::Committed& committed) {
                               // A commit with no values prints nothing.
                               if (committed.values.empty()) return;
                               out_ << "  saved:";
                               for (const auto& [variable, value] : committed.values) {
                                   out_ << ' ' << variable << " = " << ValueText(value) << ';';
                               }
                               out_ << '\n';
                           },
                           [&](const refhost::AbortFound&) { out_ << "  aborted\n"; },
                           [&](const refhost::AbortMethodStarted& started) {
                               out_ << "  abort method " << started.method << '\n';
                           },
                           [&](const auto&) {},
                       },
                       events[shown]);
        }
    }

    // Runs the method with the person at its prompts; false when it was aborted.
    bool RunAction(const std::string& method) {
        auto items = ComputeItems(session_, lang_);
        const std::string label = items->Method(method).label;
        // The method's name is added in parentheses when its label differs from the name.
        out_ << "run " << label << (label == method ? "" : " (" + method + ")") << '\n';
        std::size_t shown = 0;
        // This starts true, so a run that never finished, as when Talking caught a device or link
        // failure, counts as aborted and Edit cancels.
        bool aborted = true;
        Talking([&] {
            // run is declared before it is built so the ask lambda, which captures it by
            // reference, can reach it. Prompts only come during Execute, after it is set.
            std::unique_ptr<refhost::MethodRun> run;
            run = std::make_unique<refhost::MethodRun>(
                session_.host(), session_.model(),
                refhost::RunScript{
                    .device = master_.Link(),
                    .translate =
                        [this](std::string_view text) { return std::string(PickLanguage(text, lang_)); },
                    .ask = [&](const refhost::Prompt& prompt) { return Reply(prompt, *run, shown); }});
            try {
                run->Execute(method);
            } catch (const host::Error& error) {
                out_ << "  failed: " << ShownLine(error.source() + ": " + error.description()) << '\n';
            }
            PrintEvents(*run, shown);
            aborted = run->aborted();
            out_ << "  " << (aborted ? "ended by an abort" : "done") << '\n';
        });
        // AskInRun set this when input ended at a prompt. The run has unwound inside Talking, and
        // the session now ends.
        if (endOfInput_) throw EndOfInput{};
        return !aborted;
    }

    void RunMethod(const std::string& method) {
        RunAction(method);
        ShowMenu();
    }

    // ---- download, status ---------------------------------------------------------------------

    // Stops between writes on SIGINT or SIGTERM; the device is locked again
    // all the same, and the session ends.
    bool Download() {
        // With nothing pending, the download does nothing and the session goes on.
        if (pending_.empty()) {
            out_ << "nothing to download: no value was edited offline\n";
            return true;
        }
        // The names are taken from the set in its sorted order.
        std::vector<std::string> names(pending_.begin(), pending_.end());
        // This ensures the stop message is printed at most once, at the first item not sent.
        bool said = false;  // that it stops
        const DownloadResult result = ddhost::Download(
            session_, master_,
            {.variables = names,
             .lang = lang_,
             .identity = &identity_,
             .backups = options_.backups,
             .stop = [&] { return interrupts_.Stop(); },
             .runMethod = [this](const std::string& method) { return RunAction(method); },
             .itemDone = [&](const DownloadItem& item) {
                 if (item.outcome == DownloadItem::Outcome::NotSent) {
                     if (!said && interrupts_.Stop()) {
                         out_ << "download interrupted by " << SignalName(interrupts_.Noted())
                              << ": nothing more is sent\n";
                     }
                     said = true;
                 } else if (!item.carriedBy.empty()) {
                     out_ << "wrote " << item.variable << " = " << ValueText(item.value) << " with "
                          << item.carriedBy << ", whose command carries it\n";
                 } else if (item.done) {
                     out_ << "wrote " << item.variable << " = " << ValueText(item.value) << " with command "
                          << item.done->command << "; read back " << ValueText(item.done->readBack);
                     if (!item.why.empty()) out_ << " (" << ShownLine(PickLanguage(item.why, lang_)) << ")";
                     out_ << '\n';
                 } else {
                     out_ << "not written: " << item.variable << " = " << ValueText(item.value) << " " << ShownLine(item.why) << '\n';
                 }
                 out_.flush();  // someone watching a long download sees each value as it goes
             }});
        std::vector<std::string> written;
        std::vector<std::string> left;
        for (const auto& item : result.items) {
            // Only written values leave pending_. Anything else stays for a later download.
            if (item.outcome == DownloadItem::Outcome::Written) {
                written.push_back(item.variable);
                pending_.erase(item.variable);
            } else {
                left.push_back(item.variable);
            }
        }
        if (!result.opened) {
            // The device was never opened, so nothing was written. The session ends only if a
            // signal stopped it.
            out_ << "download stopped: the device was not opened for it; " << pending_.size() << " left\n";
            return !interrupts_.Stop();
        }
        out_ << "download: " << written.size() << " written, " << pending_.size() << " left\n";
        if (result.stateAfter)
            out_ << "the device is at " << StateOfAccessText(session_, *result.stateAfter, lang_) << " now\n";
        if (result.stopped) {
            // Names joined with ", ", or "none" for an empty list.
            auto list = [](const std::vector<std::string>& listed) {
                std::string text;
                for (const auto& name : listed) text += (text.empty() ? "" : ", ") + name;
                return text.empty() ? std::string("none") : text;
            };
            out_ << "  written:     " << list(written) << '\n' << "  not written: " << list(left) << '\n';
        }
        out_.flush();
        // Returning false after a signal makes Execute end the session.
        return !interrupts_.Stop();
    }

    void Status() {
        // The read runs only online, and only when a command carries xmtr_specific_status_0, so
        // that the values printed below are fresh.
        if (const auto route = RouteFor(session_, "xmtr_specific_status_0", kReadOperation);
            route && !options_.offline) {
            Talking([&] { Transact(session_, master_, *route, lang_, "read the device's status"); });
        }
        out_ << HeaderLine() << '\n';
        // The status byte, then the device's own status bytes, in registration order.
        std::vector<std::string> names = {"device_status"};
        for (auto& name : Names(host::kKindVariable)) {
            if (name.starts_with("xmtr_specific_status_")) names.push_back(std::move(name));
        }
        std::size_t set = 0;
        for (const auto& name : names) {
            const Described described = Describe(name);
            const auto value = session_.host().Value(name);
            // A non-numeric value counts as 0 and is skipped. A variable without a type is also
            // skipped.
            const std::int64_t bits = value.isNumeric() ? static_cast<std::int64_t>(value.toDouble()) : 0;
            if (bits == 0 || !described.type) continue;
            for (const auto& [mask, entry] : described.type->bitEnumValues) {
                // Each set mask gives its own line: a value of 0x05 with masks 0x01 and 0x04
                // prints two lines.
                if ((bits & mask) == 0) continue;
                auto own = refhost::OwnOf<refhost::BitEnumValue>(entry);
                out_ << "  " << described.label << ": "
                     << (own ? PickLanguage(own->state().description.value_or(""), lang_) : "") << '\n';
                ++set;
            }
        }
        if (set == 0) out_ << "  no status bit is set\n";
    }

    // ---- the line --------------------------------------------------------------------------

    std::string Prompt() {
        auto items = ComputeItems(session_, lang_);
        // The computed menu's label gives the prompt text. A missing or empty label falls back to
        // the menu's name.
        const auto computed = items->Menu(CurrentMenu());
        std::string label = computed.contains("label") && computed["label"].is_string()
                                ? std::string(PickLanguage(computed["label"].get<std::string>(), lang_))
                                : CurrentMenu();
        return (label.empty() ? CurrentMenu() : label) + "> ";
    }

    void SetCompletions() {
        // Plain input has no completion, so the list is not built for it.
        if (!in_.Interactive()) return;
        std::vector<std::string> words(std::begin(kCommandWords), std::end(kCommandWords));
        words.insert(words.end(), std::begin(kLanguages), std::end(kLanguages));
        for (std::int32_t kind : {host::kKindMenu, host::kKindVariable, host::kKindMethod}) {
            for (auto& name : Names(kind)) words.push_back(std::move(name));
        }
        in_.SetCompletions(std::move(words));
    }

    const ShellOptions& options_;
    std::string lang_;
    LineInput& in_;
    std::ostream& out_;
    std::ostream& err_;
    Session session_;
    link::Channel& channel_;
    link::Master master_;
    std::string root_;
    std::vector<std::string> path_;
    std::set<std::string> pending_;  // edited offline, not yet downloaded
    std::uint8_t lastCommunication_ = 0;
    bool endOfInput_ = false;
    InterruptNote& interrupts_;
    link::Identity identity_;
};

}  // namespace

int RunShell(const ShellOptions& options, link::Channel& channel, LineInput& in, std::ostream& out,
             std::ostream& err) {
    // Each run gets its own interrupt note, so signals noted by one session do not carry into
    // another.
    InterruptNote interrupts;
    ShellRun run(options, channel, in, out, err, interrupts);
    return run.Run();
}

Subcommand AddSession(CLI::App& app, const CommonOptions& common) {
    struct Options {
        std::optional<std::string> device;
        bool offline = false;
        bool plain = false;
        // 1000 ms and 3 retries apply unless the link options set others.
        std::int64_t timeoutMs = 1000;
        int retries = 3;
    };
    auto options = std::make_shared<Options>();
    auto* command =
        app.add_subcommand("session", "work with the device interactively: menus, edits, methods");
    command->add_option(
        "--device", options->device,
        "hart-ip://HOST[:PORT], udp://HOST[:PORT] or serial:PATH (default: a simulated Veltra 50)");
    command->add_flag("--offline", options->offline, "the offline menus; edits kept until download");
    command->add_flag("--plain", options->plain, "read plain lines even on a terminal (no line editing)");
    AddLinkOptions(*command, options->timeoutMs, options->retries);
    return {command, [options, &common] {
                const std::string address = options->device.value_or("sim:");
                auto channel = OpenChannelOrSay(address, std::chrono::milliseconds(options->timeoutMs));
                if (!channel) return static_cast<int>(kFailed);
                // The pointer refers to this local optional, which outlives the RunShell call
                // below.
                const auto backups = AccessBackups::ForUser(address);
                const ShellOptions shell{.offline = options->offline,
                                         .lang = common.lang,
                                         .master = MasterOptionsFrom(options->timeoutMs, options->retries),
                                         .backups = backups ? &*backups : nullptr};
                // Line editing only when both stdin and stdout are terminals and --plain was not
                // given.
                if (!options->plain && ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1) {
                    auto terminal = OpenTerminalInput();
                    return RunShell(shell, *channel, *terminal, std::cout, std::cerr);
                }
                PlainInput plain(std::cin);
                return RunShell(shell, *channel, plain, std::cout, std::cerr);
            }};
}

}  // namespace veltra::ddhost
