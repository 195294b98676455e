/*
 * Answers the web console's JSON API over one connected device, each route in the table calling
 * one Console member. Call makes calls take turns with the device through a timed mutex, polling
 * every 50 ms and answering 409 while a method run holds the device. Routes flagged to work during
 * a run skip that turn, so the browser can still read state, follow the transcript, answer a
 * prompt or abort. Impl keeps the connection, the device model, offline edits waiting for a
 * download, the last upload and the store. A run's thread and the Answer call share RunShared
 * under runMutex and hand prompts, answers and verdicts over through runSignal. Failures travel as
 * CallError carrying an HTTP status, and Call turns every exception into a JSON error reply.
 */
#include "tools/ddhost/web/console.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <variant>

#include "common/device_codes.hpp"
#include "device_service/carrying.hpp"
#include "device_service/connection.hpp"
#include "device_service/device.hpp"
#include "device_service/download.hpp"
#include "device_service/json.hpp"
#include "device_service/methods.hpp"
#include "device_service/refusal.hpp"
#include "device_service/restore.hpp"
#include "device_service/secrets.hpp"
#include "device_service/status.hpp"
#include "device_service/texts.hpp"
#include "device_service/tree.hpp"
#include "device_service/typing.hpp"
#include "device_service/values.hpp"
#include "device_service/views.hpp"
#include "device_service/words.hpp"
#include "entry/entry.hpp"
#include "refhost/type_kinds.hpp"
#include "store/compare.hpp"
#include "store/store.hpp"
#include "tools/ddhost/store_option.hpp"
#include "tools/ddhost/uploading.hpp"

namespace veltra::ddhost::web {

using namespace device_service;
using nlohmann::json;
namespace kind = refhost::kind;

namespace {

// The third field marks routes that Call answers without taking the device's turn; only state, run
// state, answer and abort have it, so they stay usable while a run holds the device.
constexpr auto kRoutes = std::to_array<Route>({
    {"GET", "/api/state", true, &Console::State},
    {"POST", "/api/connect", false, &Console::ConnectCall},
    {"POST", "/api/upload", false, &Console::UploadCall},
    {"POST", "/api/download", false, &Console::DownloadCall},
    {"GET", "/api/menu", false, &Console::Menu},
    {"GET", "/api/variable", false, &Console::Variable},
    {"POST", "/api/edit", false, &Console::Edit},
    {"POST", "/api/run", false, &Console::Run},
    {"GET", "/api/run", true, &Console::RunState},
    {"POST", "/api/run/answer", true, &Console::Answer},
    {"POST", "/api/run/abort", true, &Console::Abort},
    {"GET", "/api/values", false, &Console::Values},
    {"GET", "/api/status", false, &Console::Status},
    {"GET", "/api/report", false, &Console::Report},
    {"GET", "/api/configs", false, &Console::Configurations},
    {"POST", "/api/configs/save", false, &Console::SaveConfiguration},
    {"GET", "/api/configs/diff", false, &Console::Compare},
    {"POST", "/api/configs/restore", false, &Console::RestoreConfiguration},
});

// How long a prompt waits for a browser to answer before the run is aborted,
// and how long an answer waits for the run to take it.
constexpr auto kPromptPatience = std::chrono::minutes(15);
constexpr auto kAnswerPatience = std::chrono::seconds(30);

// A call refused: its status and one line, and the field it concerns.
struct CallError {
    // status is the HTTP status of the reply; field names the request field at fault and stays
    // empty when none does, in which case ErrorReply leaves "field" out of the body.
    int status;
    std::string text;
    std::string field;
};

// The body is {"error": line} plus "field" only when one is named; the text goes through ShownLine
// before it is sent.
ApiReply ErrorReply(int status, const std::string& text, const std::string& field = {}) {
    json body{{"error", ShownLine(text)}};
    if (!field.empty()) body["field"] = field;
    return {status, std::move(body)};
}

// Other and Unresolved both fall through to the word "other", as would any kind the switch does
// not name.
std::string_view KindWord(TreeNode::Kind nodeKind) {
    switch (nodeKind) {
        case TreeNode::Kind::Menu:
            return "menu";
        case TreeNode::Kind::Variable:
            return "variable";
        case TreeNode::Kind::Method:
            return "method";
        case TreeNode::Kind::Other:
        case TreeNode::Kind::Unresolved:
            break;
    }
    return "other";
}

// Any kind not listed, including the -1 that TypeJson uses for a type with no kind, reads as
// "other".
std::string_view TypeKindWord(std::int32_t typeKind) {
    switch (typeKind) {
        case kind::kFloat:
            return "float";
        case kind::kInteger:
            return "integer";
        case kind::kUnsigned:
            return "unsigned";
        case kind::kEnumerated:
            return "enumerated";
        case kind::kBitEnumerated:
            return "bit-enumerated";
        case kind::kIndex:
            return "index";
        case kind::kAscii:
            return "ascii";
        case kind::kPackedAscii:
            return "packed-ascii";
        case kind::kDate:
            return "date";
        default:
            break;
    }
    return "other";
}

// An enumeration's entries or a bit enumeration's bits: [{KEY: value, text}].
template <class Entry, class Entries>
json EntriesJson(const Entries& entries, const char* key, std::string_view lang) {
    // Each entry's text is its own description in the asked language; an entry whose own state
    // OwnOf cannot find gets an empty text rather than being dropped.
    json list = json::array();
    for (const auto& [value, entry] : entries) {
        auto own = refhost::OwnOf<Entry>(entry);
        list.push_back(
            {{key, value},
             {"text", own ? std::string(PickLanguage(own->state().description.value_or(""), lang)) : ""}});
    }
    return list;
}

// A type as the page fits a field to it.
json TypeJson(const refhost::VariableTypeState& type, std::string_view lang) {
    // A type without a kind gets -1, which matches none of the kind checks below, so it carries no
    // choices, bits or length.
    const std::int32_t typeKind = type.kind.value_or(-1);
    json out{{"kind", TypeKindWord(typeKind)}};
    if (type.size) out["size"] = *type.size;
    // For ascii and packed ascii the size doubles as "length", so the page can limit the field
    // without knowing about packing.
    if (type.size && (typeKind == kind::kAscii || typeKind == kind::kPackedAscii)) {
        out["length"] = *type.size;  // characters, packed or not
    }
    if (type.editFormat) out["editFormat"] = *type.editFormat;
    if (type.displayFormat) out["displayFormat"] = *type.displayFormat;
    if (typeKind == kind::kEnumerated)
        out["choices"] = EntriesJson<refhost::EnumValue>(type.enumValues, "value", lang);
    if (typeKind == kind::kBitEnumerated)
        out["bits"] = EntriesJson<refhost::BitEnumValue>(type.bitEnumValues, "mask", lang);
    // Range numbers come from both maps into a sorted set, so a range with only a min or only a
    // max still gets one entry; e.g. mins at ranges 0 and 1 and a max at 1 give [{min}, {min,
    // max}]. The range numbers themselves are not sent, only their order.
    std::set<std::int32_t> ranges;
    for (const auto& [range, unused] : type.minValues) ranges.insert(range);
    for (const auto& [range, unused] : type.maxValues) ranges.insert(range);
    if (!ranges.empty()) {
        json list = json::array();
        for (const std::int32_t range : ranges) {
            json limits = json::object();
            if (const auto min = type.minValues.find(range); min != type.minValues.end())
                limits["min"] = ValueJson(min->second);
            if (const auto max = type.maxValues.find(range); max != type.maxValues.end())
                limits["max"] = ValueJson(max->second);
            list.push_back(std::move(limits));
        }
        out["ranges"] = std::move(list);
    }
    return out;
}

// A text the API was given: a string, or a number as its text.
std::optional<std::string> TextOf(const json& value) {
    // An integer becomes its decimal text, e.g. 5 gives "5"; any other number is dumped as JSON
    // text, e.g. 2.5 gives "2.5"; booleans, null, arrays and objects give nothing.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number()) return value.dump();
    return std::nullopt;
}

// The query is tried first and counts only when its value is not empty, so an empty query value
// falls back to the body. A body value that TextOf rejects is a 400 naming the key, and a key in
// neither place is "missing KEY".
std::string Required(const ApiRequest& request, const std::string& key) {
    if (const auto found = request.query.find(key); found != request.query.end() && !found->second.empty())
        return found->second;
    if (request.body.is_object() && request.body.contains(key)) {
        if (auto text = TextOf(request.body[key])) return *text;
        throw CallError{400, key + " must be a text", key};
    }
    throw CallError{400, "missing " + key, key};
}

// Unlike Required, a query key present with an empty value yields an empty text, and a body value
// of null counts as absent.
std::optional<std::string> Optional(const ApiRequest& request, const std::string& key) {
    if (const auto found = request.query.find(key); found != request.query.end()) return found->second;
    if (request.body.is_object() && request.body.contains(key) && !request.body[key].is_null()) {
        if (auto text = TextOf(request.body[key])) return text;
        throw CallError{400, key + " must be a text", key};
    }
    return std::nullopt;
}

// The body wins and must hold a real JSON boolean; the query accepts only "1" or "true" as true
// and treats any other text as false; an absent key is false.
bool Flag(const ApiRequest& request, const std::string& key) {
    if (request.body.is_object() && request.body.contains(key)) {
        if (!request.body[key].is_boolean()) throw CallError{400, key + " must be true or false", key};
        return request.body[key].get<bool>();
    }
    if (const auto found = request.query.find(key); found != request.query.end())
        return found->second == "1" || found->second == "true";
    return false;
}

// The access codes in a tree read as they do everywhere else: ****.
void MaskSecrets(TreeNode& node) {
    // Walks the whole tree, but only variable nodes have their value passed through ShownValueOf;
    // menus and methods keep theirs.
    if (node.kind == TreeNode::Kind::Variable) node.value = ShownValueOf(node.name, node.value);
    for (auto& child : node.children) MaskSecrets(child);
}

}  // namespace

// The route table as a whole, in the order it is written.
std::span<const Route> Routes() { return kRoutes; }

// Exact, case-sensitive match of method and path with a linear search; nullptr when no route
// matches, which leaves the 404 to the caller.
const Route* FindRoute(std::string_view method, std::string_view path) {
    for (const auto& route : kRoutes) {
        if (route.method == method && route.path == path) return &route;
    }
    return nullptr;
}

// ---- the console's state -------------------------------------------------------------------

// A method run as the browser follows it: what it did so far and the prompt
// it waits at. Guarded by Impl::runMutex: the run's thread writes, any other reads.
struct RunShared {
    // Set by RunAction when a run starts and cleared by its Finish guard on every way out,
    // including exceptions.
    bool active = false;
    std::string method;
    std::string label;
    // Emptied by Run and by Edit, never by RunAction, so the pre-edit and post-edit runs of one
    // edit land in one transcript.
    json transcript = json::array();
    json prompt;  // null: none waiting
    // Starts at 1 and only grows, so 0 never names a prompt and Answer can use verdictFor = 0 for
    // "no verdict yet".
    std::uint64_t nextPrompt = 1;
    // An answer handed over for the prompt |answerFor|, and the run's verdict on it.
    std::optional<std::string> answer;
    // Set by Answer with abort true; Ask treats it as the end of the run at that prompt and clears
    // it.
    bool answerAbort = false;
    // The prompt id the answer belongs to; Ask takes an answer only when this matches the id of
    // the prompt it waits at.
    std::uint64_t answerFor = 0;
    // The id of the prompt Ask last decided on; Answer waits until it equals its own id.
    std::uint64_t verdictFor = 0;
    std::optional<std::string> mistake;  // the verdict: none, accepted
};

struct Console::Impl {
    // Members are built in declaration order, so journal, declared after audit, gets an audit that
    // already exists; moving audit's declaration below journal would hand journal an unbuilt
    // object.
    explicit Impl(ConsoleOptions given)
        : options(std::move(given)),
          device(std::make_unique<Device>()),
          audit(options.store, "web"),
          journal(audit) {
        auto information = CreateKernelInformation();
        info = ReadComponentInfo(*information);
    }

    ConsoleOptions options;
    ComponentInfo info;

    // Timed so that Call can wait in 50 ms steps and check between them whether a run or a close
    // should end the wait.
    std::timed_mutex turn;  // the device's: one call at a time works with it
    std::mutex runMutex;
    std::condition_variable runSignal;
    RunShared run;
    // Set by Abort and taken with exchange(false), by Ask or by the run's abortAsked, so one
    // request ends a run at most once; RunAction clears it at the start so an abort asked while
    // nothing ran does not end the next run.
    std::atomic<bool> abortFlag{false};
    // Set by Close and never cleared: Call then refuses with 503, a waiting prompt aborts and a
    // download's stop check stops it.
    std::atomic<bool> closed{false};
    // Counts connects, uploads, downloads, edits, runs and restores; State reports it with each
    // answer.
    std::atomic<std::uint64_t> changes{0};
    // Filled by Connect, State and RunAction while they hold the turn; State answers with it when
    // another call holds the device.
    json lastState;  // under runMutex: what State answers while a run holds the turn

    std::unique_ptr<Device> device;
    std::unique_ptr<link::Channel> channel;
    std::optional<link::Master> master;
    link::Identity identity;
    bool connected = false;
    bool linkLost = false;
    bool lastFailed = false;
    std::string address;
    AuditOnWrite audit;
    TrailKept journal;
    // Edit adds a name when it keeps a value that has a write carrier; WritesReply removes the
    // ones written; Upload and a connect to another device clear it.
    std::set<std::string> pending;                  // edited offline, not yet downloaded
    // Replaced by each Upload or by the values loaded from the store; Snapshot refuses to save
    // while it is empty.
    std::map<std::string, host::Variant> uploaded;  // every variable the last upload read
    std::optional<store::Store> store;
    // Where a download or a restore notes the device open while it is, so
    // that a process killed in the middle leaves word for the next host.
    std::optional<AccessBackups> backups;

    // An empty lang means the console's own; any other must be in kLanguages, else a 400 naming
    // the field "lang".
    std::string Lang(const ApiRequest& request) const {
        if (request.lang.empty()) return options.lang;
        if (std::find(kLanguages.begin(), kLanguages.end(), request.lang) == kLanguages.end())
            throw CallError{400, "no language " + Shown(request.lang) + "; one of en, de, fr, it", "lang"};
        return request.lang;
    }

    ItemViews Views(const std::string& lang) { return {*device, lang}; }

    // A Refusal from RequireRegistered becomes a 404 whose field is the name, so an unknown menu,
    // variable or method reads as not found.
    void Require(const std::string& name, std::int32_t itemKind) {
        try {
            RequireRegistered(device->host(), name, itemKind);
        } catch (const Refusal& refusal) {
            throw CallError{404, refusal.what(), name};
        }
    }

    std::string ShownNow(const std::string& name, const std::string& lang) {
        return ShownValueOf(name, Views(lang).Variable(name).value);
    }

    // Opened on first use and kept open for the console's life; a failure to open propagates to
    // the caller.
    store::Store& Store() {
        if (!store) store.emplace(OpenStore(options.store));
        return *store;
    }

    // The device connected and its link up, connected again when it was lost.
    void NeedDevice() {
        // Offline, once connected, the link state is never checked. Otherwise a lost link or no
        // connection tries to connect again, to the last address that worked or else the
        // configured one, and fails with 503.
        if (options.offline && connected) return;
        if (!connected || linkLost) {
            std::string problem;
            if (!ConnectTo(address.empty() ? options.address : address, &problem))
                throw CallError{503, problem.empty() ? "no device connected" : problem};
        }
    }

    // Runs |work| with the device: a problem of the device is a 502, a lost link a 503.
    template <class Work>
    auto Talking(Work&& work) {
        // NeedDevice runs before the try, so its 503 goes straight out. Only device problems, lost
        // links and trail problems are translated; a lost link marks linkLost so the next call
        // reconnects; any other exception reaches Call's handlers.
        NeedDevice();
        try {
            auto result = work();
            lastFailed = false;
            UpdateHeader(*device, false);
            return result;
        } catch (const DeviceProblem& problem) {
            lastFailed = true;
            UpdateHeader(*device, true);
            throw CallError{502, problem.what()};
        } catch (const link::LinkError& error) {
            linkLost = true;
            throw CallError{503, LinkProblem(*channel, error)};
        } catch (const TrailProblem& problem) {
            throw CallError{500, problem.what()};
        }
    }

    bool ConnectTo(const std::string& where, std::string* problem) {
        try {
            // The new channel is opened first, so a failure there leaves the old connection as it
            // was. The master is reset before the channel is replaced because it was built on the
            // old channel, which the move destroys.
            auto opened = OpenChannel(where, options.timeout);
            master.reset();
            channel = std::move(opened);
            master.emplace(*channel, options.master);
            const auto found = IdentifyVeltra(*master, *channel, {});
            // Only a reconnect that finds a different device id replaces the model; a first
            // connect keeps the device built at start. The three connection settings are carried
            // over, while uploaded values and offline edits are dropped.
            if (connected && found.deviceId != identity.deviceId) {
                // Another meter: none of the values held are its.
                auto fresh = std::make_unique<Device>();
                for (const char* kept :
                     {"__ZEMO__DynAvailTime", "__ZEMO__StaticAvailTime", "__ZEMO__RefreshOnConnect"})
                    fresh->host().SetValue(kept, device->host().StoredValue(kept));
                device = std::move(fresh);
                uploaded.clear();
                pending.clear();
            }
            identity = found;
            address = where;
            backups = AccessBackups::ForUser(where);
            connected = true;
            linkLost = false;
            audit.SetDevice(KeyOf(identity));
            device->SetJournal(&journal);
            // Offline consoles never read the device when connecting; online ones read or load
            // stored values before the header and recompute.
            if (!options.offline) Read();
            UpdateHeader(*device, false);
            device->Recompute();
            changes++;
            return true;
        } catch (const Refusal& refusal) {
            if (problem) *problem = refusal.what();
        } catch (const DeviceProblem& error) {
            if (problem) *problem = error.what();
        } catch (const link::LinkError& error) {
            if (problem) *problem = channel ? LinkProblem(*channel, error) : error.what();
        }
        // A failed attempt on a console that was connected marks the link lost; one that never
        // connected stays not lost, so State keeps showing it as unconnected.
        linkLost = connected;
        return false;
    }

    // The device's values: read again, or, where the connection settings say
    // not to refresh on connecting, the values last stored for this device.
    void Read() {
        // Loads stored values only when the refresh setting is numeric and exactly 0 and the store
        // holds a configuration for this device; in every other case, including a non-numeric
        // setting, the device is read.
        const auto refresh = device->host().StoredValue("__ZEMO__RefreshOnConnect");
        if (refresh.isNumeric() && refresh.toDouble() == 0 && StoredValues()) return;
        Upload();
    }

    // Takes the last entry of this device's list; any store exception counts as "nothing stored",
    // so Read falls back to reading the device instead of failing the connect.
    bool StoredValues() {
        const auto key = KeyOf(identity);
        std::optional<store::Configuration> newest;
        try {
            const auto list = Store().List(key);
            if (list.empty()) return false;
            newest = Store().Find(std::to_string(list.back().id));
        } catch (const std::exception&) {
            return false;  // no store: read the device
        }
        if (!newest) return false;
        uploaded.clear();
        for (const auto& [variable, value] : newest->values) {
            device->host().SetValue(variable, value);
            uploaded.emplace(variable, value);
        }
        return true;
    }

    UploadReport Upload() {
        // A stream with no buffer discards everything written to it, so UploadAll's progress text
        // goes nowhere.
        std::ostream nowhere(nullptr);
        const auto report = UploadAll(*device, *master, master->counts(), options.lang, nowhere, false);
        uploaded = report.values;
        // After an upload the held values are the device's, so nothing edited offline counts as
        // waiting for a download any more.
        pending.clear();
        return report;
    }

    // While the link is lost the status reads as the link-lost word instead of the header
    // variable. accessValue is HMISTATELOCKING as an integer, or null when it holds no number.
    json Header(const std::string& lang) {
        auto views = Views(lang);
        const auto access = device->host().StoredValue("HMISTATELOCKING");
        json header{{"status", linkLost ? std::string(Word("link-lost", lang))
                                        : EntryText(views.Variable("header_status").value)},
                    {"access", EntryText(views.Variable("HMISTATELOCKING").value)}};
        header["accessValue"] =
            access.isNumeric() ? json(static_cast<int>(access.toDouble())) : json(nullptr);
        return header;
    }

    // Null until a device has connected. Ids are sent as hex with 2, 2 and 6 digits; a tag that is
    // not a string is sent empty.
    json IdentityJson() {
        if (!connected) return nullptr;
        const auto tag = device->host().StoredValue("tag");
        return {{"manufacturer", HexNumber(identity.manufacturerId, 2)},
                {"deviceType", HexNumber(identity.deviceType, 2)},
                {"deviceId", HexNumber(identity.deviceId, 6)},
                {"tag", tag.is(host::VarType::Str) ? tag.as<std::string>() : std::string()},
                {"address", ShownLine(address)}};
    }

    std::string Root() const { return options.offline ? "offline_root_menu" : "root_menu"; }

    // Places keep their index in stdMenuEntry, so skipped empty slots leave gaps in "place". A
    // menu's label is its own label only when the menu is registered and has one, else its name. A
    // missing or non-numeric refresh setting reads as 0.
    json StateJson(const std::string& lang) {
        auto views = Views(lang);
        const auto seconds = [&](const char* name) {
            const auto value = device->host().StoredValue(name);
            return value.isNumeric() ? value.toDouble() : 0.0;
        };
        json places = json::array();
        for (std::size_t place = 0; place < info.stdMenuEntry.size(); ++place) {
            const auto& menu = info.stdMenuEntry[place];
            if (!menu || menu->empty()) continue;
            std::string label = *menu;
            if (device->host().items().Find(*menu, host::kKindMenu)) {
                const auto view = views.Menu(*menu);
                if (view.label) label = *view.label;
            }
            places.push_back({{"place", place}, {"menu", *menu}, {"label", label}});
        }
        json state{{"connected", connected && !linkLost},
                   {"linkLost", linkLost},
                   {"offline", options.offline},
                   {"address", ShownLine(address.empty() ? options.address : address)},
                   {"identity", IdentityJson()},
                   {"header", Header(lang)},
                   {"root", Root()},
                   {"changes", changes.load()},
                   {"refresh",
                    {{"dynamicSeconds", seconds("__ZEMO__DynAvailTime")},
                     {"staticSeconds", seconds("__ZEMO__StaticAvailTime")},
                     {"onConnect", seconds("__ZEMO__RefreshOnConnect")}}},
                   {"places", std::move(places)},
                   {"lang", lang},
                   {"languages", kLanguages}};
        return state;
    }

    // ---- method runs

    void Note(json line) {
        std::lock_guard lock(runMutex);
        run.transcript.push_back(std::move(line));
    }

    // shown counts events already noted and is shared by Ask and RunAction, so each event is noted
    // once. An event that LineOf gives no line for is still counted and never looked at again.
    void NoteEvents(const refhost::MethodRun& done, std::size_t& shown, const std::string& lang) {
        const auto& events = done.events();
        for (; shown < events.size(); ++shown) {
            if (auto line = LineOf(*device, events[shown], lang))
                Note({{"kind", line->kind}, {"text", std::move(line->text)}});
        }
    }

    // What the browser answers at a prompt, checked here against the variable's type.
    refhost::PromptReply Ask(const refhost::Prompt& prompt, const refhost::MethodRun& done,
                             std::size_t& shown, const std::string& lang) {
        NoteEvents(done, shown, lang);
        // Any prompt that is not an acknowledgement asks for a value of prompt.variable, described
        // in the chosen language with its type and current value.
        const bool value = prompt.kind != refhost::Prompt::Kind::Acknowledge;
        json shownPrompt{{"kind", value ? "value" : "acknowledge"}, {"text", prompt.text}};
        VariableDetail described;
        if (value) {
            described = Views(lang).Detail(prompt.variable);
            shownPrompt["variable"] = prompt.variable;
            shownPrompt["label"] = described.label;
            shownPrompt["secret"] = IsSecret(prompt.variable);
            shownPrompt["shown"] = ShownValueOf(
                prompt.variable, ValueForPeople(*device, prompt.variable, done.Value(prompt.variable), lang));
            if (described.type) shownPrompt["type"] = TypeJson(*described.type, lang);
        }
        // The prompt is published with a fresh id, and any answer or abort left over from the
        // previous prompt is cleared, so it cannot satisfy this one.
        std::unique_lock lock(runMutex);
        run.transcript.push_back({{"kind", "prompt"}, {"text", prompt.text}});
        shownPrompt["id"] = run.nextPrompt++;
        const std::uint64_t id = shownPrompt["id"];
        run.prompt = std::move(shownPrompt);
        run.answer.reset();
        run.answerAbort = false;
        runSignal.notify_all();
        const auto deadline = std::chrono::steady_clock::now() + kPromptPatience;
        while (true) {
            // Wakes on close, abort, an abort answer or an answer carrying this prompt's id; an
            // answer for another id is left waiting and ignored.
            const bool woken = runSignal.wait_until(lock, deadline, [&] {
                return closed || abortFlag || run.answerAbort || (run.answer && run.answerFor == id);
            });
            // A timeout after kPromptPatience counts as an abort. abortFlag is only taken when the
            // checks before it are false. verdictFor is set to the id so an Answer waiting for
            // this prompt stops waiting.
            if (!woken || closed || abortFlag.exchange(false) || run.answerAbort) {
                run.prompt = nullptr;
                run.answerAbort = false;
                run.verdictFor = id;
                run.mistake.reset();
                runSignal.notify_all();
                return {.abort = true};
            }
            const std::string answer = *run.answer;
            run.answer.reset();
            // An acknowledgement accepts any answer text, including an empty one.
            if (!value) {
                run.prompt = nullptr;
                run.verdictFor = id;
                run.mistake.reset();
                runSignal.notify_all();
                return {};
            }
            // The answer is already copied out, so the conversion and type check run without
            // runMutex held and other calls can read the run meanwhile.
            lock.unlock();
            std::optional<std::string> problem;
            host::Variant given;
            try {
                given = ValueFromText(prompt.variable, described.label, described.type, answer, lang);
                if (described.type) {
                    if (auto wrong = TypeProblem(*described.type, given))
                        problem = described.label + ": " + ShownValueOf(prompt.variable, ValueText(given)) +
                                  " " + *wrong;
                }
            } catch (const Refusal& refusal) {
                problem = refusal.what();
            }
            lock.lock();
            // With a problem the prompt stays published under the same id and the loop waits
            // again; e.g. "abc" answered to a float prompt makes Answer return 422 and the browser
            // may send another answer for that id.
            run.verdictFor = id;
            run.mistake = problem;
            if (!problem) {
                run.prompt = nullptr;
                run.transcript.push_back(
                    {{"kind", "answer"},
                     {"text",
                      ShownValueOf(prompt.variable, ValueForPeople(*device, prompt.variable, given, lang))}});
                runSignal.notify_all();
                return {.value = given};
            }
            runSignal.notify_all();
        }
    }

    // Runs the method with the browser at its prompts: how it ended (failed
    // when the device could not be reached).
    RunEnd RunAction(const std::string& method, const std::string& lang,
                     std::optional<CallError>* failure = nullptr) {
        // The state is taken before the run starts, because the calling route holds the turn and
        // State cannot build a fresh one until the run is over.
        const std::string label = Views(lang).Method(method).label;
        auto state = StateJson(lang);  // what State answers while the run holds the device
        {
            std::lock_guard lock(runMutex);
            lastState = std::move(state);
            run.active = true;
            run.method = method;
            run.label = label;
            run.prompt = nullptr;
            run.transcript.push_back({{"kind", "run"}, {"text", Word("run", lang, {label})}});
        }
        abortFlag = false;
        // Its destructor runs on every way out of RunAction, including exceptions, clearing active
        // and the prompt and waking all waiters.
        struct Finish {
            Impl& impl;
            ~Finish() {
                std::lock_guard lock(impl.runMutex);
                impl.run.active = false;
                impl.run.prompt = nullptr;
                impl.runSignal.notify_all();
            }
        } finish{*this};
        std::size_t shown = 0;
        // Stays Failed when Talking throws before the run's own end is known.
        RunEnd end = RunEnd::Failed;
        try {
            Talking([&] {
                const auto done = RunMethod(
                    *device, {.method = method,
                              .device = master ? master->Link()
                                               : hart::DeviceLink(),  // offline too: the access code reaches
                                                                      // the device as in the session
                              .lang = lang,
                              .ask =
                                  [&](const refhost::Prompt& prompt, const refhost::MethodRun& running) {
                                      return Ask(prompt, running, shown, lang);
                                  },
                              .abortAsked = [this] { return abortFlag.exchange(false); }});
                NoteEvents(*done.run, shown, lang);
                if (const auto& error = done.trace.error)
                    Note({{"kind", "failed"},
                          {"text", "failed: " + ShownLine(error->source() + ": " + error->description())}});
                if (done.failure) Note({{"kind", "failed"}, {"text", done.failure->Line()}});
                end = done.End();
                Note({{"kind", "end"},
                      {"text", done.run->aborted() ? Word("ended-by-abort", lang) : Word("done", lang)}});
                return 0;
            });
        } catch (const CallError& error) {
            Note({{"kind", "failed"}, {"text", error.text}});
            if (failure) *failure = error;
        }
        // Runs whether the method completed, aborted or failed, since a method may have changed
        // values before it stopped.
        device->Recompute();
        changes++;
        return end;
    }

    // method and label are included only once a run has set them; they keep the last run's names
    // after it ends.
    json RunJson() {
        std::lock_guard lock(runMutex);
        json out{{"running", run.active}, {"transcript", run.transcript}, {"prompt", run.prompt}};
        if (!run.method.empty()) {
            out["method"] = run.method;
            out["label"] = run.label;
        }
        return out;
    }

    // A download's bracket: stopped before its next write when the console
    // closes (SIGINT, SIGTERM), the device locked again all the same.
    device_service::DownloadCall Bracket(std::vector<std::string> names, const std::string& lang) {
        return {.variables = std::move(names),
                .lang = lang,
                .identity = &identity,
                .backups = backups ? &*backups : nullptr,
                .stop = [this] { return closed.load(); }};
    }

    // What a download or a restore wrote, and what it left; a 502 when it
    // was not completed, the device locked again all the same.
    ApiReply WritesReply(const DownloadResult& result, const std::string& lang,
                         const std::string& unfinished) {
        const auto shown = [&](const std::string& variable, const host::Variant& value) {
            return ShownValueOf(variable, ValueForPeople(*device, variable, value, lang));
        };
        json written = json::array();
        json left = json::array();
        for (const auto& item : result.items) {
            json entry{{"variable", item.variable}, {"value", shown(item.variable, item.value)}};
            if (!item.why.empty()) entry["why"] = ShownLine(PickLanguage(item.why, lang));
            if (item.outcome == DownloadItem::Outcome::Written) {
                pending.erase(item.variable);
                written.push_back(std::move(entry));
            } else {
                left.push_back(std::move(entry));
            }
        }
        const bool whole = result.opened && result.closed && left.empty();
        json out{{"opened", result.opened},
                 {"closed", result.closed},
                 {"written", std::move(written)},
                 {"left", std::move(left)}};
        if (result.stateAfter) out["access"] = StateOfAccessText(*device, *result.stateAfter, lang);
        if (!whole) out["error"] = unfinished;
        return {whole ? 200 : 502, std::move(out)};
    }

    // ---- configurations

    // The device's values now, as a configuration named |name|.
    store::Configuration Snapshot(const std::string& name) {
        // Values are the host's current ones, not those read at upload, for every uploaded
        // variable, plus every offline edit; any offline edit makes the origin Offline. Secrets
        // are dropped only after the map is filled.
        if (uploaded.empty()) throw CallError{409, "nothing was read from the device yet (upload reads it)"};
        auto& host = device->host();
        store::Configuration snapshot{
            .name = name,
            .device = KeyOf(identity),
            .takenAt = store::UtcNow(),
            .description = store::ThisDescription(),
            .origin = pending.empty() ? store::Origin::Upload : store::Origin::Offline};
        for (const auto& [variable, value] : uploaded)
            snapshot.values.emplace(variable, host.StoredValue(variable));
        for (const auto& variable : pending)
            snapshot.values.insert_or_assign(variable, host.StoredValue(variable));
        DropSecretsAndTakeTag(snapshot);
        return snapshot;
    }

    store::Configuration Named(const std::string& what) {
        // "device" stands for the values held now, unnamed; any other text is looked up in the
        // store, and a Refusal becomes a 404 naming that text.
        if (what == "device") return Snapshot("");
        try {
            return FindConfiguration(what, options.store).configuration;
        } catch (const Refusal& refusal) {
            throw CallError{404, refusal.what(), what};
        }
    }
};

// ---- the console ---------------------------------------------------------------------------

Console::Console(ConsoleOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// Closing wakes a run waiting at a prompt so it can end and give the turn back.
Console::~Console() { Close(); }

// Not a route: it takes the turn itself, then fills lastState, so State has an answer even before
// its first own build.
bool Console::Connect(std::string* problem) {
    std::lock_guard turn(impl_->turn);
    const bool connected = impl_->ConnectTo(impl_->options.address, problem);
    // What State answers while another call holds the device.
    auto state = impl_->StateJson(impl_->options.lang);
    std::lock_guard lock(impl_->runMutex);
    impl_->lastState = std::move(state);
    return connected;
}

// Notifying under runMutex means a waiter that checked closed just before it was set is already
// waiting when the notify comes, so it cannot miss it.
void Console::Close() {
    impl_->closed = true;
    std::lock_guard lock(impl_->runMutex);
    impl_->runSignal.notify_all();
}

// Routes flagged for use during a run go straight through. Others wait for the turn in 50 ms
// steps, giving up with 409 when a method run holds the device or 503 when the console closes;
// another call holding it is simply waited for.
ApiReply Console::Call(const Route& route, const ApiRequest& request) {
    try {
        if (impl_->closed) return ErrorReply(503, "the console is closing");
        if (route.duringRun) return (this->*route.answer)(request);
        std::unique_lock turn(impl_->turn, std::defer_lock);
        while (!turn.try_lock_for(std::chrono::milliseconds(50))) {
            std::lock_guard lock(impl_->runMutex);
            if (impl_->run.active)
                return ErrorReply(409, "busy: " + impl_->run.label + " runs; answer or abort it first");
            if (impl_->closed) return ErrorReply(503, "the console is closing");
        }
        return (this->*route.answer)(request);
    } catch (const CallError& error) {
        // CallErrors keep their status and field; a Refusal is a 400; store errors, out of memory
        // and any other standard exception are a 500.
        return ErrorReply(error.status, error.text, error.field);
    } catch (const Refusal& refusal) {
        return ErrorReply(400, refusal.what());
    } catch (const store::StoreError& error) {
        return ErrorReply(500, error.what());
    } catch (const std::bad_alloc&) {
        return ErrorReply(500, "out of memory");
    } catch (const std::exception& error) {
        return ErrorReply(500, error.what());
    }
}

// Builds a fresh state when the turn is free and keeps it as lastState; otherwise answers with
// lastState, or an empty object if none was ever built. The run and the change count are always
// live.
ApiReply Console::State(const ApiRequest& request) {
    const std::string lang = impl_->Lang(request);
    json state;
    {
        std::unique_lock turn(impl_->turn, std::try_to_lock);
        if (turn) {
            state = impl_->StateJson(lang);
            std::lock_guard lock(impl_->runMutex);
            impl_->lastState = state;
        } else {
            std::lock_guard lock(impl_->runMutex);
            state = impl_->lastState.is_null() ? json::object() : impl_->lastState;
        }
    }
    std::lock_guard lock(impl_->runMutex);
    state["run"] =
        impl_->run.active ? json{{"method", impl_->run.method}, {"label", impl_->run.label}} : json(nullptr);
    state["changes"] = impl_->changes.load();
    return {200, std::move(state)};
}

// The address comes from the request or falls back to the configured one; a failure is a 503 with
// the connect's reason.
ApiReply Console::ConnectCall(const ApiRequest& request) {
    const std::string where = Optional(request, "address").value_or(impl_->options.address);
    std::string problem;
    if (!impl_->ConnectTo(where, &problem)) return ErrorReply(503, problem);
    return {200, impl_->StateJson(impl_->Lang(request))};
}

ApiReply Console::UploadCall(const ApiRequest& request) {
    // Called only for its check, so an unknown language is a 400 even though the upload itself
    // uses the console's language.
    impl_->Lang(request);
    if (impl_->options.offline) return ErrorReply(409, "offline: nothing is read from the device");
    const auto report = impl_->Talking([&] { return impl_->Upload(); });
    impl_->device->Recompute();
    impl_->changes++;
    return {200, {{"read", report.read}, {"items", report.items}, {"skipped", report.skipped}}};
}

// Needs at least one offline edit; the names are taken from the set, so they are written in sorted
// order.
ApiReply Console::DownloadCall(const ApiRequest& request) {
    auto& impl = *impl_;
    const std::string lang = impl.Lang(request);
    if (impl.pending.empty()) return ErrorReply(409, "nothing to download: no value was edited offline");
    const std::vector<std::string> names(impl.pending.begin(), impl.pending.end());
    const auto result =
        impl.Talking([&] { return Download(*impl.device, *impl.master, impl.Bracket(names, lang)); });
    impl.device->Recompute();
    impl.changes++;
    return impl.WritesReply(result, lang, "the download was not completed");
}

// Uses only the values held by the host and never talks to the device; "edited" marks a value
// waiting for a download.
ApiReply Console::Menu(const ApiRequest& request) {
    const std::string lang = impl_->Lang(request);
    const std::string name = Required(request, "name");
    impl_->Require(name, host::kKindMenu);
    auto views = impl_->Views(lang);
    const TreeNode level = MenuLevel(views, name);
    json entries = json::array();
    for (const auto& child : level.children) {
        json entry{{"kind", KindWord(child.kind)}, {"name", child.name}, {"label", child.label}};
        if (child.kind == TreeNode::Kind::Variable) {
            entry["value"] = ShownValueOf(child.name, child.value);
            entry["readOnly"] = child.readOnly;
            entry["hidden"] = child.hidden;
            entry["edited"] = impl_->pending.contains(child.name);
        }
        if (!child.failure.empty()) entry["failure"] = ShownLine(child.failure);
        entries.push_back(std::move(entry));
    }
    return {200, {{"name", name}, {"label", level.label}, {"entries", std::move(entries)}}};
}

// Reads only the held value; the hint appears only for a variable that cannot be written while
// HMISTATELOCKING holds the number 0.
ApiReply Console::Variable(const ApiRequest& request) {
    const std::string lang = impl_->Lang(request);
    const std::string name = Required(request, "name");
    impl_->Require(name, host::kKindVariable);
    auto views = impl_->Views(lang);
    const VariableDetail described = views.Detail(name);
    json out{{"name", name},
             {"label", described.label},
             {"value", VariableValueJson(name, impl_->device->host().StoredValue(name))},
             {"shown", impl_->ShownNow(name, lang)},
             {"unit", described.unit},
             {"valid", described.valid},
             {"writable", described.writable},
             {"secret", IsSecret(name)},
             {"preEdit", described.preEdit},
             {"postEdit", described.postEdit}};
    if (described.type) out["type"] = TypeJson(*described.type, lang);
    const auto state = impl_->device->host().StoredValue("HMISTATELOCKING");
    if (!described.writable && state.isNumeric() && state.toDouble() == 0)
        out["hint"] = Word("locked-hint", lang).substr(1);  // without the blank that joins it to a line
    return {200, std::move(out)};
}

// Checks the value, runs the pre-edit methods, checks it again, then writes it or keeps it, and
// finally runs the post-edit methods; the transcript in the reply holds all of these runs.
ApiReply Console::Edit(const ApiRequest& request) {
    auto& impl = *impl_;
    const std::string lang = impl.Lang(request);
    const std::string name = Required(request, "name");
    const std::string text = Required(request, "value");
    impl.Require(name, host::kKindVariable);
    // Offline there is no device to connect to, and the value may still be kept for a later
    // download.
    if (!impl.options.offline) impl.NeedDevice();
    VariableDetail described = impl.Views(lang).Detail(name);
    if (!described.valid) return ErrorReply(422, Word("not-valid-now", lang, {described.label}), name);
    if (!described.writable) {
        const auto state = impl.device->host().StoredValue("HMISTATELOCKING");
        const bool locked = state.isNumeric() && state.toDouble() == 0;
        return ErrorReply(422,
                          Word("read-only-now", lang, {described.label}) +
                              (locked ? std::string(Word("locked-hint", lang)) : ""),
                          name);
    }
    // With no write carrier the value can only be kept in the host, never sent.
    const auto write = CarrierFor(*impl.device, name, kWriteOperation);
    // Checked before anything runs or is sent, and again after the actions
    // before the edit, which may change the choices.
    const auto checked = [&]() -> std::variant<host::Variant, ApiReply> {
        try {
            const host::Variant value = ValueFromText(name, described.label, described.type, text, lang);
            const auto problem = write
                                     ? ValueProblem(*impl.device, name, value, *write)
                                     : (described.type ? TypeProblem(*described.type, value) : std::nullopt);
            if (problem)
                return ErrorReply(422,
                                  described.label + ": " + ShownValueOf(name, ValueText(value)) + " " +
                                      *problem + "; " + std::string(Word("nothing-sent", lang)),
                                  name);
            return value;
        } catch (const Refusal& refusal) {
            return ErrorReply(
                422, std::string(refusal.what()) + "; " + std::string(Word("nothing-sent", lang)), name);
        }
    };
    if (auto first = checked(); std::holds_alternative<ApiReply>(first))
        return std::get<ApiReply>(std::move(first));
    {
        // The method is cleared too, so a reply for an edit without pre- or post-edit methods
        // carries no stale method name.
        std::lock_guard lock(impl.runMutex);
        impl.run.transcript = json::array();
        impl.run.method.clear();
    }
    // Any pre-edit method that does not complete cancels the edit before anything is written or
    // kept.
    for (const auto& action : described.preEdit) {
        if (impl.RunAction(action, lang) != RunEnd::Completed)
            return ErrorReply(409, "edit of " + described.label + " cancelled: " + action + " was aborted",
                              name);
    }
    // Read again because a pre-edit method may have changed validity, range or choices.
    described = impl.Views(lang).Detail(name);
    auto second = checked();
    if (std::holds_alternative<ApiReply>(second)) return std::get<ApiReply>(std::move(second));
    const host::Variant value = std::get<host::Variant>(second);

    json out{{"name", name}};
    // No carrier keeps the value in the host only ("host"); offline with a carrier keeps it and
    // marks it for a download ("download").
    if (!write || impl.options.offline) {
        impl.device->host().SetValue(name, value);
        if (write) impl.pending.insert(name);
        out["kept"] = write ? "download" : "host";
    } else {
        try {
            const auto done = impl.Talking([&] {
                return WriteVariable(*impl.device, *impl.master, name, value, *write,
                                     CarrierFor(*impl.device, name, kReadOperation), lang, "write " + name,
                                     "edit");
            });
            out["command"] = done.command;
            out["responseCode"] = done.responseCode;
            if (!done.responseText.empty())
                out["responseText"] = std::string(PickLanguage(done.responseText, lang));
        } catch (const CallError& error) {
            impl.device->Recompute();
            impl.changes++;
            return ErrorReply(error.status,
                              error.text + "; " + Word("unchanged-no-post", lang, {described.label}), name);
        }
    }
    // Post-edit methods run whatever their ending, and their ending does not change the reply.
    for (const auto& action : described.postEdit) impl.RunAction(action, lang);
    impl.device->Recompute();
    impl.changes++;
    out["shown"] = impl.ShownNow(name, lang);
    out["value"] = VariableValueJson(name, impl.device->host().StoredValue(name));
    std::lock_guard lock(impl.runMutex);
    out["transcript"] = impl.run.transcript;
    return {200, std::move(out)};
}

// The transcript is emptied so the reply holds only this run. A device failure still answers 200,
// with the end word and the failure line.
ApiReply Console::Run(const ApiRequest& request) {
    auto& impl = *impl_;
    const std::string lang = impl.Lang(request);
    const std::string method = Required(request, "method");
    impl.Require(method, host::kKindMethod);
    {
        std::lock_guard lock(impl.runMutex);
        impl.run.transcript = json::array();
    }
    std::optional<CallError> failure;
    const RunEnd end = impl.RunAction(method, lang, &failure);
    json out = impl.RunJson();
    out.erase("prompt");
    out.erase("running");
    out["end"] = RunEndWord(end);
    if (failure) out["failure"] = ShownLine(failure->text);
    return {200, std::move(out)};
}

ApiReply Console::RunState(const ApiRequest&) { return {200, impl_->RunJson()}; }

// The id must be a non-negative integer and must match the prompt waiting now, else 409. An abort
// answers at once without waiting for the run. A value prompt requires a value; an acknowledgement
// takes a missing one as empty.
ApiReply Console::Answer(const ApiRequest& request) {
    auto& impl = *impl_;
    if (!request.body.is_object() || !request.body.contains("id") ||
        !request.body["id"].is_number_integer() || request.body["id"].get<std::int64_t>() < 0)
        return ErrorReply(400, "missing id: the prompt's", "id");
    const auto id = request.body["id"].get<std::uint64_t>();
    const bool abort = Flag(request, "abort");
    const auto value = Optional(request, "value");
    std::unique_lock lock(impl.runMutex);
    if (impl.run.prompt.is_null() || impl.run.prompt["id"] != id)
        return ErrorReply(409, "no prompt " + std::to_string(id) + " waits for an answer", "id");
    if (abort) {
        impl.run.answerAbort = true;
        impl.runSignal.notify_all();
        return {200, {{"accepted", true}}};
    }
    if (impl.run.prompt["kind"] == "value" && !value) return ErrorReply(400, "missing value", "value");
    impl.run.answer = value.value_or("");
    impl.run.answerFor = id;
    // Reset so that only the verdict Ask gives after this handover is read.
    impl.run.verdictFor = 0;  // a verdict on an earlier answer to it is not this one's
    impl.run.mistake.reset();
    impl.runSignal.notify_all();
    // Waits up to kAnswerPatience for Ask to give its verdict on this id; a close also ends the
    // wait. Only a mistake recorded for this id gives 422.
    if (!impl.runSignal.wait_for(lock, kAnswerPatience,
                                 [&] { return impl.run.verdictFor == id || impl.closed; }))
        return ErrorReply(504, "the run did not take the answer");
    if (impl.run.verdictFor == id && impl.run.mistake) return ErrorReply(422, *impl.run.mistake, "value");
    return {200, {{"accepted", true}}};
}

// Sets the flag even when nothing runs; "asked" tells whether a run was active, and RunAction
// clears a leftover flag before the next run.
ApiReply Console::Abort(const ApiRequest&) {
    impl_->abortFlag = true;
    std::lock_guard lock(impl_->runMutex);
    impl_->runSignal.notify_all();
    return {200, {{"asked", impl_->run.active}}};
}

// Names are split at commas with empty pieces skipped; each must be registered, and the first
// unknown one is a 404 before the count limit is checked.
ApiReply Console::Values(const ApiRequest& request) {
    auto& impl = *impl_;
    const std::string lang = impl.Lang(request);
    std::vector<std::string> names;
    std::stringstream list(Required(request, "names"));
    for (std::string name; std::getline(list, name, ',');) {
        if (name.empty()) continue;
        impl.Require(name, host::kKindVariable);
        names.push_back(name);
    }
    if (names.size() > 64) return ErrorReply(400, "at most 64 names at once", "names");
    if (!impl.options.offline) {
        impl.Talking([&] {
            // One exchange per transaction, however many of the names it carries.
            std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> read;
            for (const auto& name : names) {
                const auto carrier = CarrierFor(*impl.device, name, kReadOperation);
                if (!carrier ||
                    !read.emplace(carrier->number, carrier->transaction, carrier->parameterIndex).second)
                    continue;
                Transact(*impl.device, *impl.master, *carrier, lang, "read " + name);
            }
            return 0;
        });
    }
    auto views = impl.Views(lang);
    json values = json::object();
    // Offline, or after the reads, every value comes from the host; the time is milliseconds since
    // the Unix epoch.
    for (const auto& name : names) {
        const auto node = views.Variable(name);
        values[name] = {{"value", VariableValueJson(name, impl.device->host().StoredValue(name))},
                        {"shown", ShownValueOf(name, node.value)},
                        {"label", node.label},
                        {"unit", views.Detail(name).unit}};
    }
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return {200, {{"time", now.count()}, {"values", std::move(values)}}};
}

// Online, and only when the device has a status carrier, the status is read first; the bits are
// then taken from the held values.
ApiReply Console::Status(const ApiRequest& request) {
    auto& impl = *impl_;
    const std::string lang = impl.Lang(request);
    if (!impl.options.offline) {
        if (const auto carrier = StatusCarrier(*impl.device)) {
            impl.Talking([&] {
                return Transact(*impl.device, *impl.master, *carrier, lang, "read the device's status");
            });
        }
    }
    json bits = json::array();
    for (const auto& bit : StatusBits(*impl.device, lang))
        bits.push_back({{"label", bit.label}, {"text", bit.text}});
    return {200, {{"header", impl.Header(lang)}, {"bits", std::move(bits)}}};
}

// Built from the held values without talking to the device; secrets are masked before the tree is
// turned into JSON.
ApiReply Console::Report(const ApiRequest& request) {
    auto& impl = *impl_;
    const std::string lang = impl.Lang(request);
    const std::string menu = Required(request, "menu");
    impl.Require(menu, host::kKindMenu);
    auto views = impl.Views(lang);
    TreeNode tree = BuildTree(views, menu);
    MaskSecrets(tree);
    return {200,
            {{"menu", menu},
             {"label", tree.label},
             {"date", store::UtcNow()},
             {"identity", impl.IdentityJson()},
             {"header", impl.Header(lang)},
             {"tree", TreeJson(tree)}}};
}

// Lists configurations of every device in the store, not only the connected one.
ApiReply Console::Configurations(const ApiRequest& request) {
    impl_->Lang(request);
    json list = json::array();
    for (const auto& summary : impl_->Store().List()) {
        list.push_back({{"id", summary.id},
                        {"name", summary.name},
                        {"time", summary.takenAt},
                        {"origin", store::OriginWord(summary.origin)},
                        {"tag", summary.tag},
                        {"deviceId", HexNumber(summary.device.deviceId, 6)},
                        {"values", summary.values}});
    }
    return {200, {{"configurations", std::move(list)}}};
}

// A missing name saves the snapshot unnamed; the id returned by the store is sent back with the
// saved summary.
ApiReply Console::SaveConfiguration(const ApiRequest& request) {
    impl_->Lang(request);
    if (!impl_->connected) return ErrorReply(503, "no device connected");
    auto snapshot = impl_->Snapshot(Optional(request, "name").value_or(""));
    snapshot.id = impl_->Store().Save(snapshot);
    return {200,
            {{"id", snapshot.id},
             {"name", snapshot.name},
             {"time", snapshot.takenAt},
             {"origin", store::OriginWord(snapshot.origin)},
             {"tag", snapshot.tag},
             {"deviceId", HexNumber(snapshot.device.deviceId, 6)},
             {"values", snapshot.values.size()}}};
}

// a and b may each be "device" or a stored configuration. A variable the current device model does
// not register is labelled by its name, and a side missing a value is null.
ApiReply Console::Compare(const ApiRequest& request) {
    auto& impl = *impl_;
    const std::string lang = impl.Lang(request);
    const auto a = impl.Named(Required(request, "a"));
    const auto b = impl.Named(Required(request, "b"));
    auto views = impl.Views(lang);
    const auto shown = [&](const std::string& variable, const std::optional<host::Variant>& value) -> json {
        if (!value) return nullptr;
        return ShownValueOf(variable, ValueForPeople(*impl.device, variable, *value, lang));
    };
    json differences = json::array();
    for (const auto& difference : store::Compare(a, b)) {
        const bool known =
            impl.device->host().items().Find(difference.variable, host::kKindVariable) != nullptr;
        differences.push_back(
            {{"variable", difference.variable},
             {"label", known ? views.Variable(difference.variable).label : difference.variable},
             {"a", shown(difference.variable, difference.a)},
             {"b", shown(difference.variable, difference.b)}});
    }
    const bool same = differences.empty();
    return {200, {{"same", same}, {"differences", std::move(differences)}}};
}

// The configuration is looked up before the offline check, so an unknown id is a 404 even offline.
// A dry run only plans and reports; a plan the device refuses is a 422.
ApiReply Console::RestoreConfiguration(const ApiRequest& request) {
    auto& impl = *impl_;
    const std::string lang = impl.Lang(request);
    const auto configuration = impl.Named(Required(request, "id"));
    const bool dryRun = Flag(request, "dryRun");
    if (impl.options.offline) return ErrorReply(409, "offline: restore writes to a device");
    impl.NeedDevice();
    RestorePlan plan;
    try {
        plan = PlanRestore(*impl.device, configuration.values, {.lang = lang});
    } catch (const Refusal& refusal) {
        return ErrorReply(422, refusal.what());
    }
    auto views = impl.Views(lang);
    const auto shown = [&](const std::string& variable, const host::Variant& value) {
        return ShownValueOf(variable, ValueForPeople(*impl.device, variable, value, lang));
    };
    if (dryRun) {
        json writes = json::array();
        for (const auto& write : plan.writes) {
            writes.push_back({{"variable", write.variable},
                              {"label", views.Variable(write.variable).label},
                              {"from", shown(write.variable, write.before)},
                              {"to", shown(write.variable, write.value)}});
        }
        json skipped = json::array();
        for (const auto& skip : plan.skipped)
            skipped.push_back({{"variable", skip.variable}, {"why", skip.why}});
        return {200, {{"dryRun", true}, {"writes", std::move(writes)}, {"skipped", std::move(skipped)}}};
    }
    const auto result = impl.Talking(
        [&] { return device_service::Restore(*impl.device, *impl.master, plan, impl.Bracket({}, lang)); });
    impl.device->Recompute();
    impl.changes++;
    return impl.WritesReply(result, lang, "the restore was not completed");
}

}  // namespace veltra::ddhost::web
