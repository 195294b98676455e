// The whole variable catalogue at once: the totals the device's description
// states hold over the tables; the profile's values fit their variables; ddhost
// describes the profiled device.
#include "variables/catalogue.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "refhost/profile.hpp"

namespace veltra {
namespace {

using json = nlohmann::json;
using host::Variant;
using variables::Kind;
using variables::kVariables;
using variables::VariableRow;

// The code tables whose entries other variables copy: computed before anything else.
constexpr std::array<std::string_view, 4> kCodeTables = {"company_identification_code", "write_protect_code",
                                                         "flag_assignment", "physical_signaling_codes"};

// A registered device holding the profile, computed the way ddhost computes it:
// code tables first, then any variable on request.
class Device {
public:
    // Registers the model's objects with the host and then computes the four code tables straight
    // away. Variables that copy their entries therefore find them already computed, in the same
    // order ddhost uses.
    Device() : model_(CreateDDDataModel()) {
        host_.Register(*model_);
        // The JSON each call returns is dropped, because only the computed object kept by the host
        // matters here. A failing table is still reported through ADD_FAILURE inside Attributes.
        for (std::string_view table : kCodeTables) Attributes(table);
    }

    // Gives tests the host, so they can read a variable's profile value next to the attributes
    // computed for it.
    refhost::Host& host() { return host_; }

    // ComputeVarAttrs on the registered object; the object as the host holds
    // it afterwards. A host failure is a test failure, named after the variable.
    json Attributes(std::string_view variable) {
        // The name is copied once into a std::string because a string_view need not be
        // null-terminated. The copy then serves the lookup, the compute call and the failure
        // messages.
        std::string name(variable);
        // Looks the name up among registered variables. A null result means the catalogue names a
        // variable the model never registered.
        auto obj = host_.Find<host::IDevVariable>(name, host::kKindVariable);
        if (!obj) {
            ADD_FAILURE() << name << " is not registered";
            // Returns JSON null instead of throwing, so a loop over every row records the failure
            // and goes on to the next variable.
            return nullptr;
        }
        // The object found above is computed in place.
        try {
            // A host::Error is caught and becomes a non-fatal failure that carries the variable's
            // name. The object is still turned into JSON afterwards.
            model_->ComputeVarAttrs(host_.Kernel(), host_.ComponentModel(), name, obj);
        } catch (const host::Error& error) {
            ADD_FAILURE() << name << ": " << refhost::ErrorLine(error);
        }
        // The JSON is read after the compute call, so it shows the object as the host holds it
        // once computed.
        return refhost::ItemJson(obj);
    }

private:
    // Declared before host_, so it is built first and destroyed last. Swapping these two fields
    // would destroy the model while the host still exists.
    std::unique_ptr<host::IDDDataModel> model_;  // outlives the host, which computes with it
    refhost::Host host_;
};

// ---- the totals the description states ----------------------------------------------

template <class Key>
std::map<Key, int> Tally(auto key) {
    // std::map's operator[] starts a missing key's count at 0, so the first row with a key leaves
    // a count of 1.
    std::map<Key, int> counts;
    for (const VariableRow& row : kVariables) ++counts[key(row)];
    return counts;
}

// count_if returns a difference type. The cast lets the count compare with int literals in
// EXPECT_EQ.
int CountWhere(auto predicate) {
    return static_cast<int>(std::count_if(kVariables.begin(), kVariables.end(), predicate));
}

// Only the first count slots of steps are in use. Searching up to begin()+count keeps spare
// trailing slots from matching: with count 3 and Step::Unit in slot 5, the result is false.
bool HasStep(const VariableRow& row, variables::Step step) {
    return std::find(row.steps.steps.begin(), row.steps.steps.begin() + row.steps.count, step) !=
           row.steps.steps.begin() + row.steps.count;
}

// These three kinds are the ones FormatPairs lets carry display and edit formats.
bool IsArithmetic(const VariableRow& row) {
    return row.type.kind == Kind::Float || row.type.kind == Kind::Integer || row.type.kind == Kind::Unsigned;
}

TEST(CatalogueTotalsTest, KindsOfTheVariables) {
    // The expected kinds add up to this total: 69+7+11+88+28+4+20+3+1 = 231. Because whole maps
    // are compared, a kind that occurs but is not listed also fails.
    EXPECT_EQ(kVariables.size(), 231u);
    const std::map<Kind, int> expected = {
        {Kind::Float, 69},      {Kind::Integer, 7},        {Kind::Unsigned, 11},
        {Kind::Enumerated, 88}, {Kind::BitEnumerated, 28}, {Kind::Index, 4},
        {Kind::Ascii, 20},      {Kind::PackedAscii, 3},    {Kind::Date, 1},
    };
    EXPECT_EQ(Tally<Kind>([](const VariableRow& row) { return row.type.kind; }), expected);
}

TEST(CatalogueTotalsTest, HandlingHelpLabelsUnitsAndValidity) {
    using variables::Handling;
    using Shape = variables::Validity::Shape;
    EXPECT_EQ(CountWhere([](const VariableRow& row) { return row.handling != Handling::None; }), 205);
    EXPECT_EQ(CountWhere([](const VariableRow& row) { return row.help.has_value(); }), 43);
    EXPECT_EQ(CountWhere([](const VariableRow& row) { return !row.label.has_value(); }), 10);
    EXPECT_EQ(
        CountWhere([](const VariableRow& row) { return row.unit.shape == variables::Unit::Shape::Selected; }),
        14);
    // The three validity shapes add up to 58+95+78 = 231, so every row has exactly one of them.
    EXPECT_EQ(CountWhere([](const VariableRow& row) { return row.validity.shape == Shape::Always; }), 58);
    EXPECT_EQ(CountWhere([](const VariableRow& row) { return row.validity.shape == Shape::Conditional; }),
              95);
    EXPECT_EQ(CountWhere([](const VariableRow& row) { return row.validity.shape == Shape::None; }), 78);
}

// An attribute a row gives is set only if the row's step order has its step.
TEST(CatalogueTotalsTest, EveryGivenAttributeHasItsStep) {
    using variables::Step;
    for (const VariableRow& row : kVariables) {
        // Every row must order Classes and Type steps. The remaining steps are required only when
        // the row gives the matching attribute.
        EXPECT_TRUE(HasStep(row, Step::Classes)) << row.name;
        EXPECT_TRUE(HasStep(row, Step::Type)) << row.name;
        if (row.validity.shape != variables::Validity::Shape::None) {
            EXPECT_TRUE(HasStep(row, Step::Validity)) << row.name;
        }
        if (row.label) {
            EXPECT_TRUE(HasStep(row, Step::Label)) << row.name;
        }
        if (row.help) {
            EXPECT_TRUE(HasStep(row, Step::Help)) << row.name;
        }
        if (row.handling != variables::Handling::None) {
            EXPECT_TRUE(HasStep(row, Step::Handling)) << row.name;
        }
        if (row.unit.shape != variables::Unit::Shape::None) {
            EXPECT_TRUE(HasStep(row, Step::Unit)) << row.name;
        }
        const auto& actions = row.actions;
        // Only slot 0 of each action list is examined, so a list counts as given when its first
        // name is non-empty.
        const bool hasActions =
            !actions.preEdit[0].empty() || !actions.postEdit[0].empty() || !actions.postRead[0].empty();
        if (hasActions) {
            EXPECT_TRUE(HasStep(row, Step::Actions)) << row.name;
        }
        // Entries count as given when any one of the four sources (steps, table texts, bits,
        // copied values) is non-empty.
        const bool hasEntries = !row.entries.steps.empty() || !row.entries.table.texts.empty() ||
                                !row.entries.bits.empty() || !row.entries.copiedValues.empty();
        if (hasEntries) {
            EXPECT_TRUE(HasStep(row, Step::Entries)) << row.name;
        }
    }
}

// The display and edit formats that end up on the arithmetic types, "%G" where
// a row gives none.
TEST(CatalogueTotalsTest, FormatPairs) {
    using Pair = std::pair<std::string_view, std::string_view>;
    // Keyed by the (display, edit) pair, with a missing side shown as "%G".
    std::map<Pair, int> pairs;
    for (const VariableRow& row : kVariables) {
        if (!IsArithmetic(row)) {
            // Rows that are not arithmetic must carry neither format.
            EXPECT_FALSE(row.type.displayFormat || row.type.editFormat) << row.name;
            continue;
        }
        // For example, a row with display ".4f" and no edit format is counted under (".4f", "%G").
        ++pairs[{row.type.displayFormat.value_or("%G"), row.type.editFormat.value_or("%G")}];
        // A "%G" is the default the type step sets, never a row's own format.
        EXPECT_NE(row.type.displayFormat, std::optional<std::string_view>("%G")) << row.name;
        EXPECT_NE(row.type.editFormat, std::optional<std::string_view>("%G")) << row.name;
    }
    // The counts add up to 87, which is 69 floats + 7 integers + 11 unsigned: every arithmetic row
    // is counted exactly once.
    const std::map<Pair, int> expected = {
        {{"7.6f", "7.6f"}, 46}, {{"%G", "%G"}, 21},    {{"4.0f", "4.0f"}, 7}, {{"5.2f", "5.2f"}, 3},
        {{"5.0f", "5.0f"}, 2},  {{"7.2f", "7.2f"}, 2}, {{".2f", ".2f"}, 1},   {{"2.0f", "2.0f"}, 1},
        {{"5.1f", "5.1f"}, 1},  {{".4f", "%G"}, 1},    {{"7.0f", "%G"}, 1},   {{"%G", "8u"}, 1},
    };
    EXPECT_EQ(pairs, expected);
}

// The limit pairs at range index 0, (lower, upper), a missing side "none".
TEST(CatalogueTotalsTest, LimitPairs) {
    // Each side is printed with %g, which keeps six significant digits. That is why one upper
    // limit appears as 1.67772e+07 rather than with all its digits.
    auto side = [](const std::optional<variables::Number>& limit) {
        if (!limit) return std::string("none");
        char text[32];
        std::snprintf(text, sizeof text, "%g", limit->value);
        return std::string(text);
    };
    std::map<std::pair<std::string, std::string>, int> pairs;
    for (const VariableRow& row : kVariables) {
        // Rows with neither limit are left out. A row with only one limit is counted with "none"
        // on the other side.
        if (row.type.min || row.type.max) ++pairs[{side(row.type.min), side(row.type.max)}];
    }
    const std::map<std::pair<std::string, std::string>, int> expected = {
        {{"-1e+21", "1e+21"}, 23},
        {{"0", "1e+21"}, 6},
        {{"0", "100"}, 6},
        {{"0", "9999"}, 3},
        {{"0", "1250"}, 3},
        {{"0", "15"}, 2},
        {{"0.5", "2"}, 2},
        {{"0.01", "100"}, 1},
        {{"4", "25"}, 1},
        {{"0", "25"}, 1},
        {{"10", "100"}, 1},
        {{"1", "100"}, 1},
        {{"2", "10"}, 1},
        {{"0.01", "30"}, 1},
        {{"1", "600"}, 1},
        {{"30", "10800"}, 1},
        {{"2", "1250"}, 1},
        {{"0.5", "2000"}, 1},
        {{"0", "10000"}, 1},
        {{"-1000", "1000"}, 1},
        {{"0", "1000"}, 1},
        {{"0", "500"}, 1},
        {{"20", "100"}, 1},
        {{"3.3", "65"}, 1},
        {{"2", "20"}, 1},
        {{"4", "4"}, 1},
        {{"none", "253"}, 2},
        {{"none", "15"}, 1},
        {{"none", "1.67772e+07"}, 1},
    };
    EXPECT_EQ(pairs, expected);
    // Limits sit on floats and unsigned integers only.
    for (const VariableRow& row : kVariables) {
        if (row.type.min || row.type.max) {
            EXPECT_TRUE(row.type.kind == Kind::Float || row.type.kind == Kind::Unsigned) << row.name;
        }
    }
}

TEST(CatalogueTotalsTest, ClassCombinations) {
    std::map<std::set<int>, int> combinations;
    int deviceParameters = 0;
    for (const VariableRow& row : kVariables) {
        // A set drops duplicate codes and ignores their order, so equal class lists give equal
        // keys. Negative codes are left out.
        std::set<int> codes;
        for (auto code : row.classes) {
            if (code >= 0) codes.insert(code);
        }
        ++combinations[codes];
        // contains returns a bool, so this adds 1 for each row whose codes include 2.
        deviceParameters += codes.contains(2);
    }
    std::set<std::set<int>> occurring;
    // Only which combinations occur is compared, not how many rows each one has.
    for (const auto& [codes, count] : combinations) occurring.insert(codes);
    const std::set<std::set<int>> expected = {{2},        {2, 9}, {4},        {7}, {7, 10},
                                              {7, 9, 10}, {8},    {8, 9, 10}, {12}};
    EXPECT_EQ(occurring, expected);
    EXPECT_EQ(deviceParameters, 149);
}

TEST(CatalogueTotalsTest, UpdateNoticeAfterEditing) {
    // Searches the whole post-edit list, unlike the step check above, which only looks at slot 0.
    EXPECT_EQ(CountWhere([](const VariableRow& row) {
                  const auto& list = row.actions.postEdit;
                  return std::find(list.begin(), list.end(), "give_update_notice") != list.end();
              }),
              35);
}

// ---- the device profile ------------------------------------------------------------

host::VarType ProfileTypeOf(const VariableRow& row) {
    // Maps a kind to the variant type the profile stores. Unsigned sizes up to 2 give I2 and
    // larger sizes give I4, so size 3 gives I4. Enumerated, bit-enumerated, index and integer
    // kinds all fall through to I2.
    switch (row.type.kind) {
        case Kind::Float:
            return host::VarType::R4;
        case Kind::Unsigned:
            return row.type.size > 2 ? host::VarType::I4 : host::VarType::I2;
        case Kind::Ascii:
        case Kind::PackedAscii:
        case Kind::Date:
            return host::VarType::Str;
        default:
            return host::VarType::I2;
    }
}

// An entry may be an object with a "value" field or a bare integer. Both forms end up in the same
// set.
std::set<std::int64_t> Values(const json& entries) {
    std::set<std::int64_t> values;
    for (const auto& entry : entries)
        values.insert(entry.is_object() ? entry["value"].get<std::int64_t>() : entry.get<std::int64_t>());
    return values;
}

// A HART date as the profile keeps it: "dd.mm.yyyy", a real day, a year HART
// can carry (1900 + one byte).
bool IsDate(const std::string& text) {
    int day = 0, month = 0, year = 0;
    char tail = 0;
    // A return of 3 means no character followed the year. The length check of 10 rejects shorter
    // forms such as "1.2.2000", which %2d would otherwise accept.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%2d.%2d.%4d%c", &day, &month, &year, &tail) != 3)
        return false;
    // February is listed with 29 days and loses one in a common year. For 29.02.1900: 1900 divides
    // by 100 but not by 400, so it is not a leap year, 29 > 28, and the date is rejected.
    constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // The bounds 1900..2155 are 1900 plus the byte range 0..255.
    return year >= 1900 && year <= 2155 && month >= 1 && month <= 12 && day >= 1 &&
           day <= kDays[month - 1] - (month == 2 && !leap);
}

TEST(DeviceProfileTest, HoldsAValueForEveryVariableAndNothingElse) {
    // Checks both directions: every catalogue name is in the profile, and every profile key is a
    // catalogue name.
    const auto profile = refhost::DeviceProfile();
    std::set<std::string_view> names;
    for (const VariableRow& row : kVariables) {
        names.insert(row.name);
        EXPECT_TRUE(profile.contains(row.name)) << row.name;
    }
    for (const auto& [name, value] : profile) EXPECT_TRUE(names.contains(name)) << name << " is no variable";
}

// Each value has its kind's variant type, fits its size and limits, and is an
// entry (or a set of bits) the variable offers under the profile itself.
TEST(DeviceProfileTest, EveryValueFitsItsVariable) {
    // Code tables are computed on construction. Each variable's attributes are computed just
    // before its value is read, so the offered entries reflect the profile.
    Device device;
    for (const VariableRow& row : kVariables) {
        const json item = device.Attributes(row.name);
        const Variant value = device.host().Value(row.name);
        // ASSERT ends the test at the first type mismatch, instead of checking the ranges of a
        // value read as the wrong type.
        ASSERT_EQ(value.type(), ProfileTypeOf(row)) << row.name;
        const double number = value.toDouble();
        // The width follows the byte size: size 2 gives 16 bits, so an Integer may hold
        // -32768..32767 and an Unsigned 0..65535.
        const auto bits = 8 * row.type.size;
        switch (row.type.kind) {
            case Kind::Enumerated:
                EXPECT_TRUE(Values(item["type"]["enum"]).contains(static_cast<std::int64_t>(number)))
                    << row.name;
                break;
            case Kind::BitEnumerated: {
                // ORs together every mask the variable offers. Any value bit outside that union
                // fails: offered 0x01|0x04 = 0x05 with value 0x06 leaves 0x02.
                std::int64_t offered = 0;
                for (auto mask : Values(item["type"]["bitEnum"])) offered |= mask;
                EXPECT_EQ(static_cast<std::int64_t>(number) & ~offered, 0) << row.name;
                break;
            }
            case Kind::Index:
                EXPECT_TRUE(Values(item["type"]["indexValues"]).contains(static_cast<std::int64_t>(number)))
                    << row.name;
                break;
            case Kind::Integer:
                EXPECT_GE(number, -(1LL << (bits - 1))) << row.name;
                EXPECT_LT(number, 1LL << (bits - 1)) << row.name;
                break;
            case Kind::Unsigned:
                EXPECT_GE(number, 0) << row.name;
                EXPECT_LT(number, 1LL << bits) << row.name;
                break;
            case Kind::Ascii:
            case Kind::PackedAscii: {
                const auto& text = value.as<std::string>();
                // The string's length in bytes must not exceed the row's size.
                EXPECT_LE(text.size(), static_cast<std::size_t>(row.type.size)) << row.name;
                // Packed ASCII carries the 64 characters from the blank to the underscore.
                if (row.type.kind == Kind::PackedAscii) {
                    EXPECT_TRUE(
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x5F; }))
                        << row.name << ": " << text;
                }
                break;
            }
            case Kind::Date:
                EXPECT_TRUE(IsDate(value.as<std::string>())) << row.name;
                break;
            // Floats are checked only against their limits, after the switch.
            case Kind::Float:
                break;
        }
        // Limits are checked for every kind once the kind-specific checks are done.
        if (row.type.min) {
            EXPECT_GE(number, row.type.min->value) << row.name;
        }
        if (row.type.max) {
            EXPECT_LE(number, row.type.max->value) << row.name;
        }
    }
}

// ---- ddhost over the profile -------------------------------------------------------

struct DdhostRun {
    // Stays -1 when popen fails or ddhost does not exit normally.
    int exitCode = -1;
    std::string out;
};

DdhostRun Ddhost(const std::string& arguments) {
    // The path is wrapped in single quotes so the shell keeps it as one word. stderr is discarded,
    // so only stdout is captured and parsed.
    const std::string command = std::string("'") + VELTRA_DDHOST + "' " + arguments + " 2>/dev/null";
    DdhostRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    // Reads in 4096-byte chunks until fread returns 0 at the end of the output.
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // pclose returns a wait status. Only a normal exit yields a real exit code.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(DescribeProfileTest, PrintsTheDeviceForPeople) {
    const DdhostRun run = Ddhost("describe");
    EXPECT_EQ(run.exitCode, 0);
    // Each block must appear verbatim, including its line breaks and column spacing.
    for (const char* expected : {
             "MEASVARVOLFLOW - VOLUME FLOW\n  value      36.250000 m³/h\n  valid      yes\n  writable   no\n",
             "SYSUNITVOLFLOW - UNIT VOLUME FLOW\n  value      10 (m³/h)\n",
             "HMISTATELOCKING - STATUS ACCESS\n  value      0 (LOCKED)\n",
             "CURROUTPSPAN - CURRENT SPAN\n  value      5 (4-20mA HART)\n  valid      yes\n",
             "TOTSUM1 - SUM\n  value      152874.250000 m³\n",
             "tag - TAG NAME\n  value      \"FT-1042\"\n",
             "manufacturer_id - Manufacturer\n  value      225 (Kalvion)\n",
         }) {
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected;
    }
    // Any "failed" or "error" marker anywhere in the output fails the test.
    EXPECT_EQ(run.out.find("  failed "), std::string::npos);
    EXPECT_EQ(run.out.find("  error "), std::string::npos);
}

TEST(DescribeProfileTest, JsonShowsTheProfiledConfiguration) {
    const DdhostRun run = Ddhost("describe --json");
    ASSERT_EQ(run.exitCode, 0);
    // json::parse throws on malformed output, and gtest reports the exception as a failure.
    const json document = json::parse(run.out);
    std::map<std::string, json> variables;
    for (const auto& item : document["items"]) {
        // Every item must have an empty errors array and no error field, whatever its kind.
        EXPECT_EQ(item["errors"], json::array()) << item["name"];
        EXPECT_FALSE(item.contains("error")) << item["name"];
        // Items of other kinds are skipped. Keying by name collapses duplicate names, which the
        // size check below then catches.
        if (item["kind"] == host::kKindVariable) variables[item["name"].get<std::string>()] = item;
    }
    ASSERT_EQ(variables.size(), kVariables.size());
    // std::map's operator[] inserts an empty JSON for a missing name, so a missing variable fails
    // these comparisons instead of crashing.
    EXPECT_EQ(variables["MEASVARVOLFLOW"]["unit"], "|en|m³/h");
    EXPECT_EQ(variables["PULSEOUTPVAL"]["unit"], "|en|m³/P");
    EXPECT_EQ(variables["TOTSUM1"]["unit"], "|en|m³");
    EXPECT_EQ(variables["SENSPARAREALDIAMETER"]["unit"], "|en|mm");
    EXPECT_EQ(variables["CURROUTPSPAN"]["validity"], true);
    // Pulse mode: the pulse output's parameters apply, the frequency output's do not.
    for (const char* pulse : {"service1", "PULSEOUTPASSIGN", "PULSEOUTPVAL", "PULSEOUTPWIDTH",
                              "PULSEOUTPSIGNAL", "PULSEOUTPFAILSAFEMODE", "PULSEOUTPSIMMODE"}) {
        EXPECT_EQ(variables[pulse]["validity"], true) << pulse;
    }
    for (const char* frequency : {"FREQOUTPASSIGN", "FREQOUTPENDFREQ", "FREQOUTPENDVAL", "FREQOUTPSIMMODE"}) {
        EXPECT_EQ(variables[frequency]["validity"], false) << frequency;
    }
    // Locked: the access-level rules hide the service values; nothing simulated.
    for (const char* hidden : {"CURROUTPADJSEL", "SENSPARAREALDIAMETER", "VERSIONINFOSENSHWID",
                               "HMIPRIVATECODE", "CURROUTPSIMVAL", "PULSEOUTPSIMVAL", "SUPERVISIONSIMVAL"}) {
        EXPECT_EQ(variables[hidden]["validity"], false) << hidden;
    }
}

}  // namespace
}  // namespace veltra
