// Reading every value from the device (refhost::Upload does the reading), and
// what people and scripts are told of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device_service/device.hpp"
#include "link/master.hpp"
#include "refhost/upload.hpp"

namespace veltra::device_service {

struct UploadReport {
    struct Trouble {
        std::string what;
        std::int32_t command = 0;
        std::int32_t transaction = 0;
        std::optional<std::int32_t> parameterIndex;
        std::uint8_t responseCode = 0;  // refused
        std::string text;               // refused: the code's text; failed: what went wrong
    };
    link::MasterCounts counts;
    std::size_t items = 0;
    std::size_t read = 0;
    std::size_t skipped = 0;  // invalid, so not read
    std::vector<Trouble> refused;
    std::vector<Trouble> failed;  // no answer, or none that could be read
    // Each variable a reply assigned, as the store holds it now, by name.
    std::map<std::string, host::Variant> values;
};

UploadReport ReportUpload(const refhost::Upload& upload, const link::MasterCounts& counts,
                          const refhost::Host& host, const std::string& lang);

}  // namespace veltra::device_service
