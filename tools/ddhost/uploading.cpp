/*
 * Runs the upload of every value with a progress bar and turns failures into a single line on the
 * error stream. TalkingTo catches device problems and link errors from any work and reports false.
 * UploadAll adds to a link error how many of the planned items were read. Frame counts are
 * differences from a snapshot the caller takes.
 */
#include "uploading.hpp"

#include "device_service/carrying.hpp"
#include "device_service/connection.hpp"
#include "progress_bar.hpp"
#include "refhost/upload.hpp"

namespace veltra::ddhost {

bool TalkingTo(const link::Channel& channel, std::ostream& err, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const device_service::DeviceProblem& problem) {
        err << "ddhost: " << ShownLine(problem.what()) << '\n';
    } catch (const link::LinkError& error) {
        err << "ddhost: " << ShownLine(device_service::LinkProblem(channel, error)) << '\n';
    }
    return false;
}

link::MasterCounts Since(const link::MasterCounts& now, const link::MasterCounts& before) {
    return {.frames = now.frames - before.frames,
            .retries = now.retries - before.retries,
            .busyResends = now.busyResends - before.busyResends};
}

device_service::UploadReport UploadAll(device_service::Device& device, link::Master& master,
                                       const link::MasterCounts& before, const std::string& lang,
                                       std::ostream& err, bool progressBar) {
    refhost::Upload upload(device.host(), device.model());
    ProgressBar bar(err, progressBar);
    try {
        upload.Run(master.Link(), [&](std::size_t done, std::size_t total, std::string_view what) {
            bar.Draw(done, total, what);
        });
    } catch (const link::LinkError& error) {
        // The bar is cleared before rethrowing, so the error line does not land on top of it.
        bar.Clear();
        // E.g. a break after 40 of 120 planned items reads "<error> (after 40 of 120 items)".
        throw link::LinkError(std::string(error.what()) + " (after " + std::to_string(upload.items().size()) +
                              " of " + std::to_string(upload.planned()) + " items)");
    }
    return device_service::ReportUpload(upload, Since(master.counts(), before), device.host(), lang);
}

}  // namespace veltra::ddhost
