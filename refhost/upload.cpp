/*
 * Builds a plan of reads from the host's command list and runs it over a device link. The
 * constructor records each command's response-code texts and turns every read transaction into
 * steps: one per transaction whose request has no fields, and one per array element for a
 * transaction whose request addresses a parameter (an index variable, then a constant sub-index).
 * The steps are ordered as plain reads first, then hardware block table elements, then the other
 * elements. Run brackets the steps with the reserved methods, saves and restores the index
 * variables, and records one UploadItem per step. Read sets the index, frames the request through
 * Codec, sends it and decodes and assigns the reply.
 */
#include "refhost/upload.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "refhost/codec.hpp"
#include "refhost/host.hpp"
#include "refhost/method_run.hpp"
#include "refhost/model.hpp"
#include "refhost/objects.hpp"
#include "refhost/whole_number.hpp"

namespace veltra::refhost {
namespace {

// The operation code a command must have to be planned; a command that gives no operation reads as
// -1 and is left out.
constexpr std::int32_t kReadOperation = 0;

// The parameter whose sub-indices are the hardware block table: which
// optional modules are fitted, which the validity of their parameters tests.
constexpr std::int32_t kHardwareBlockTable = 2;

// The reserved methods a host runs around an upload.
constexpr std::string_view kBeforeUpload = "__ZEMO__pre_upload";
constexpr std::string_view kAfterUpload = "__ZEMO__post_upload";

}  // namespace

// One read the upload makes: a command's transaction, with a parameter index
// put into the index variable first when it addresses a parameter.
struct Upload::Step {
    // The item's name: the command's name for a plain read, the element variable for a parameter.
    std::string what;
    std::string command;  // the command's name
    std::int32_t number = 0;
    // The transaction number within the command, which Read hands to Codec::Describe.
    std::int32_t transaction = 0;
    std::string indexVariable;  // parameters
    // Written into indexVariable before the request is framed.
    std::int32_t parameterIndex = 0;
};

// Made once by the constructor and only read afterwards.
struct Upload::Plan {
    std::vector<Step> steps;
    // Response code -> description, per command name.
    std::map<std::string, std::map<std::int32_t, std::string>, std::less<>> responseTexts;
    // One entry per addressing transaction that has elements, so a variable may appear more than
    // once; Run saves and restores each.
    std::vector<std::string> indexVariables;
};

namespace {

// Does nothing when the description has no method of that name; otherwise runs it outside any
// trace.
void RunReservedMethod(Host& host, host::IDDDataModel& model, std::string_view method) {
    if (!host.items().Find(method, host::kKindMethod)) return;
    MethodRun run(host, model, {});
    host.Untraced([&] { run.Execute(std::string(method)); });
}

}  // namespace

// Has the data model compute the index variable's type, all untraced, then reads the indexed
// array's element list. Entries that are not ArrayElement, or that name no variable, are dropped.
// An unknown variable, a type without an indexed array, or an array still without elements gives
// an empty result.
std::vector<IndexedElement> IndexedElements(Host& host, host::IDDDataModel& model, const std::string& indexVariable) {
    std::vector<IndexedElement> elements;
    auto variable = host.Find<DevVariable>(indexVariable, host::kKindVariable);
    if (!variable) return elements;
    const auto array = host.Untraced([&]() -> host::Ptr<DevArray> {
        host::Ptr<host::IDevVariable> obj = variable;
        std::string name = indexVariable;
        model.ComputeVarType(host.Kernel(), host.ComponentModel(), name, obj);
        auto type = std::dynamic_pointer_cast<VariableType>(variable->state().type.value_or(nullptr));
        auto indexed = type ? std::dynamic_pointer_cast<DevArray>(type->state().indexedArray.value_or(nullptr)) : nullptr;
        // Array attributes are computed only when the array has no element list yet; an array that
        // already has one is left as it is.
        if (indexed && !indexed->state().elements.value_or(nullptr)) {
            host::Ptr<host::IDevArray> arrayObj = indexed;
            std::string arrayName = NameOf(indexed->binding().value_or(nullptr));
            model.ComputeArrayAttrs(host.Kernel(), host.ComponentModel(), arrayName, arrayObj);
        }
        return indexed;
    });
    if (!array) return elements;
    auto list = std::dynamic_pointer_cast<ArrayElementList>(array->state().elements.value_or(nullptr));
    if (!list) return elements;
    for (const auto& entry : list->entries()) {
        auto element = std::dynamic_pointer_cast<ArrayElement>(entry);
        if (!element) continue;
        const auto& state = element->state();
        std::string elementVariable = NameOf(state.reference.value_or(nullptr));
        if (!elementVariable.empty()) elements.push_back({state.index.value_or(0), std::move(elementVariable)});
    }
    return elements;
}

Upload::Upload(Host& host, host::IDDDataModel& model) : host_(host), model_(model), plan_(std::make_unique<Plan>()) {
    Codec codec(host_, model_);
    auto typeOf = [&codec](const std::string& variable) { return codec.TypeOf(variable); };
    std::vector<Step> reads;
    std::vector<std::vector<Step>> parameters;  // per addressing transaction, in array order
    for (const auto& reference : host_.commandList().entries()) {
        const std::string name = NameOf(reference);
        const auto described = codec.DescribeCommand(name);
        const auto& state = described->state();
        // Made for every command, reads or not, so Read can look texts up by the command's name.
        auto& texts = plan_->responseTexts[name];
        if (auto list = std::dynamic_pointer_cast<ResponseCodeList>(state.responseCodes.value_or(nullptr))) {
            for (const auto& entry : list->entries()) {
                const auto& code = std::dynamic_pointer_cast<ResponseCode>(entry)->state();
                texts.emplace(code.code.value_or(0), code.description.value_or(""));
            }
        }
        // Commands that are not reads add only their response texts.
        if (state.operation.value_or(-1) != kReadOperation) continue;
        auto transactions = std::dynamic_pointer_cast<TransactionList>(state.transactions.value_or(nullptr));
        if (!transactions) continue;
        for (const auto& entry : transactions->entries()) {
            const auto& transaction = std::dynamic_pointer_cast<Transaction>(entry)->state();
            const auto request = LayoutOf(transaction.request.value_or(nullptr), typeOf);
            Step step{.what = name,
                      .command = name,
                      .number = state.number.value_or(0),
                      .transaction = transaction.number.value_or(0)};
            // A request without fields needs no parameter set up, so the transaction becomes one
            // step.
            if (request.fields.empty()) {
                reads.push_back(std::move(step));
                continue;
            }
            // An index, then the sub-index as a constant: a parameter address.
            const auto& fields = request.fields;
            // Requests of any other shape are left out of the plan.
            if (fields.size() < 2 || !fields[0].index || fields[1].encoding != Encoding::Constant) continue;
            // An index variable that selects no elements adds no step, and its value is neither
            // saved nor restored.
            const auto indexed = IndexedElements(host_, model_, fields[0].variable);
            if (indexed.empty()) continue;
            plan_->indexVariables.push_back(fields[0].variable);
            auto& elements = parameters.emplace_back();
            for (const auto& [index, variable] : indexed) {
                // Each element copies the transaction's step and keeps its array index, which Read
                // writes into the index variable.
                Step parameter = step;
                parameter.what = variable;
                parameter.indexVariable = fields[0].variable;
                parameter.parameterIndex = index;
                elements.push_back(std::move(parameter));
            }
        }
    }
    // The plan is built in three passes, each keeping transaction and array order. For example,
    // arrays A with indices 1, 2, 3 and B with 2, 5 give the plain reads, then A2 and B2, then A1,
    // A3 and B5.
    plan_->steps = std::move(reads);
    for (const auto& elements : parameters) {
        for (const auto& step : elements) {
            if (step.parameterIndex == kHardwareBlockTable) plan_->steps.push_back(step);
        }
    }
    for (const auto& elements : parameters) {
        for (const auto& step : elements) {
            if (step.parameterIndex != kHardwareBlockTable) plan_->steps.push_back(step);
        }
    }
}

Upload::~Upload() = default;

std::size_t Upload::planned() const { return plan_->steps.size(); }

void Upload::Run(const hart::DeviceLink& device, const UploadProgress& progress) {
    // Cleared so that a second run starts over.
    items_.clear();
    std::vector<std::pair<std::string, host::Variant>> indexValues;
    // Saved before anything runs, because Read overwrites these variables for each parameter.
    for (const auto& variable : plan_->indexVariables) indexValues.emplace_back(variable, host_.StoredValue(variable));
    // Runs the closing method first, then puts the saved index values back; it is used on the
    // normal exit and on the exceptional one.
    auto finish = [&] {
        RunReservedMethod(host_, model_, kAfterUpload);
        for (auto& [variable, value] : indexValues) host_.SetValue(variable, value);
    };

    RunReservedMethod(host_, model_, kBeforeUpload);
    Codec codec(host_, model_);
    const auto& steps = plan_->steps;
    try {
        for (std::size_t done = 0; done < steps.size(); ++done) {
            const Step& step = steps[done];
            UploadItem item{.what = step.what, .command = step.number, .transaction = step.transaction};
            if (!step.indexVariable.empty()) item.parameterIndex = step.parameterIndex;
            // Only parameters are checked, at the values read so far, so reads of the hardware
            // block table can turn later elements into Skipped items. A plain read is never
            // skipped.
            if (!step.indexVariable.empty() && !Valid(step.what)) {
                item.outcome = UploadItem::Outcome::Skipped;
            } else {
                Read(codec, step, device, item);
            }
            items_.push_back(std::move(item));
            // Counts the item just finished, e.g. 1 of 12 after the first step.
            if (progress) progress(done + 1, steps.size(), step.what);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// A variable the host does not know counts as invalid, so its step is skipped.
bool Upload::Valid(const std::string& variable) {
    auto object = host_.Find<DevVariable>(variable, host::kKindVariable);
    if (!object) return false;
    return host_.Untraced([&] {
        host::Ptr<host::IDevVariable> obj = object;
        std::string name = variable;
        return model_.ComputeVarValidity(host_.Kernel(), host_.ComponentModel(), name, obj);
    });
}

void Upload::Read(Codec& codec, const Step& step, const hart::DeviceLink& device, UploadItem& item) {
    // Set before Describe and Frame, so the request is built from this parameter's index.
    if (!step.indexVariable.empty()) host_.SetValue(step.indexVariable, WholeNumber(step.parameterIndex));
    std::vector<std::uint8_t> request;
    Exchange exchange;
    // A description or framing failure marks the item Unreadable, and nothing is sent.
    try {
        exchange = codec.Describe(step.command, step.transaction);
        request = codec.Frame(exchange.request);
    } catch (const FrameError& error) {
        item.outcome = UploadItem::Outcome::Unreadable;
        item.error = error.what();
        return;
    }
    // An empty link, or one that returns no reply, gives NoAnswer. The command number is narrowed
    // to a byte.
    const auto reply = device ? device(static_cast<std::uint8_t>(step.number), request) : std::nullopt;
    if (!reply) {
        item.outcome = UploadItem::Outcome::NoAnswer;
        return;
    }
    item.responseCode = reply->responseCode;
    // A non-zero code with data still decodes; only a code with no data is Refused.
    if (reply->responseCode != 0) {
        const auto& texts = plan_->responseTexts[step.command];
        const auto text = texts.find(reply->responseCode);
        if (text != texts.end()) item.responseText = text->second;
        if (reply->data.empty()) {
            item.outcome = UploadItem::Outcome::Refused;
            return;
        }
    }
    try {
        // Assign runs only after Decode has succeeded, so a reply that fails to decode stores
        // nothing.
        const auto values = codec.Decode(exchange.reply, hart::DataField(*reply));
        codec.Assign(values);
        for (const auto& value : values) item.assigned.push_back(value.variable);
        item.outcome = UploadItem::Outcome::Read;
    } catch (const FrameError& error) {
        item.outcome = UploadItem::Outcome::Unreadable;
        item.error = error.what();
    }
}

}  // namespace veltra::refhost
