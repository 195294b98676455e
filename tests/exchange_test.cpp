// The exchange file: an upload's values through the file and back, and the
// files it refuses, each with its one line.
#include "store/exchange.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "device_service/device.hpp"
#include "device_service/refusal.hpp"
#include "device_service/secrets.hpp"
#include "device_service/values.hpp"
#include "host/types.hpp"
#include "store/compare.hpp"
#include "support/simulated_upload.hpp"

namespace veltra::store {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// The upload is built once, on first call, and shared by every test here; its name is set to a
// fixed text so the round trip can check the name exactly.
const Configuration& Uploaded() {
    static const Configuration uploaded = [] {
        auto configuration = test_support::SimulatedUpload();
        configuration.name = "before trim";
        return configuration;
    }();
    return uploaded;
}

TEST(Exchange, AnUploadsValuesComeBackAsTheyWereSent) {
    const auto& uploaded = Uploaded();
    // With more than 150 values the round trip covers a large configuration, and an empty upload
    // cannot pass the loop below by having nothing to check.
    ASSERT_GT(uploaded.values.size(), 150U);
    const auto text = ExportText(uploaded);
    // A single-precision value in its shortest text.
    EXPECT_NE(text.find(R"("CURROUTPNOMINALCURR": {
      "type": "R4",
      "value": 9.8
    })"),
              std::string::npos);
    EXPECT_EQ(text.find("\"HMIACCESSCODE\""), std::string::npos);  // access codes stay with the device

    // The second argument is the label that starts each refusal line; the refusal test below
    // expects lines to begin with "file.json: ".
    const auto imported = ImportText(text, "test");
    EXPECT_EQ(imported.origin, uploaded.origin);  // as the file says
    EXPECT_EQ(imported.name, uploaded.name);
    EXPECT_EQ(imported.device, uploaded.device);
    EXPECT_EQ(imported.tag, uploaded.tag);
    EXPECT_EQ(imported.takenAt, uploaded.takenAt);
    // The export leaves out every secret, so the expected set is the upload less its secrets. The
    // size check then catches both a lost value and an extra one.
    auto expected = uploaded.values;
    std::erase_if(expected, [](const auto& entry) { return device_service::IsSecret(entry.first); });
    ASSERT_EQ(imported.values.size(), expected.size());
    for (const auto& [variable, value] : expected) {
        const auto& back = imported.values.at(variable);
        // The type is checked as well as the value, because SameValue compares numbers by value
        // across types.
        EXPECT_EQ(back.type(), value.type()) << variable;
        EXPECT_TRUE(device_service::SameValue(back, value)) << variable;
    }
    // Compare must find no difference, so the round trip changes nothing that a comparison of two
    // configurations would report.
    EXPECT_TRUE(Compare(uploaded, imported).empty());
}

TEST(Exchange, FilesAreWrittenWholeBesideTheirTarget) {
    const std::string folder = (fs::temp_directory_path() / "exchange_test.XXXXXX").string();
    std::string made = folder;
    // mkdtemp fills in the XXXXXX inside the buffer it is given, so it works on the mutable copy
    // made above.
    const fs::path dir = mkdtemp(made.data());
    const auto file = dir / "meter.json";
    // An existing file with other content makes WriteFile replace a file, not create one.
    std::ofstream(file) << "old";
    WriteFile(file, Uploaded());
    // The upload holds exactly one secret, so one value fewer comes back.
    EXPECT_EQ(ReadFile(file).values.size(), Uploaded().values.size() - 1);  // less the access code
    // Exactly one entry is left in the folder, so no temporary or extra file stays beside the
    // target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // A failed write throws StoreError, but a missing file on reading is a Refusal, the same type
    // as a bad file.
    EXPECT_THROW(WriteFile(dir / "missing" / "meter.json", Uploaded()), StoreError);
    EXPECT_THROW(ReadFile(dir / "missing.json"), device_service::Refusal);
    fs::remove_all(dir);
}

TEST(Exchange, BadFilesAreRefusedWithOneLineSayingWhy) {
    // ordered_json keeps the keys in file order, so each changed document dumps in the same layout
    // as an export.
    const auto good = json::parse(ExportText(Uploaded()));
    struct Case {
        std::function<void(json&)> change;  // none: the text below is the file
        std::string text;
        std::string says;
    };
    // Builds a value in the form the file stores it, a type name next to the value; the 40000 case
    // uses this to exceed the range of I2, whose largest value is 32767.
    const auto value = [](const char* type, json v) { return json{{"type", type}, {"value", std::move(v)}}; };
    const Case cases[] = {
        {{}, "{\"format\": ", "file.json: not JSON (at byte 12)"},
        {{}, "[1, 2]", "not a configuration: the document is not a JSON object"},
        {[](json& d) { d["format"] = "veltra-dd trend"; }, {}, "not a configuration: \"format\" is not"},
        {[](json& d) { d["version"] = 2; },
         {},
         "a configuration of version 2; this program reads version 1 and older"},
        {[](json& d) { d["description"]["deviceType"] = 0x3B; },
         {},
         "a configuration of another device type"},
        {[](json& d) { d["description"]["descriptionRevision"] = 2; },
         {},
         "a configuration of another description"},
        {[](json& d) { d["device"]["deviceType"] = 0x3B; }, {}, "is not the description's"},
        {[&](json& d) { d["values"]["CURROUTPSPANN"] = value("I2", 5); },
         {},
         "no variable named \"CURROUTPSPANN\"; did you mean \"CURROUTPSPAN\"?"},
        {[](json& d) { d["values"].erase("device_id"); },
         {},
         "\"values\" has no device_id, which names the device"},
        {[&](json& d) { d["values"]["device_id"] = value("I4", 5); },
         {},
         "values.device_id (5) disagrees with device.deviceId (107187)"},
        {[](json& d) { d["values"]["CURROUTPASSIGN"].erase("type"); },
         {},
         "values.CURROUTPASSIGN has no \"type\""},
        {[](json& d) { d["values"]["CURROUTPASSIGN"].erase("value"); },
         {},
         "values.CURROUTPASSIGN has no \"value\""},
        {[&](json& d) { d["values"]["CURROUTPASSIGN"] = value("INT", 1); },
         {},
         "values.CURROUTPASSIGN.type \"INT\" is no type a value travels in"},
        {[&](json& d) { d["values"]["CURROUTPASSIGN"] = value("I2", "one"); },
         {},
         "values.CURROUTPASSIGN.value \"\\\"one\\\"\" is not a value of type I2"},
        {[&](json& d) { d["values"]["CURROUTPASSIGN"] = value("I2", 40000); },
         {},
         "is not a value of type I2"},
        {[&](json& d) { d["values"]["CURROUTPASSIGN"] = value("STR", "one"); },
         {},
         "values.CURROUTPASSIGN (\"one\") expects a number"},
        {[&](json& d) { d["values"]["tag"] = value("I2", 5); }, {}, "values.tag (5) expects \"text\""},
        {[&](json& d) { d["values"]["CURROUTPASSIGN"] = value("I2", 99); },
         {},
         "values.CURROUTPASSIGN (99) is no entry of the enumeration"},
        {[&](json& d) { d["values"]["CURROUTPTIMECONST"] = value("R4", 1000); },
         {},
         "values.CURROUTPTIMECONST (1000) is outside the limits"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so one case's change never reaches the next.
        auto document = good;
        if (c.change) c.change(document);
        const auto text = c.change ? document.dump(2) : c.text;
        SCOPED_TRACE(c.says);
        try {
            ImportText(text, "file.json");
            // Reaching this line means the bad file was accepted. An exception other than Refusal
            // escapes the try and fails the test on its own.
            ADD_FAILURE() << "imported";
        } catch (const device_service::Refusal& refusal) {
            const std::string line = refusal.what();
            // rfind at position 0 matches only a prefix, so the line must start with the label.
            EXPECT_EQ(line.rfind("file.json: ", 0), 0U) << line;
            EXPECT_NE(line.find(c.says), std::string::npos) << line;
            // A refusal must fit on one line, so the check rejects any newline in it.
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        }
    }
}

// Sister meters: what configures them is compared, what they measure and
// their own identity are not.
TEST(Compare, ConfiguringValuesByValueLeavingOutMeasuredOnesAndTheDevicesIdentity) {
    using host::Variant;
    const auto& a = Uploaded();
    auto b = a;
    // Only the differences that configure a meter should be reported. The measured values and the
    // device's own id changed here must not show up in the expected list.
    b.values["MEASVARVOLFLOW"] = Variant::R4(1.25f);      // measured
    b.values["CURROUTPNOMINALCURR"] = Variant::R4(4.0f);  // measured
    b.values["device_id"] = Variant::I4(107188);          // its own
    // This is the same number as an I4 instead of an I2, so comparing by value reports no
    // difference.
    b.values["CURROUTPASSIGN"] = Variant::I4(a.values.at("CURROUTPASSIGN").as<std::int16_t>());
    b.values["SENSPARAMEASURINGPERIOD"] =
        Variant::R8(a.values.at("SENSPARAMEASURINGPERIOD").toDouble() + 1e-9);
    b.values["CURROUTPASSIGNEDVAL20MA"] = Variant::R8(120.0);
    // Removing a variable counts as a difference: one side has a value and the other has none.
    b.values.erase("CURROUTPTIMECONST");
    b.values["tag"] = Variant::Str("FT-1043");
    b.values["OLDVARIABLE"] = Variant::I2(1);

    std::vector<std::string> changed;
    for (const auto& difference : Compare(a, b)) changed.push_back(difference.variable);
    // In registration order, then what the description does not have.
    device_service::Device device;
    std::vector<std::string> expected;
    // Reported differences follow the device's registration order, so the expected list is
    // filtered out of that order, not written by hand.
    for (const auto& name : device.Names(host::kKindVariable)) {
        if (name == "CURROUTPASSIGNEDVAL20MA" || name == "CURROUTPTIMECONST" || name == "tag")
            expected.push_back(name);
    }
    // A variable that the description does not have comes after all the registered ones.
    expected.push_back("OLDVARIABLE");
    EXPECT_EQ(changed, expected);
    const auto differences = Compare(a, b);
    const auto gone = std::find_if(differences.begin(), differences.end(),
                                   [](const auto& d) { return d.variable == "CURROUTPTIMECONST"; });
    ASSERT_NE(gone, differences.end());
    EXPECT_TRUE(gone->a);
    EXPECT_FALSE(gone->b);
}

TEST(Compare, NumbersCompareByValue) {
    using host::Variant;
    EXPECT_TRUE(device_service::SameValue(Variant::I2(5), Variant::I4(5)));
    // A single-precision value matches a double that rounds to it, in either order.
    EXPECT_TRUE(device_service::SameValue(Variant::R4(9.8f), Variant::R8(9.8)));
    EXPECT_TRUE(device_service::SameValue(Variant::R8(9.8), Variant::R4(9.8f)));
    // 9.81 does not round to 9.8f, so the values differ.
    EXPECT_FALSE(device_service::SameValue(Variant::R4(9.8f), Variant::R8(9.81)));
    // Two doubles are compared at full precision. A double that differs from 9.8 only in its lower
    // digits is therefore a different value.
    EXPECT_FALSE(device_service::SameValue(Variant::R8(9.8), Variant::R8(9.800000190734863)));
    // NaN counts as the same as NaN here, unlike the == operator.
    EXPECT_TRUE(device_service::SameValue(Variant::R4(std::nanf("")), Variant::R8(std::nan(""))));
    // 1e300 is beyond the range of float. It is not equal to the largest finite single-precision
    // value.
    EXPECT_FALSE(device_service::SameValue(Variant::R4(3.4e38f), Variant::R8(1e300)));
    // Text never equals a number, even when it spells that number, and an empty value is not zero.
    EXPECT_FALSE(device_service::SameValue(Variant::Str("5"), Variant::I2(5)));
    EXPECT_FALSE(device_service::SameValue(Variant::Empty(), Variant::I2(0)));
}

}  // namespace
}  // namespace veltra::store
