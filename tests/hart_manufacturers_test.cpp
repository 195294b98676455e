// The manufacturer table as the build wrote it from hart/manufacturers.tsv:
// every row of the file is there and nothing else is; the component's own
// list of makers (the descriptions of company_identification_code) is the
// same table.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "hart/manufacturers.hpp"
#include "variables/catalogue/manufacturers.hpp"

namespace veltra {
namespace {

std::vector<std::pair<int, std::string>> TableRows() {
    std::ifstream file(VELTRA_MANUFACTURER_TABLE);
    std::vector<std::pair<int, std::string>> rows;
    std::string line;
    std::getline(file, line);  // code, name
    while (std::getline(file, line)) {
        if (line.empty()) continue;
        const auto tab = line.find('\t');
        rows.emplace_back(std::stoi(line.substr(0, tab)), line.substr(tab + 1));
    }
    return rows;
}

TEST(HartManufacturers, NamesEveryMakerOfTheTableAndNoOther) {
    const auto rows = TableRows();
    ASSERT_FALSE(rows.empty());
    std::vector<bool> listed(0x10000);
    for (const auto& [code, name] : rows) {
        EXPECT_EQ(hart::ManufacturerName(static_cast<std::uint16_t>(code)), name) << code;
        listed[static_cast<std::size_t>(code)] = true;
    }
    for (std::size_t code = 0; code < listed.size(); ++code) {
        if (!listed[code]) {
            EXPECT_EQ(hart::ManufacturerName(static_cast<std::uint16_t>(code)), "") << code;
        }
    }
    EXPECT_EQ(hart::ManufacturerName(0x26), "Rosemount");
}

TEST(HartManufacturers, TheComponentListsTheSameMakers) {
    const auto rows = TableRows();
    const auto& makers = variables::catalogue::kManufacturers;
    ASSERT_EQ(makers.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(makers[i].code, rows[i].first);
        EXPECT_EQ(makers[i].name, rows[i].second);
    }
}

}  // namespace
}  // namespace veltra
