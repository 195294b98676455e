// The universal and common-practice variables: the host calls of each shape
// (a status byte with status classes, the device status with its output classes
// and post-read action, an entry list copied from a code table, an unsigned with
// a 32-bit limit, a write-only and an access-level handling), and the catalogue
// as the host holds it afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/identity.hpp"
#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "refhost/objects.hpp"
#include "support/variable_host.hpp"
#include "variables/catalogue/manufacturers.hpp"
#include "variables/catalogue/universal.hpp"
#include "variables/evaluator.hpp"

namespace veltra {
namespace {

using json = nlohmann::json;
using Lines = std::vector<std::string>;
using variables::catalogue::kUniversalVariables;

// ---- texts, as the catalogue holds them --------------------------------------------

using test_support::BitTextOf, test_support::EntryOf, test_support::EntryTextOf, test_support::HelpOf,
    test_support::LabelOf;

// The entries write_protect copies, by value.
std::string WriteProtectText(int value) { return EntryTextOf("write_protect_code", value); }

// ---- pieces of traces, each one step of an evaluator ------------------------------

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
// Formats a host object number the way every trace line names objects, so N(5) gives "#5" and N(e
// + 1) follows the entry numbering used by the builders below.
std::string N(int number) { return "#" + std::to_string(number); }

// Golden traces are assembled from several builders, each appended in the order the evaluator runs
// its steps, so the order of Append calls in a test is itself part of the expectation.
void Append(Lines& lines, const Lines& more) { lines.insert(lines.end(), more.begin(), more.end()); }

// The classes step on the variable #3 whose class set is `set`: every code
// cleared in ascending order, then the variable's codes set in their order, the
// set fetched afresh for each.
Lines ClassLines(int set, std::initializer_list<int> codes) {
    // The class set is fetched once before clearing and once more before each code is set. For
    // example, ClassLines(4, {7, 9, 10}) gives 1 + 13 + 2 × 3 = 20 lines.
    Lines lines = {"#3 IDevVariable.Classes -> " + N(set)};
    // Codes 0 to 12 are cleared, always in ascending order and whatever the variable's own codes
    // are.
    for (int code = 0; code <= 12; ++code) {
        lines.push_back(N(set) + " IVariableClassSet.Item(" + std::to_string(code) + ") = False");
    }
    // Codes are pushed in the order given, not sorted, so a test pins the evaluator's write order;
    // StatusByte9Trace passes {8, 10, 9}.
    for (int code : codes) {
        lines.push_back("#3 IDevVariable.Classes -> " + N(set));
        lines.push_back(N(set) + " IVariableClassSet.Item(" + std::to_string(code) + ") = True");
    }
    return lines;
}

// The handling step: write, then read cleared; then the granted flags.
Lines HandlingLines(std::initializer_list<int> granted) {
    // Both flags are cleared before any grant. In these tests flag 0 shows up as "write" and flag
    // 1 as "read" in the host's JSON: polling_address grants {0} and reads back read false, write
    // true.
    Lines lines = {"#3 IDevVariable.Handling(0) = False", "#3 IDevVariable.Handling(1) = False"};
    // HandlingLines({1, 0}) gives four lines: both clears, then read granted before write, as the
    // unlocked tag case expects.
    for (int code : granted) lines.push_back("#3 IDevVariable.Handling(" + std::to_string(code) + ") = True");
    return lines;
}

// One type attribute, set on the descriptor #5 the variable holds.
Lines TypeLines(std::initializer_list<std::string> settings) {
    // The descriptor is fetched again before each attribute, so three settings give six lines,
    // alternating fetch and set.
    Lines lines;
    for (const auto& setting : settings) {
        lines.push_back("#3 IDevVariable.Type -> #5");
        lines.push_back("#5 IVariableType." + setting);
    }
    return lines;
}

// The kind and the two flags written to a new IOutputClass; the host's JSON reports them as
// "kind", "flag0" and "flag1".
struct OutputClassSetting {
    int kind;
    bool flag0;
    bool flag1;
};

// The spelling the trace uses for booleans.
std::string Bool(bool value) { return value ? "True" : "False"; }

// A bit entry #e of the variable's row with its status class set #e+1, output
// class list #e+2 and, if it has one, output class #e+3; attached to the
// descriptor #5.
Lines BitLines(int e, std::string_view variable, int mask, std::initializer_list<int> statusClasses,
               std::optional<OutputClassSetting> outputClass = std::nullopt) {
    // The mask as a decimal string, written both as the entry's Value and as the key in the final
    // BitEnumValue attachment.
    const std::string m = std::to_string(mask);
    // The description comes from the catalogue row's bit text; the help is always the empty string
    // in these traces.
    const std::string description = BitTextOf(variable, mask);
    Lines lines = {
        "new IBitEnumValue " + N(e),
        N(e) + " IBitEnumValue.Value = " + m,
        N(e) + " IBitEnumValue.Description = " + Quoted(description),
        N(e) + " IBitEnumValue.Help = \"\"",
        N(e) + " IBitEnumValue.Actions = Nothing",
        N(e) + " IBitEnumValue.Classes = Nothing",
        "new IStatusClassSet " + N(e + 1),
        N(e) + " IBitEnumValue.StatusClasses = " + N(e + 1),
        "new IOutputClassList " + N(e + 2),
        N(e + 1) + " IStatusClassSet.OutputClasses = " + N(e + 2),
    };
    // With an output class an entry uses four object numbers (#e to #e+3), so the next entry
    // starts at e + 4; without one it uses three. In device_status this gives entries at 6, 10,
    // 14, 18 and then 22, 25, 28, 31.
    if (outputClass) {
        // The output class list is fetched back from the status class set before Add, instead of
        // reusing the list just created, and that extra fetch appears in the trace.
        Append(lines, {
                          "new IOutputClass " + N(e + 3),
                          N(e + 3) + " IOutputClass.Kind = " + std::to_string(outputClass->kind),
                          N(e + 3) + " IOutputClass.Flag(0) = " + Bool(outputClass->flag0),
                          N(e + 3) + " IOutputClass.Flag(1) = " + Bool(outputClass->flag1),
                          N(e + 1) + " IStatusClassSet.OutputClasses -> " + N(e + 2),
                          N(e + 2) + " IOutputClassList.Add(" + N(e + 3) + ")",
                      });
    }
    // Status class codes are set after any output class, in the order given. An empty list sets
    // none, but the set still exists, so the JSON shows an empty array rather than null.
    for (int code : statusClasses) {
        lines.push_back(N(e + 1) + " IStatusClassSet.Item(" + std::to_string(code) + ") = True");
    }
    // The entry is attached last, keyed by its mask, after the descriptor is fetched once more.
    Append(lines, {"#3 IDevVariable.Type -> #5", "#5 IVariableType.BitEnumValue(" + m + ") = " + N(e)});
    return lines;
}

// An entry #e copied from the entry #s of the source variable #8 (generic item #9,
// descriptor #10), looked up through the new reference #r.
Lines CopiedEntryLines(int e, int r, int s, int value, const std::string& source, const std::string& text) {
    // The value as a string, used both for the new entry's Value and for the lookup in the
    // source's descriptor.
    const std::string v = std::to_string(value);
    // Each copy creates its entry and a reference initialised with the source's name and 0,
    // resolves it through the kernel, and looks up the same value in the source's descriptor. It
    // then copies only the description and attaches the entry. Objects are numbered in the order
    // they first appear in the trace, so #8 to #10 are new only on the first copy.
    return {
        "new IEnumValue " + N(e),
        N(e) + " IEnumValue.Value = " + v,
        "new IItemReference " + N(r),
        N(r) + " IItemReference.Init(" + Quoted(source) + ", 0)",
        "#1 IKernel.GetVariable(" + N(r) + ") -> #8",
        "#8 IDevVariable.Item -> #9",
        "#9 IDevItem.Variable -> #8",
        "#8 IDevVariable.Type -> #10",
        "#10 IVariableType.EnumValue(" + v + ") -> " + N(s),
        N(s) + " IEnumValue.Description -> " + Quoted(text),
        N(e) + " IEnumValue.Description = " + Quoted(text),
        N(e) + " IEnumValue.Help = \"\"",
        "#3 IDevVariable.Type -> #5",
        "#5 IVariableType.EnumValue(" + v + ") = " + N(e),
    };
}

// ---- running rows ------------------------------------------------------------------------

// A host with every item registered; variables hold the device profile.
class UniversalVariablesTest : public test_support::VariableHostTest {
protected:
    // A code table computed first, so that the entries copied from it exist.
    void ComputeSource(std::string_view name) {
        // Compute runs the named variable's evaluation and returns its trace lines and any error;
        // the table must finish without error before anything copies from it.
        auto run = Compute(name);
        // The trace text is printed on failure, so a broken source shows where it stopped.
        ASSERT_FALSE(run.error) << run.Text();
    }
};

// ---- golden traces ------------------------------------------------------------------------

TEST_F(UniversalVariablesTest, DeviceStatusTrace) {
    // device_status writes its label before its help, while the other variables traced here write
    // help first; the golden trace keeps that order.
    Lines expected = {
        "#3 IDevVariable.Label = " + Quoted(LabelOf("device_status")),
        "#3 IDevVariable.Help = " + Quoted(HelpOf("device_status")),
    };
    // Read only, which matches "R" for device_status in kCatalogue.
    Append(expected, HandlingLines({1}));
    // Codes 7, 9 and 10 are written in ascending order here and are stored as [7, 9, 10].
    Append(expected, ClassLines(4, {7, 9, 10}));
    // A bit enumeration (kind 5) of one byte whose highest mask is 128, the same type kStatusByte
    // describes.
    Append(expected, TypeLines({"Kind = 5", "Size = 1", "MaxBitMask = 128"}));
    // The first four bits each carry an output class, so their entries start four numbers apart:
    // 6, 10, 14, 18.
    Append(expected, BitLines(6, "device_status", 1, {}, OutputClassSetting{0, false, true}));
    Append(expected, BitLines(10, "device_status", 2, {}, OutputClassSetting{0, false, true}));
    // Output class kind changes from 0 to 2 at mask 4, and at mask 8 the flags swap to flag0 true,
    // flag1 false.
    Append(expected, BitLines(14, "device_status", 4, {}, OutputClassSetting{2, false, true}));
    Append(expected, BitLines(18, "device_status", 8, {}, OutputClassSetting{2, true, false}));
    // From mask 16 on there is no output class, so the entries start three numbers apart: 22, 25,
    // 28, 31.
    Append(expected, BitLines(22, "device_status", 16, {13}));
    Append(expected, BitLines(25, "device_status", 32, {5}));
    Append(expected, BitLines(28, "device_status", 64, {5, 15}));
    Append(expected, BitLines(31, "device_status", 128, {13}));
    // The last bit entry uses #31 to #33, so the post-read list is #34 and its reference #35. The
    // reference is initialised with the name and kind 4 and added with the arguments 1 and 0.
    Append(expected, {
                         "new IItemRefList #34",
                         "#3 IDevVariable.PostReadActions = #34",
                         "new IItemReference #35",
                         "#35 IItemReference.Init(\"header_status_update\", 4)",
                         "#34 IItemRefList.Add(#35, 1, 0)",
                     });

    // The fixture computes the variable inside a traced run; run.lines holds the trace lines,
    // checked whole.
    auto run = Compute("device_status");

    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
    // The host's JSON of the variable after the run. The post-read action keeps only the name and
    // the kind given to Init.
    const json item = Json("device_status");
    EXPECT_EQ(item["postReadActions"], json::parse(R"([{"name": "header_status_update", "kind": 4}])"));
    // Index 3 is the fourth bit added, mask 8, the only bit with flag0 true.
    EXPECT_EQ(item["type"]["bitEnum"][3]["outputClasses"],
              json::parse(R"([{"kind": 2, "flag0": true, "flag1": false}])"));
    // Mask 8 sets no status class codes, yet its set exists, so the JSON shows [] rather than
    // null.
    EXPECT_EQ(item["type"]["bitEnum"][3]["statusClasses"], json::array());
    // Index 6 is mask 64, whose codes 5 and 15 keep the order they were set in.
    EXPECT_EQ(item["type"]["bitEnum"][6]["statusClasses"], json::parse("[5, 15]"));
}

// The status classes of each bit in the order written, 2 before 7 on mask 4 and
// 7, 2, 9 on masks 8, 16, 32; the bits from mask 128 down.
TEST_F(UniversalVariablesTest, StatusByte9Trace) {
    // Help before label, the order of the status-byte rows.
    Lines expected = {
        "#3 IDevVariable.Help = " + Quoted(HelpOf("xmtr_specific_status_9")),
        "#3 IDevVariable.Label = " + Quoted(LabelOf("xmtr_specific_status_9")),
    };
    Append(expected, HandlingLines({1}));
    // The codes are written 8, 10, 9, while kCatalogue expects the stored classes as [8, 9, 10],
    // so the stored form does not keep write order.
    Append(expected, ClassLines(4, {8, 10, 9}));
    // The same status-byte type as device_status: kind 5, one byte, maximum mask 128.
    Append(expected, TypeLines({"Kind = 5", "Size = 1", "MaxBitMask = 128"}));
    // The bits are added from mask 128 down. None has an output class, so the entries start three
    // numbers apart: 6, 9, …, 27.
    Append(expected, BitLines(6, "xmtr_specific_status_9", 128, {0}));
    Append(expected, BitLines(9, "xmtr_specific_status_9", 64, {0}));
    Append(expected, BitLines(12, "xmtr_specific_status_9", 32, {7, 2, 9}));
    Append(expected, BitLines(15, "xmtr_specific_status_9", 16, {7, 2, 9}));
    Append(expected, BitLines(18, "xmtr_specific_status_9", 8, {7, 2, 9}));
    // Mask 4 sets 2 before 7, unlike masks 8 to 32, which set 7, 2, 9; each order is pinned
    // separately.
    Append(expected, BitLines(21, "xmtr_specific_status_9", 4, {2, 7}));
    Append(expected, BitLines(24, "xmtr_specific_status_9", 2, {7, 9}));
    Append(expected, BitLines(27, "xmtr_specific_status_9", 1, {7, 9}));

    auto run = Compute("xmtr_specific_status_9");

    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
}

// Each value looked up afresh in write_protect_code; the copy takes the
// description only, the help is empty although the source entry has one.
TEST_F(UniversalVariablesTest, WriteProtectCopiesEachEntryFromTheCodeTable) {
    // The code table is computed first so the lookups below find its entries;
    // CopyingFromAnUncomputedSourceAttachesNothing shows the run without this step.
    ComputeSource("write_protect_code");
    Lines expected = {
        "#3 IDevVariable.Help = " + Quoted(HelpOf("write_protect")),
        "#3 IDevVariable.Label = " + Quoted(LabelOf("write_protect")),
    };
    Append(expected, HandlingLines({1}));
    Append(expected, ClassLines(4, {8}));
    // An enumeration (kind 4) of one byte whose highest value is 253; its six entries are 0, 1 and
    // 250 to 253.
    Append(expected, TypeLines({"Kind = 4", "Size = 1", "MaxEnumValue = 253"}));
    // The first copy creates #6 and #7 and meets the source objects #8 to #10 for the first time,
    // so source entry 0 is #11. Each later copy needs three new numbers (12, 13, 14 and so on).
    Append(expected, CopiedEntryLines(6, 7, 11, 0, "write_protect_code", WriteProtectText(0)));
    Append(expected, CopiedEntryLines(12, 13, 14, 1, "write_protect_code", WriteProtectText(1)));
    // The copied values jump from 1 to 250, so the loop-free expectations list each copied value
    // explicitly.
    Append(expected, CopiedEntryLines(15, 16, 17, 250, "write_protect_code", WriteProtectText(250)));
    Append(expected, CopiedEntryLines(18, 19, 20, 251, "write_protect_code", WriteProtectText(251)));
    Append(expected, CopiedEntryLines(21, 22, 23, 252, "write_protect_code", WriteProtectText(252)));
    Append(expected, CopiedEntryLines(24, 25, 26, 253, "write_protect_code", WriteProtectText(253)));

    auto run = Compute("write_protect");

    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
    // This confirms the source entry has a help text, so the empty help expected on the copy shows
    // that the copy drops it, not that there was none to copy.
    ASSERT_FALSE(EntryOf("write_protect_code", 0).help.empty());
    EXPECT_EQ(Json("write_protect_code")["type"]["enum"][0],
              (json{{"value", 0},
                    {"description", WriteProtectText(0)},
                    {"help", EntryOf("write_protect_code", 0).help}}));
    // The copy matches the source in value and description, but its help is "".
    EXPECT_EQ(Json("write_protect")["type"]["enum"][0],
              (json{{"value", 0}, {"description", WriteProtectText(0)}, {"help", ""}}));
}

// The default formats, the upper limit as a 32-bit integer, then the own edit
// format; no handling step.
TEST_F(UniversalVariablesTest, FinalAssemblyNumberTrace) {
    // This variable has no handling step, so the trace goes straight from label to classes.
    Lines expected = {
        "#3 IDevVariable.Help = " + Quoted(HelpOf("final_assembly_number")),
        "#3 IDevVariable.Label = " + Quoted(LabelOf("final_assembly_number")),
    };
    Append(expected, ClassLines(4, {8}));
    // A three-byte unsigned number. The defaults are written first, then the maximum as I4,
    // because 16777215 = 2^24 − 1 is the largest three-byte value and exceeds the I2 range.
    // Finally EditFormat is written a second time as "8u", replacing the default "%G".
    Append(expected, TypeLines({"Kind = 3", "Size = 3", "ScalingFactor = I2(1)", "DisplayFormat = \"%G\"",
                                "EditFormat = \"%G\"", "NumericOption = 0", "MaxValue(0) = I4(16777215)",
                                "EditFormat = \"8u\""}));

    auto run = Compute("final_assembly_number");

    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
    const json type = Json("final_assembly_number")["type"];
    // The display format keeps the default, while the edit format holds the value written last.
    EXPECT_EQ(type["displayFormat"], "%G");
    EXPECT_EQ(type["editFormat"], "8u");
    // The maximum is keyed "0" and holds the variant tag with the value, here I4.
    EXPECT_EQ(type["max"], json::parse(R"({"0": {"I4": 16777215}})"));
}

// polling_address grants flag 0 only, and its maximum of 15 fits an I2.
TEST_F(UniversalVariablesTest, PollingAddressIsWriteOnly) {
    Lines expected = {
        "#3 IDevVariable.Help = " + Quoted(HelpOf("polling_address")),
        "#3 IDevVariable.Label = " + Quoted(LabelOf("polling_address")),
    };
    // Grants flag 0 alone; the JSON check below shows it reported as write without read.
    Append(expected, HandlingLines({0}));
    Append(expected, ClassLines(4, {7}));
    Append(expected, TypeLines({"Kind = 3", "Size = 1", "ScalingFactor = I2(1)", "DisplayFormat = \"%G\"",
                                "EditFormat = \"%G\"", "NumericOption = 0", "MaxValue(0) = I2(15)"}));

    auto run = Compute("polling_address");

    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
    // Write true and read false: the host keeps exactly the granted flag.
    EXPECT_EQ(Json("polling_address")["handling"], (json{{"read", false}, {"write", true}}));
}

// Handling last, after the access level is read; write only when unlocked.
TEST_F(UniversalVariablesTest, TagTraceLockedAndUnlocked) {
    // The access level placed in HMISTATELOCKING and the handling flags expected after the run.
    struct Case {
        int level;
        std::initializer_list<int> granted;
    };
    // Level 0 grants read only; level 1 grants read and then write.
    for (const Case& c : {Case{0, {1}}, Case{1, {1, 0}}}) {
        SCOPED_TRACE(c.level);
        // The level is set on the host before the run, and the trace shows the evaluator reading
        // it through the kernel.
        host.SetValue("HMISTATELOCKING", host::Variant::I2(static_cast<std::int16_t>(c.level)));
        Lines expected = {
            "#3 IDevVariable.Help = " + Quoted(HelpOf("tag")),
            "#3 IDevVariable.Label = " + Quoted(LabelOf("tag")),
        };
        Append(expected, ClassLines(4, {8}));
        Append(expected, TypeLines({"Kind = 8", "Size = 8"}));
        // Both flags are cleared before the level is read. A new reference #6 to HMISTATELOCKING
        // resolves to #7, whose value is read as an I2; the grants follow.
        Append(expected, {
                             "#3 IDevVariable.Handling(0) = False",
                             "#3 IDevVariable.Handling(1) = False",
                             "new IItemReference #6",
                             "#6 IItemReference.Init(\"HMISTATELOCKING\", 0)",
                             "#1 IKernel.GetVariable(#6) -> #7",
                             "#7 IDevVariable.Value -> I2(" + std::to_string(c.level) + ")",
                         });
        // The grants come after the level read, which is why tag has no HandlingLines block
        // earlier in its trace.
        for (int code : c.granted)
            expected.push_back("#3 IDevVariable.Handling(" + std::to_string(code) + ") = True");

        auto run = Compute("tag");

        EXPECT_EQ(run.lines, expected);
        EXPECT_FALSE(run.error);
    }
}

// ---- failures ----------------------------------------------------------------------------------

// A source without the entry of a value ends the computation with an error that
// reaches the caller; the entries copied before it stay attached.
TEST_F(UniversalVariablesTest, CopyingAMissingSourceEntryEndsWithAnError) {
    ComputeSource("write_protect_code");
    // Entry 250 of the computed source is set to null on the host descriptor, so the third lookup
    // below returns Nothing.
    Obj("write_protect_code")->Type()->EnumValue(250, nullptr);  // the host lost entry 250

    // The run copies entries 0 and 1, then reaches value 250.
    auto run = Compute("write_protect");

    ASSERT_TRUE(run.error);
    // 0x800A005B read as a signed 32-bit number is 2148139099 − 2^32 = −2146828197, the number
    // printed in the last trace line.
    EXPECT_EQ(run.error->number(), static_cast<std::int32_t>(0x800A005Bu));
    // At least two lines are needed before the last two are indexed.
    ASSERT_GE(run.lines.size(), 2u);
    // The failed lookup is the last step before the error, so no description copy or attachment
    // follows it.
    EXPECT_EQ(run.lines[run.lines.size() - 2], "#10 IVariableType.EnumValue(250) -> Nothing");
    EXPECT_EQ(
        run.lines.back(),
        "! Error(-2146828197, \"ZEMOKLV_HE13A0401\", \"Object variable or With block variable not set\")");
    // Entries 0 and 1 were attached before the failure. The entry for 250 was created but never
    // attached, because attaching is the last step of each copy.
    EXPECT_EQ(Json("write_protect")["type"]["enum"],
              (json::array({{{"value", 0}, {"description", WriteProtectText(0)}, {"help", ""}},
                            {{"value", 1}, {"description", WriteProtectText(1)}, {"help", ""}}})));
}

// A source never computed has no entries: the first lookup fails, nothing is attached.
TEST_F(UniversalVariablesTest, CopyingFromAnUncomputedSourceAttachesNothing) {
    // No ComputeSource here, so the table this variable copies from has no entries on the host.
    auto run = Compute("physical_signaling_code");

    ASSERT_TRUE(run.error);
    // The first value looked up, 0, already fails, so the error comes on the first entry.
    EXPECT_EQ(run.lines[run.lines.size() - 2], "#10 IVariableType.EnumValue(0) -> Nothing");
    // No "enum" key at all, not even an empty array, since no entry was attached before the
    // failure.
    EXPECT_FALSE(Json("physical_signaling_code")["type"].contains("enum"));
}

// ---- the catalogue as the host holds it ------------------------------------------------------

struct CatalogueCase {
    // The row's name, also checked against the registration order of kUniversalVariables.
    const char* name;
    bool label;  // whether a label is set (the row's)
    bool help;
    const char* classes;   // the codes set, ascending
    const char* handling;  // R, W, U, or "-" for none (HMISTATELOCKING 0)
    // Either full JSON starting with "{", or an unsigned type's tail, which TypeOf appends to
    // kUnsigned1.
    std::string type;      // the type without its entries
    // The number of enum and bitEnum entries together; a variable has at most one of the two kinds
    // in this catalogue.
    int entries;
};

// Type texts shared by many rows: the 253-value enumeration and the status byte.
const char* const kEnum253 = R"({"kind": 4, "size": 1, "maxEnumValue": 253})";
const char* const kStatusByte = R"({"kind": 5, "size": 1, "maxBitMask": 128})";
// This text has no closing brace on purpose. Each unsigned row supplies a tail that starts with
// "," to add members or is just "}".
const char* const kUnsigned1 =
    R"({"kind": 3, "size": 1, "scalingFactor": {"I2": 1}, "displayFormat": "%G", "editFormat": "%G", "numericOption": 0)";

// The rows are in the same order as kUniversalVariables, so the sweep can pair them by index and
// compute each code table before the variables that copy from it.
const CatalogueCase kCatalogue[] = {
    {"company_identification_code", false, false, "[12]", "-", kEnum253, 117},
    {"write_protect_code", false, false, "[12]", "-", kEnum253, 6},
    {"flag_assignment", false, false, "[12]", "-", R"({"kind": 4, "size": 1, "maxEnumValue": 4})", 3},
    {"physical_signaling_codes", false, false, "[12]", "-", R"({"kind": 4, "size": 1, "maxEnumValue": 6})",
     5},
    {"transfer_function", true, true, "[4]", "R", kEnum253, 3},
    {"flow_percent_range", true, true, "[2, 9]", "-",
     R"({"kind": 0, "scalingFactor": {"I2": 1}, "displayFormat": ".2f", "editFormat": ".2f", "numericOption": 0})",
     0},
    {"response_code", false, true, "[7, 10]", "-", R"({"kind": 4, "size": 1, "maxEnumValue": 0})", 1},
    {"comm_status", false, true, "[7, 9, 10]", "-", R"({"kind": 5, "size": 1, "maxBitMask": 64})", 5},
    {"device_status", true, true, "[7, 9, 10]", "R", kStatusByte, 8},
    {"manufacturer_id", true, true, "[7]", "R",
     R"({"kind": 4, "size": 1, "maxEnumValue": )" + std::to_string(DEVICE_MANUFACTURER_CODE) + "}", 1},
    {"device_type", true, true, "[7]", "R",
     R"({"kind": 4, "size": 1, "maxEnumValue": )" + std::to_string(DEVICE_TYPE_CODE) + "}", 1},
    {"request_preambles", true, true, "[7]", "R", R"(, "min": {"0": {"I2": 2}}, "max": {"0": {"I2": 20}}})",
     0},
    {"universal_revision", true, true, "[7]", "R", R"(, "max": {"0": {"I2": 253}}})", 0},
    {"transmitter_revision", true, true, "[7]", "R", R"(, "min": {"0": {"I2": 4}}, "max": {"0": {"I2": 4}}})",
     0},
    {"software_revision", true, true, "[8]", "R", R"(, "max": {"0": {"I2": 253}}})", 0},
    {"hardware_revision", true, true, "[8]", "R", "}", 0},
    {"physical_signaling_code", true, true, "[8]", "R", R"({"kind": 4, "size": 1, "maxEnumValue": 2})", 3},
    {"device_flags", true, true, "[7]", "R", R"({"kind": 5, "size": 1, "maxBitMask": 4})", 3},
    {"device_id", true, true, "[7]", "R",
     R"({"kind": 3, "size": 3, "scalingFactor": {"I2": 1}, "displayFormat": "%G", "editFormat": "%G", "numericOption": 0})",
     0},
    {"polling_address", true, true, "[7]", "W", R"(, "max": {"0": {"I2": 15}}})", 0},
    {"tag", true, true, "[8]", "U", R"({"kind": 8, "size": 8})", 0},
    {"message", true, true, "[8]", "U", R"({"kind": 8, "size": 32})", 0},
    {"descriptor", true, true, "[8]", "U", R"({"kind": 8, "size": 16})", 0},
    {"date", true, true, "[8]", "U", R"({"kind": 11, "size": 3})", 0},
    {"write_protect", true, true, "[8]", "R", kEnum253, 6},
    {"private_label_distributor", true, true, "[8]", "R", kEnum253, 79},
    {"final_assembly_number", true, true, "[8]", "-",
     R"({"kind": 3, "size": 3, "scalingFactor": {"I2": 1}, "displayFormat": "%G", "editFormat": "8u", "numericOption": 0, "max": {"0": {"I4": 16777215}}})",
     0},
    {"xmtr_specific_status_0", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_1", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_2", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_3", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_4", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_5", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_6", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_7", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_8", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_9", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_10", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_11", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_12", true, true, "[8, 9, 10]", "R", kStatusByte, 6},
    {"xmtr_specific_status_13", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_14", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_15", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_16", true, true, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_17", true, false, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_18", true, false, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_19", true, false, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_20", true, false, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_21", true, false, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_22", true, false, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_23", true, false, "[8, 9, 10]", "R", kStatusByte, 8},
    {"xmtr_specific_status_24", true, false, "[8, 9, 10]", "R", R"({"kind": 5, "size": 1, "maxBitMask": 16})",
     5},
};

// Unsigned types are written as their tail after the defaults every one of them has.
json TypeOf(const CatalogueCase& c) {
    // For example, hardware_revision's tail "}" yields the defaults alone, while polling_address's
    // tail adds "max". Any type starting with "{" is used unchanged.
    return json::parse(c.type.front() == '{' ? c.type : kUnsigned1 + c.type);
}

// Only "W" gives write without read; "R" and "U" both give read only.
json HandlingOf(const std::string& rule) {
    if (rule == "W") return {{"read", false}, {"write", true}};
    return {{"read", true}, {"write", false}};  // R, and U while locked
}

// Computed in registration order, so each code table precedes the variables
// that copy from it; every host object starts as the host made it.
TEST_F(UniversalVariablesTest, EveryVariableAsTheHostHoldsIt) {
    // The counts must match, or indexing kCatalogue by i would go out of step with the
    // registration list.
    ASSERT_EQ(std::size(kCatalogue), kUniversalVariables.size());
    std::vector<std::pair<std::string, int>> helped;
    for (std::size_t i = 0; i < kUniversalVariables.size(); ++i) {
        const CatalogueCase& c = kCatalogue[i];
        SCOPED_TRACE(c.name);
        // A mismatch here means the rows are out of registration order, and the copy order the
        // loop relies on no longer holds.
        EXPECT_EQ(kUniversalVariables[i].name, c.name) << "registration order";

        auto run = Compute(c.name);

        // The row must compute without a run error.
        ASSERT_FALSE(run.error) << run.Text();
        // The run's separate errors list must also be empty.
        EXPECT_TRUE(run.errors.empty());
        json item = Json(c.name);
        EXPECT_FALSE(item.contains("validity")) << "no validity rule";
        // Only flow_percent_range may carry a unit; its text is checked once after the loop.
        EXPECT_FALSE(item.contains("unit") && std::string(c.name) != "flow_percent_range");
        if (c.label) {
            // value() with a null default turns a missing label into a failed comparison instead
            // of a thrown exception.
            EXPECT_EQ(item.value("label", json()), LabelOf(c.name));
        } else {
            EXPECT_FALSE(item.contains("label"));
        }
        // Help must be present exactly when the row says so; its text is checked elsewhere.
        EXPECT_EQ(item.contains("help"), c.help);
        EXPECT_EQ(item["classes"], json::parse(c.classes));
        // "-" marks rows whose evaluation has no handling step, and the host then reports no
        // handling at all.
        if (std::string(c.handling) == "-") {
            EXPECT_FALSE(item.contains("handling"));
        } else {
            EXPECT_EQ(item["handling"], HandlingOf(c.handling));
        }
        json type = item["type"];
        // value() with an empty-array default counts an absent kind as zero.
        const std::size_t entries =
            type.value("enum", json::array()).size() + type.value("bitEnum", json::array()).size();
        EXPECT_EQ(entries, static_cast<std::size_t>(c.entries));
        // The entries are removed so the rest of the type can be compared whole with TypeOf;
        // erasing an absent key does nothing.
        type.erase("enum");
        type.erase("bitEnum");
        EXPECT_EQ(type, TypeOf(c));
        // Reads item["type"] again because the local copy had its entries erased; it collects each
        // enum entry with a non-empty help.
        for (const auto& entry : item["type"].value("enum", json::array())) {
            if (entry["help"] != "") helped.emplace_back(c.name, entry["value"]);
        }
    }
    // The unit is kept as a tagged multilingual text.
    EXPECT_EQ(Json("flow_percent_range")["unit"], "%|kt|%");
    // Only four entries of the code tables have a help text.
    EXPECT_EQ(helped, (std::vector<std::pair<std::string, int>>{{"write_protect_code", 0},
                                                                {"write_protect_code", 1},
                                                                {"flag_assignment", 1},
                                                                {"physical_signaling_codes", 3}}));
}

// The variables with no handling step leave the host's flags as they were.
TEST_F(UniversalVariablesTest, WithoutAHandlingStepTheHostsHandlingStays) {
    // These are exactly the kCatalogue rows whose handling is "-".
    for (const char* name :
         {"company_identification_code", "write_protect_code", "flag_assignment", "physical_signaling_codes",
          "flow_percent_range", "response_code", "comm_status", "final_assembly_number"}) {
        SCOPED_TRACE(name);
        auto variable = Obj(name);
        // The flags are preset to write without read, the opposite of what an "R" step would
        // leave, so any handling step would show up.
        variable->Handling(0, true);  // outside a traced run: not traced
        variable->Handling(1, false);

        ASSERT_FALSE(Compute(name).error);

        // The preset flags come back unchanged after the run.
        EXPECT_EQ(Json(name)["handling"], (json{{"read", false}, {"write", true}}));
    }
}

// Each of these two variables has an enumeration that offers only the device's own code, which is
// also its maximum.
TEST_F(UniversalVariablesTest, MakerAndTypeOfferTheirOwnCodeOnly) {
    struct Case {
        const char* name;
        int code;
    };
    // The two codes are constants of the device profile.
    for (const Case& c : {Case{"manufacturer_id", DEVICE_MANUFACTURER_CODE}, Case{"device_type", DEVICE_TYPE_CODE}}) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(Compute(c.name).error);
        const json type = Json(c.name)["type"];
        EXPECT_EQ(type["maxEnumValue"], c.code);
        // A single entry, with the row's own text and no help.
        EXPECT_EQ(type["enum"],
                  (json::array({{{"value", c.code}, {"description", EntryTextOf(c.name, c.code)}, {"help", ""}}})));
    }
}

// A status byte lists only the bits it defines.
TEST_F(UniversalVariablesTest, BitMasksInTheOrderAdded) {
    // The expected masks in JSON order. comm_status lacks 1 and 4; byte 12 lacks 8 and 4, giving
    // its six entries; byte 24 stops at 16.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"comm_status", {2, 8, 16, 32, 64}},
        {"device_status", {1, 2, 4, 8, 16, 32, 64, 128}},
        {"xmtr_specific_status_0", {128, 64, 32, 16, 8, 4, 2, 1}},
        {"xmtr_specific_status_12", {128, 64, 32, 16, 2, 1}},
        {"xmtr_specific_status_24", {16, 8, 4, 2, 1}},
    };
    for (const auto& [name, masks] : cases) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(Compute(name).error);
        const json item = Json(name);
        std::vector<int> added;
        // bitEnum keeps the order the bits were added, so this list shows the evaluator's add
        // order.
        for (const auto& bit : item["type"]["bitEnum"]) added.push_back(bit["value"]);
        EXPECT_EQ(added, masks);
    }
}

// device_flags copies the texts of flag_assignment and gives its bits no status
// class set at all.
TEST_F(UniversalVariablesTest, DeviceFlagsCopyTheFlagAssignment) {
    // flag_assignment must be computed first, since device_flags copies its texts.
    ComputeSource("flag_assignment");
    ASSERT_FALSE(Compute("device_flags").error);
    const json bits = Json("device_flags")["type"]["bitEnum"];
    ASSERT_EQ(bits.size(), 3u);
    // Unlike the status bytes, whose bits carry a status class set even when it is empty, these
    // bits show statusClasses, actions and classes as null.
    EXPECT_EQ(bits[0],
              (json{{"value", 1},
                    {"description", EntryTextOf("flag_assignment", 1)},
                    {"help", ""},
                    {"statusClasses", nullptr},
                    {"actions", nullptr},
                    {"classes", nullptr}}));
    // The third bit is mask 4 and takes flag_assignment's entry 4.
    EXPECT_EQ(bits[2]["description"], EntryTextOf("flag_assignment", 4));
}

// The maker table with the special values after it; the distributor copies
// makers 1 to 74, 100 and the special values.
TEST_F(UniversalVariablesTest, MakerTableAndDistributor) {
    // The maker table must exist before the distributor copies from it.
    ComputeSource("company_identification_code");
    ASSERT_FALSE(Compute("private_label_distributor").error);

    const json makers = Json("company_identification_code")["type"]["enum"];
    // 117 = 113 consecutive codes + 4 special values.
    ASSERT_EQ(makers.size(), 117u);
    // The first 113 entries hold values 1 to 113 with no gap, so index i holds i + 1.
    for (std::size_t i = 0; i < 113; ++i) EXPECT_EQ(makers[i]["value"], i + 1);
    EXPECT_EQ(makers[0]["description"], "Acromag");
    EXPECT_EQ(makers[16]["description"], "Endress & Hauser");
    EXPECT_EQ(makers[112]["description"], "Apparatebau Hundsbach");
    // The special values, as the code table's rows write them.
    for (std::size_t i = 0; i < 4; ++i) {
        // Indexes 113 to 116 hold values 250 to 253.
        const int value = 250 + static_cast<int>(i);
        EXPECT_EQ(makers[113 + i], (json{{"value", value},
                                         {"description", EntryTextOf("company_identification_code", value)},
                                         {"help", ""}}));
    }

    const json distributors = Json("private_label_distributor")["type"]["enum"];
    // 79 = makers 1 to 74 + maker 100 + the four special values.
    ASSERT_EQ(distributors.size(), 79u);
    // Index 73 is the last consecutive maker, 74; index 74 jumps to 100.
    EXPECT_EQ(distributors[73], (json{{"value", 74}, {"description", "EMCO"}, {"help", ""}}));
    EXPECT_EQ(distributors[74], (json{{"value", 100}, {"description", "Oval"}, {"help", ""}}));
    // The special values follow at indexes 75 to 78.
    EXPECT_EQ(distributors[75]["value"], 250);
    EXPECT_EQ(distributors[78], (json{{"value", 253},
                                      {"description", EntryTextOf("company_identification_code", 253)},
                                      {"help", ""}}));
}

// Bytes 0 to 5 are numbered 1 to 6 in their help, bytes 6 to 16 are 15 to 25,
// in every language; bytes 17 to 24 have none.
TEST_F(UniversalVariablesTest, StatusByteHelpNumbers) {
    // Byte to help number: 0 to 5 map to byte + 1, and 6 to 16 map to byte + 9 (6 → 15, 9 → 18, 16
    // → 25).
    const std::pair<int, int> numbers[] = {{0, 1}, {5, 6}, {6, 15}, {9, 18}, {16, 25}};
    for (const auto& [byte, number] : numbers) {
        const std::string name = "xmtr_specific_status_" + std::to_string(byte);
        SCOPED_TRACE(name);
        ASSERT_FALSE(Compute(name).error);
        const std::string help = Json(name)["help"];
        const std::string n = std::to_string(number);
        // rfind with position 0 can only match at the start, so this checks that the default
        // section is a prefix.
        EXPECT_EQ(help.rfind("Field Device Specific Status Byte " + n + "- Data", 0), 0u) << help;
        // The other language sections may sit anywhere after it, so find is enough for them.
        EXPECT_NE(help.find("|fr|Octet d'état d'instrument " + n + "- Octet"), std::string::npos) << help;
        EXPECT_NE(help.find("|de|Feldgerätspezifischer Zustand Byte " + n + "- Daten"), std::string::npos)
            << help;
        EXPECT_NE(help.find("|kt|fwi-rudodebaisu supesifwiltuku sute-tasu baito " + n + " - kosyou"),
                  std::string::npos)
            << help;
    }
    // Bytes 17 to 24 have no help key at all, matching help false for them in kCatalogue.
    for (int byte = 17; byte <= 24; ++byte) {
        const std::string name = "xmtr_specific_status_" + std::to_string(byte);
        ASSERT_FALSE(Compute(name).error);
        EXPECT_FALSE(Json(name).contains("help")) << name;
    }
}

// ---- the access level as the host holds it ---------------------------------------------------

// tag, message, descriptor and date are writable from customer access on. An
// access level that is no number, or none at all, is not unlocked.
TEST_F(UniversalVariablesTest, TextFieldsFollowTheAccessLevel) {
    // Numeric levels, the two empty variants, a numeric string, and values above and below the
    // range.
    const std::pair<const char*, host::Variant> levels[] = {
        {"locked", host::Variant::I2(0)},      {"customer", host::Variant::I2(1)},
        {"service", host::Variant::I2(2)},     {"administrator", host::Variant::I2(3)},
        {"null", host::Variant::Null()},       {"empty", host::Variant::Empty()},
        {"a string", host::Variant::Str("2")}, {"above any level", host::Variant::I2(300)},
        {"negative", host::Variant::I2(-1)},
    };
    // Only numbers of 1 or more unlock writing, including 300. The string "2" does not, so a
    // string is not taken as a number.
    const std::map<std::string, bool> writable = {
        {"locked", false},       {"customer", true},        {"service", true},
        {"administrator", true}, {"null", false},           {"empty", false},
        {"a string", false},     {"above any level", true}, {"negative", false},
    };
    // The same host value applies to all four text variables before each is computed.
    for (const auto& [label, value] : levels) {
        host.SetValue("HMISTATELOCKING", value);
        for (const char* name : {"tag", "message", "descriptor", "date"}) {
            SCOPED_TRACE(std::string(label) + " " + name);
            auto run = Compute(name);
            ASSERT_FALSE(run.error) << run.Text();
            // Read is always granted; only write follows the level.
            EXPECT_EQ(Json(name)["handling"], (json{{"read", true}, {"write", writable.at(label)}}));
        }
    }
}

// ---- the bit entries ------------------------------------------------------------------------

// The status class codes over all 211 bit entries of the device's 28 bit
// enumerations, which all are in this group.
TEST(UniversalVariablesSweepTest, StatusClassCodesOverAllBitEntries) {
    // This test builds its own model and host instead of the fixture and registers every item
    // itself.
    auto model = CreateDDDataModel();
    refhost::Host host;
    host.Register(*model);
    std::map<int, int> codes;
    std::size_t bits = 0;
    std::size_t withoutCodes = 0;
    for (const auto& row : kUniversalVariables) {
        // Looks up each row's variable object by its name and variable kind.
        host::Ptr<host::IDevVariable> obj = host.Find<refhost::DevVariable>(row.name, host::kKindVariable);
        // The run traces the kernel, the component model and the variable; the row's record is
        // evaluated against a context built from the same kernel and model.
        ASSERT_FALSE(host.RunTraced({host.Kernel(), host.ComponentModel(), obj},
                                    [&] {
                                        variables::ComputeAttributes(
                                            test_support::RecordOf(row.name), HostContext{host.Kernel(), host.ComponentModel()}, obj);
                                    })
                         .error);
        // Rows without a bitEnum contribute nothing because of the empty-array default.
        for (const auto& bit : refhost::ItemJson(obj)["type"].value("bitEnum", json::array())) {
            ++bits;
            const json classes = bit["statusClasses"];
            // Null and empty sets both count. device_status's four output-class bits and
            // device_flags' three null sets already make the seven.
            if (classes.is_null() || classes.empty()) ++withoutCodes;
            if (classes.is_array()) {
                // Each code counts once per bit that sets it, so one bit can add to several codes.
                for (int code : classes) ++codes[code];
            }
        }
    }
    // 211 = comm_status 5 + device_status 8 + device_flags 3 + 24 status bytes of 8 + byte 12's 6
    // + byte 24's 5, over 28 bit enumerations.
    EXPECT_EQ(bits, 211u);
    EXPECT_EQ(withoutCodes, 7u);
    // The counts add up to 335 code settings over the 204 bits that have codes.
    EXPECT_EQ(codes, (std::map<int, int>{
                         {0, 50}, {1, 9}, {2, 5}, {5, 2}, {6, 8}, {7, 134}, {9, 124}, {13, 2}, {15, 1}}));
}

// ---- texts ------------------------------------------------------------------------------------

// A well-formed multilingual text: the standard form (default text, then fr, de,
// kt sections in this order, any of them left out) or the device form (en, then
// de, fr, it); a bar only inside a tag; the Latin-script markers of a kt section
// paired.
std::size_t Occurrences(std::string_view text, std::string_view marker) {
    // Counts matches that do not overlap, resuming the search just past each one.
    std::size_t count = 0;
    for (auto at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + marker.size())) {
        ++count;
    }
    return count;
}

// Returns a short description of the first rule broken, or nothing if the text is well formed.
std::optional<std::string> TextFault(std::string_view text) {
    // An empty text, such as an entry without help, is well formed.
    if (text.empty()) return std::nullopt;
    std::vector<std::pair<std::string, std::string_view>> sections;  // tag, text
    std::size_t at = 0;
    // Text before the first bar forms the default section with tag "". Without any bar, at becomes
    // npos and the loop below never runs.
    if (text[0] != '|') {
        at = text.find('|');
        sections.emplace_back("", text.substr(0, at));
    }
    while (at < text.size()) {
        // A tag must be exactly two characters between bars. In "A|B" the bar sits at 1, and 1 + 4
        // > 3, so it is rejected.
        if (at + 4 > text.size() || text[at + 3] != '|') return "a bar outside a tag";
        // The section runs to the next bar or to the end of the text.
        const std::size_t next = std::min(text.find('|', at + 4), text.size());
        sections.emplace_back(std::string(text.substr(at + 1, 2)), text.substr(at + 4, next - at - 4));
        at = next;
    }
    const std::vector<std::string> standard = {"", "fr", "de", "kt"};
    const std::vector<std::string> device = {"en", "de", "fr", "it"};
    // A text whose first section is tagged "en" uses the device order; anything else, including an
    // untagged start, uses the standard order.
    const auto& order = sections.front().first == "en" ? device : standard;
    auto from = order.begin();
    for (const auto& [tag, section] : sections) {
        // The search starts past the previous tag, so a tag may neither repeat nor come back. In
        // "A|de|B|fr|C", "fr" is searched only from "kt" on, is not found and is reported out of
        // order.
        from = std::find(from, order.end(), tag);
        if (from == order.end()) return "section |" + tag + "| out of order";
        ++from;
        // Within a kt section, every ".b." must be matched by an ".e." in count.
        if (tag == "kt" && Occurrences(section, ".b.") != Occurrences(section, ".e.")) {
            return "unpaired Latin-script markers";
        }
    }
    return std::nullopt;
}

TEST(UniversalVariablesTextTest, EveryTextIsWellFormed) {
    std::vector<std::pair<std::string, std::string_view>> texts;
    for (const auto& row : kUniversalVariables) {
        const std::string name(row.name);
        // Labels and helps are optional, so only present ones are checked.
        if (row.label) texts.emplace_back(name + " label", *row.label);
        if (row.help) texts.emplace_back(name + " help", *row.help);
        // Only a constant unit has a fixed text to check.
        if (row.unit.shape == variables::Unit::Shape::Constant)
            texts.emplace_back(name + " unit", row.unit.text);
        for (const auto& step : row.entries.steps) {
            texts.emplace_back(name + " " + std::to_string(step.value), step.description);
            // Every step's help is added, even when empty, since TextFault accepts empty text.
            texts.emplace_back(name + " " + std::to_string(step.value) + " help", step.help);
        }
        for (const auto& bit : row.entries.bits)
            texts.emplace_back(name + " " + std::to_string(bit.mask), bit.description);
    }
    // This guards against the sweep running over an almost empty catalogue.
    EXPECT_GT(texts.size(), 400u);
    // The check itself tells faults apart.
    for (const char* faulty : {"A|de|B|fr|C", "A|B", "|en|A|kt|B", "A|kt|.b.B", "A|zz|B"}) {
        EXPECT_TRUE(TextFault(faulty)) << faulty;
    }
    for (const auto& [where, text] : texts) {
        const auto fault = TextFault(text);
        EXPECT_FALSE(fault) << where << ": " << fault.value_or("") << "\n" << text;
    }
}

// The maker names are those of the published table, one row per code.
TEST(UniversalVariablesTextTest, MakerTableMatchesThePublishedCodes) {
    // The repository directory is two levels above this file's path, which is only usable when
    // that path is absolute.
    const std::filesystem::path repository = std::filesystem::path(__FILE__).parent_path().parent_path();
    const std::filesystem::path published =
        repository / ".." / "shared" / "data" / "hart-manufacturer-codes.tsv";
    std::ifstream file(published);
    // Without an absolute path or a readable file, the test is skipped rather than failed.
    if (!repository.is_absolute() || !file) GTEST_SKIP() << "no published table at " << published;

    std::vector<std::pair<int, std::string>> rows;
    std::string line;
    // The first line is the header, consumed and checked before the data rows.
    std::getline(file, line);
    EXPECT_EQ(line, "code\tname");
    while (std::getline(file, line)) {
        // Blank lines, such as a final newline, are skipped.
        if (line.empty()) continue;
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        // The code is parsed as an integer, and the name is the rest of the line after the first
        // tab.
        rows.emplace_back(std::stoi(line.substr(0, tab)), line.substr(tab + 1));
    }
    // The counts must be equal before comparing pairwise, so the table and the file match row for
    // row in file order.
    ASSERT_EQ(rows.size(), variables::catalogue::kManufacturers.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(variables::catalogue::kManufacturers[i].code, rows[i].first);
        EXPECT_EQ(variables::catalogue::kManufacturers[i].name, rows[i].second);
    }
}

}  // namespace
}  // namespace veltra
