/*
 * Turns a finished refhost::Upload into an UploadReport. Each item is counted by its outcome, and
 * refusals and failures become Trouble entries that carry their command, transaction and parameter
 * index. Every variable a reply assigned is listed with the value the host stores now.
 */
#include "device_service/upload.hpp"

#include "device_service/texts.hpp"

namespace veltra::device_service {
namespace {

std::string_view OutcomeWord(refhost::UploadItem::Outcome outcome) {
    using Outcome = refhost::UploadItem::Outcome;
    switch (outcome) {
        case Outcome::Read:
            return "read";
        case Outcome::Refused:
            return "refused";
        case Outcome::Skipped:
            return "skipped";
        case Outcome::NoAnswer:
            return "no answer";
        case Outcome::Unreadable:
            return "unreadable";
    }
    // Reached only for a value outside the five named outcomes.
    return "";
}

}  // namespace

UploadReport ReportUpload(const refhost::Upload& upload, const link::MasterCounts& counts,
                          const refhost::Host& host, const std::string& lang) {
    using Outcome = refhost::UploadItem::Outcome;
    UploadReport report{.counts = counts, .items = upload.items().size()};
    for (const auto& item : upload.items()) {
        for (const auto& variable : item.assigned)
            report.values.insert_or_assign(variable, host.StoredValue(variable));
        UploadReport::Trouble trouble{.what = item.what,
                                      .command = item.command,
                                      .transaction = item.transaction,
                                      .parameterIndex = item.parameterIndex};
        switch (item.outcome) {
            case Outcome::Read:
                ++report.read;
                break;
            case Outcome::Skipped:
                ++report.skipped;
                break;
            case Outcome::Refused:
                trouble.responseCode = item.responseCode;
                trouble.text = PickLanguage(item.responseText, lang);
                report.refused.push_back(std::move(trouble));
                break;
            case Outcome::NoAnswer:
            case Outcome::Unreadable:
                // The device's own error text is preferred; without one, the outcome word, such as
                // "no answer", stands in.
                trouble.text = item.error.empty() ? std::string(OutcomeWord(item.outcome)) : item.error;
                report.failed.push_back(std::move(trouble));
                break;
        }
    }
    return report;
}

}  // namespace veltra::device_service
