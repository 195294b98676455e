// The device's arrays and collections: the host calls each computation makes,
// what the host holds after it, how dynamic_variables follows the current
// output's assignment and reports an element it cannot resolve, and what a
// failing host leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "containers/arrays.hpp"
#include "containers/collections.hpp"
#include "containers/routes.hpp"
#include "refhost/host.hpp"
#include "refhost/json_view.hpp"
#include "refhost/objects.hpp"

namespace veltra {
namespace {

using json = nlohmann::json;
using Lines = std::vector<std::string>;
using refhost::Host;

// ---- the texts, as the rows hold them ---------------------------------------------

const std::string kTV{std::string_view(containers::kTransmitterVariableHelp)};
// The expected help and description texts come from the containers' own constants, so the rows
// below follow any change to them instead of restating the text.
const std::string kPV{std::string_view(containers::kPrimaryVariableHelp)};
const std::string kSV{std::string_view(containers::kSecondaryVariableHelp)};
const std::string kUD{std::string_view(containers::kDigitalUnitsDescription)};
const std::string kUH{std::string_view(containers::kDigitalUnitsHelp)};
const std::string kVH{std::string_view(containers::kDigitalValueHelp)};
const std::string kAD{std::string_view(containers::kAnalogValueDescription)};
const std::string kAH{std::string_view(containers::kAnalogValueHelp)};
const std::string kRD{std::string_view(containers::kPercentRangeDescription)};
const std::string kRH{std::string_view(containers::kPercentRangeHelp)};

// Pairs of index and variable name, separated by commas, in the order the arrVarParams1SubIdx1
// procedure adds them. ParameterElements parses them into expected elements, and
// ParameterSubIndex1KeepsTheDeviceOrder counts 150 of them.
const char* const kParameterList =
    "618 MEASVARVOLFLOW, 870 SYSUNITVOLFLOW, 871 SYSUNITVOL, 896 SYSUNITNOMINALDIAMETER, "
    "1636 HMILANGUAGE, 1646 HMIACCESSCODE, 1647 HMIPRIVATECODE, 1648 HMISTATELOCKING, "
    "1716 HMIACCESSCODECOUNTER, 1666 HMIASSIGNLINE, 1667 HMIASSIGNLINE2, 1671 HMIHUNDREDPERCENTVAL, "
    "1669 HMIFORMAT, 1638 HMIDAMPING, 1639 HMILCDCONTRAST, 1712 HMILCDBACKLIGHT, 1656 HMITST, "
    "1658 HMIDISPLAYTYPE, 1892 TOTASSIGN1, 1902 TOTSUM1, 1903 TOTOVERFLOW1, 1894 TOTUNITVOL1, "
    "1896 TOTMODE1, 1899 TOTRST1, 1912 TOTSUMINVENT1, 1913 TOTOVERFLOWINVENT1, 2148 TOTASSIGN2, "
    "2158 TOTSUM2, 2159 TOTOVERFLOW2, 2150 TOTUNITVOL2, 2152 TOTMODE2, 2155 TOTRST2, "
    "2168 TOTSUMINVENT2, 2169 TOTOVERFLOWINVENT2, 1900 TOTALLRST, 1898 TOTALLFAILSAFEMODE, "
    "2916 CURROUTPASSIGN, 2917 CURROUTPSPAN, 2919 CURROUTPASSIGNEDVAL20MA, 2921 CURROUTPTIMECONST, "
    "2922 CURROUTPFAILSAFEMODE, 2923 CURROUTPNOMINALCURR, 2924 CURROUTPSIMMODE, 2925 CURROUTPSIMVAL, "
    "2926 CURROUTPADJSEL, 2927 CURROUTPADJVAL, 3940 PULSEFREQOUTPOPERATIONMODE, 3941 FREQOUTPASSIGN, "
    "3943 FREQOUTPENDFREQ, 3945 FREQOUTPENDVAL, 3947 FREQOUTPSIGNAL, 3948 FREQOUTPTIMECONST, "
    "3949 FREQOUTPFAILSAFEMODE, 3950 FREQOUTPFAILSAFEVAL, 3951 FREQOUTPNOMINALVAL, "
    "3952 FREQOUTPSIMMODE, 3953 FREQOUTPSIMVAL, 3960 PULSEOUTPASSIGN, 3961 PULSEOUTPVAL, "
    "3962 PULSEOUTPWIDTH, 3965 PULSEOUTPSIGNAL, 3967 PULSEOUTPFAILSAFEMODE, 3969 PULSEOUTPSIMMODE, "
    "3970 PULSEOUTPSIMVAL, 4964 STATERELOUTPASSIGN, 4965 STATERELOUTPVALON, 4967 STATERELOUTPVALOFF, "
    "4970 STATERELOUTPTIMECONST, 4971 STATERELOUTPNOMINALSTATE, 4972 STATERELOUTPSIMMODE, "
    "4973 STATERELOUTPSIMVAL, 5988 STATEINPASSIGN, 5989 STATEINPACTIVELEVEL, "
    "5990 STATEINPMINPULSEWIDTH, 5992 STATEINPSIM, 5993 STATEINPSIMVAL, 8039 COMMHARTBUSADDRESS, "
    "8040 COMMHARTPROTOCOL, 8044 COMMHARTMANUFACTID, 8045 COMMHARTDEVICEID, "
    "8292 PROCPARAASSIGNLOWFLOW, 8319 PROCPARALOWFLOWCUTONVAL, 8294 PROCPARALOWFLOWCUTHYST, "
    "8295 PROCPARAEPD, 8298 PROCPARAEPDEMPTYADJUST, 8299 PROCPARAEPDFULLADJUST, "
    "8297 PROCPARAEPDRESPONSETIME, 8300 PROCPARAEPDTIME, 8343 PROCPARAOEDEMPTYADJUST, "
    "8344 PROCPARAOEDFULLADJUST, 8301 PROCPARAECC, 8302 PROCPARAECCDURATION, 8303 PROCPARAECCRECOVERY, "
    "8304 PROCPARAECCCYCLE, 8296 PROCPARAEPDADJ, 8548 SYSPARAINSTALLEDDIRECTION, "
    "8549 SYSPARAMEASURINGMODE, 8550 SYSPARAPOSITIVEZERORETURN, 8551 SYSPARASYSTEMDAMPING, "
    "8552 SYSPARAINTEGRATIONTIME, 8804 SENSPARACALFACTORPOSITIVE, 8805 SENSPARACALFACTORNEGATIVE, "
    "8806 SENSPARAZEROPOINT, 8807 SENSPARANOMINALDIAMETERMM, 8808 SENSPARANOMINALDIAMETERINCH, "
    "8809 SENSPARAREALDIAMETER, 8810 SENSPARAMEASURINGPERIOD, 8813 SENSPARASHOT, 8811 SENSPARAEPD, "
    "8812 SENSPARAPOLARITYECC, 10360 SERVICETSTPOINTACTUALPERIOD, 10361 SERVICETSTPOINTACTUALRISETIME, "
    "10375 SERVICETSTACTELECTRODE1, 10379 SERVICETSTACTELECTRODE2, "
    "9846 SUPERVISIONPRESENTSYSCONDSTRING, 9847 SUPERVISIONPREVIOUSSYSCONDSTRING, "
    "9830 SUPERVISIONASSIGNSYSERROR, 9831 SUPERVISIONCATEGORYSYSERROR, "
    "9832 SUPERVISIONASSIGNPROCERROR, 9833 SUPERVISIONCATEGORYPROCERROR, 9835 SUPERVISIONALARMDELAY, "
    "9841 SUPERVISIONRST, 9842 SUPERVISIONRSTFCTBLOCKFAILURE, 9836 SUPERVISIONOPERATIONHOURS, "
    "9852 SUPERVISIONOPERATIONHOURSSINCERESET, 9837 SUPERVISIONSIMFAILSAFEMODE, "
    "9838 SUPERVISIONSIMMEASVAR, 9839 SUPERVISIONSIMVAL, 10087 VERSIONINFODEVICEPRODID, "
    "10088 VERSIONINFOSENSTYPE, 10089 VERSIONINFOSENSHWREV, 10090 VERSIONINFOSENSHWID, "
    "10091 VERSIONINFOSENSPRODID, 10092 VERSIONINFOSENSDATSWREV, 10130 VERSIONINFOSETSWOPTION, "
    "10131 VERSIONINFOREMOVESWOPTION, 10132 VERSIONINFOFCHIPECC, 10094 VERSIONINFOAMPHWREV, "
    "10095 VERSIONINFOAMPHWID, 10096 VERSIONINFOAMPSWREV, 10097 VERSIONINFOAMPSWID, "
    "10098 VERSIONINFOAMPPRODID, 10138 VERSIONINFOAMPLANGUAGEGROUP, 10114 VERSIONINFOINPOUTPTYPE, "
    "10115 VERSIONINFOINPOUTPHWREV, 10116 VERSIONINFOINPOUTPHWID, 10117 VERSIONINFOINPOUTPSWREV, "
    "10118 VERSIONINFOINPOUTPSWID, 10119 VERSIONINFOINPOUTPPRODID, 10139 VERSIONINFOIOSWREV";
// This is the one line the component model's error list receives when dynamic_variables looks up
// an assignment that has no element. The raw string keeps each doubled backslash, the same as the
// trace's own raw string.
const std::string kPrimaryNothing = R"(E1\\3A\\0401\\kv3A0401.ddl:1329, 30: reference evaluates to Nothing)";

// The catalogue test compares this order with containers::kArrayNames and computes the arrays in
// it.
const std::vector<std::string> kArraysInOrder = {
    "arrVarParams1SubIdx1",  "arrVarParams1SubIdx2", "arrVarParams1SubIdx3",  "arrVarParams1SubIdx4",
    "transmitter_variables", "dynamic_variables",    "loop_warning_variables"};
// The catalogue test compares this order with containers::kCollectionNames.
const std::vector<std::string> kCollectionsInOrder = {"off_collection", "volumeflow_collection",
                                                      "totsum1_collection", "TOTSUM", "DTMData"};

// An expected item reference as the JSON view writes it, with the kind as a plain integer.
json Ref(const std::string& name, int kind) { return {{"name", name}, {"kind", kind}}; }

// A null ref leaves out the ref key, which describes an element whose reference was never set,
// such as element 1 of dynamic_variables after an unresolved assignment. Description and help
// default to empty strings, which is what the parameter arrays expect.
json Element(int index, const json& ref, const std::string& description = "", const std::string& help = "") {
    json element = {{"index", index}, {"description", description}, {"help", help}};
    if (!ref.is_null()) element["ref"] = ref;
    return element;
}

json Member(const std::string& name, const std::string& variable, const std::string& description,
            const std::string& help) {
    return {{"name", name}, {"ref", Ref(variable, 0)}, {"description", description}, {"help", help}};
}

// Reads each index and name by stream extraction, and the loop ends when no further index can be
// read. Every name except the last carries the separating comma, which pop_back removes. For
// example, "618 MEASVARVOLFLOW," yields index 618 referring to MEASVARVOLFLOW with kind 0.
json ParameterElements() {
    json elements = json::array();
    std::istringstream list(kParameterList);
    int index = 0;
    std::string variable;
    while (list >> index >> variable) {
        if (variable.back() == ',') variable.pop_back();
        elements.push_back(Element(index, Ref(variable, 0)));
    }
    return elements;
}

// The four members that off_collection and volumeflow_collection share; only the variable behind
// DIGITAL_VALUE differs. totsum1_collection lists just the first two of them.
json TransmitterVariableMembers(const std::string& digitalValue) {
    return json::array({Member("DIGITAL_UNITS", "dummy_unit", kUD, kUH),
                        Member("DIGITAL_VALUE", digitalValue, "", kVH),
                        Member("ANALOG_VALUE", "CURROUTPNOMINALCURR", kAD, kAH),
                        Member("PERCENT_RANGE", "flow_percent_range", kRD, kRH)});
}

// What the host set itself before the component ran; an item without help or
// label leaves it so.
const std::string kHostsOwnText = "set by the host";

// An item's name with the whole JSON expected for it: help and elements for an array, label and
// members for a collection.
struct Expected {
    std::string name;
    json item;
};

// With CURROUTPASSIGN = 1 (volume flow).
std::vector<Expected> ExpectedArrays() {
    // Sub-indexes 2 to 4 each hold one element at index 2 and set no help, so the host's own text
    // stays.
    auto parameter2 = [](const std::string& variable) {
        return json{{"help", kHostsOwnText}, {"elements", json::array({Element(2, Ref(variable, 0))})}};
    };
    return {
        {"arrVarParams1SubIdx1", {{"help", kHostsOwnText}, {"elements", ParameterElements()}}},
        {"arrVarParams1SubIdx2", parameter2("HWBLOCKTABLEENTRY2")},
        {"arrVarParams1SubIdx3", parameter2("HWBLOCKTABLEENTRY3")},
        {"arrVarParams1SubIdx4", parameter2("HWBLOCKTABLEENTRY4")},
        {"transmitter_variables",
         {{"help", kTV},
          {"elements", json::array({Element(0, Ref("off_collection", 9)), Element(1, Ref("volumeflow_collection", 9)),
                                    Element(2, Ref("totsum1_collection", 9))})}}},
        {"dynamic_variables",
         {{"help", kTV},
          {"elements", json::array({Element(1, Ref("volumeflow_collection", 9), "PV|fr|VP|de|PV|kt|.b.PV.e.", kPV),
                                    Element(2, Ref("totsum1_collection", 9), "|en|Tot.1", kSV)})}}},
        {"loop_warning_variables",
         {{"help", kHostsOwnText},
          {"elements", json::array({Element(0, Ref("CURROUTPASSIGN", 0)), Element(1, Ref("CURROUTPASSIGNEDVAL20MA", 0)),
                                    Element(2, Ref("CURROUTPTIMECONST", 0)), Element(3, Ref("CURROUTPSIMMODE", 0))})}}},
    };
}

// TOTSUM and DTMData set no label, so they expect the host's own text that the catalogue test
// planted. Member descriptions and help are empty strings where the row has none.
std::vector<Expected> ExpectedCollections() {
    return {
        {"off_collection", {{"label", "|en|OFF_Collection"}, {"members", TransmitterVariableMembers("OFFVALUE")}}},
        {"volumeflow_collection",
         {{"label", "Vol flo|fr|Débit volumique|de|Volumenfluß|kt|taiseki ryuuryou"},
          {"members", TransmitterVariableMembers("MEASVARVOLFLOW")}}},
        {"totsum1_collection",
         {{"label", "|en|Totsum1_collection"},
          {"members", json::array({Member("DIGITAL_UNITS", "dummy_unit", kUD, kUH),
                                   Member("DIGITAL_VALUE", "TOTSUM1", "", kVH)})}}},
        {"TOTSUM",
         {{"label", kHostsOwnText},
          {"members", json::array({Member("SUM1", "TOTSUM1", "|en|SUM 1|de|SUMME 1|fr|SUM 1|it|SOMMA 1", ""),
                                   Member("SUM2", "TOTSUM2", "|en|SUM 2|de|SUMME 2|fr|SUM 2|it|SOMMA 2", "")})}}},
        {"DTMData",
         {{"label", kHostsOwnText},
          {"members", json::array({Member("TAG", "tag", "", ""), Member("ADDRESSNr", "polling_address", "", "")})}}},
    };
}

// ---- running the procedures --------------------------------------------------------

// The route the router would take for this name.
template <class Routes>
const auto& RouteOf(const Routes& routes, std::string_view name) {
    // Linear search by name. An unknown name throws rather than running another procedure, so a
    // misspelt name in a test fails at once.
    for (const auto& route : routes) {
        if (route.name == name) return route;
    }
    throw std::invalid_argument("no route for " + std::string(name));
}

// Registers the arrays and collections as the Init operations do, and the
// variable that dynamic_variables reads.
void RegisterItems(Host& host, bool withAssignment = true) {
    // Each name is registered with the refhost type and the kind that Compute and the JSON helpers
    // look it up by.
    for (const auto& name : kArraysInOrder) host.AddItem<refhost::DevArray>(name, host::kKindArray);
    for (const auto& name : kCollectionsInOrder) host.AddItem<refhost::DevCollection>(name, host::kKindCollection);
    // Leaving CURROUTPASSIGN out makes the host's GetVariable return Nothing, which the failure
    // test relies on.
    if (withAssignment) host.AddItem<refhost::DevVariable>("CURROUTPASSIGN", host::kKindVariable);
}

// Runs one route's procedure on its registered item inside a traced run and returns the trace.
// Kernel, component model and item are handed to RunTraced in that order, and every golden trace
// numbers them #1, #2 and #3 accordingly.
template <class Typed, class Item, class Row, std::size_t N>
refhost::TracedRun Compute(Host& host, const std::array<RowRoute<Item, Row>, N>& routes, std::string_view name,
                           std::int32_t kind) {
    const auto& procedure = RouteOf(routes, name);
    host::Ptr<Item> obj = host.Find<Typed>(name, kind);
    // An unregistered name throws before anything is traced.
    if (!obj) throw std::invalid_argument("not registered: " + std::string(name));
    // Kept aside so the procedure's return value can be compared with the object it was given.
    const host::Ptr<Item> passed = obj;
    host::Ptr<Item> result;
    // The lambda writes result by reference. An error raised by the procedure shows up in
    // run.error, which the failure tests read after the call returns.
    auto run = host.RunTraced({host.Kernel(), host.ComponentModel(), obj},
                              [&] { result = procedure(HostContext{host.Kernel(), host.ComponentModel()}, obj); });
    // After an error, result was never assigned, so the comparison is made only for a run that
    // completed.
    if (!run.error) {
        EXPECT_EQ(result, passed) << name << ": the procedure hands Obj back";
    }
    return run;
}

// Array and collection computations differ only in the route table, the refhost type and the kind
// looked up.
refhost::TracedRun ComputeArray(Host& host, std::string_view name) {
    return Compute<refhost::DevArray>(host, containers::kArrayRoutes, name, host::kKindArray);
}

refhost::TracedRun ComputeCollection(Host& host, std::string_view name) {
    return Compute<refhost::DevCollection>(host, containers::kCollectionRoutes, name, host::kKindCollection);
}

// The JSON of the item's state, read outside any traced run so that reading it adds no trace
// lines.
json ArrayJson(const Host& host, const std::string& name) {
    return refhost::ItemJson(host.Find<refhost::DevArray>(name, host::kKindArray));
}

json CollectionJson(const Host& host, const std::string& name) {
    return refhost::ItemJson(host.Find<refhost::DevCollection>(name, host::kKindCollection));
}

// Trace lines show string values in double quotes, as in IArrayElement.Help.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Each test gets a new fixture, and with it a new host that has every array, every collection and
// CURROUTPASSIGN registered.
class ArraysCollectionsTest : public ::testing::Test {
protected:
    ArraysCollectionsTest() { RegisterItems(host); }

    // dynamic_variables resolves through the element list transmitter_variables
    // has at that moment; computed here without a trace.
    void ComputeTransmitterVariables() {
        // Calling the route directly, outside RunTraced, keeps these host calls out of the traced
        // lines, so the golden traces begin with the dynamic_variables procedure's own calls.
        host::Ptr<host::IDevArray> obj = host.Find<refhost::DevArray>("transmitter_variables", host::kKindArray);
        RouteOf(containers::kArrayRoutes, "transmitter_variables")(HostContext{host.Kernel(), host.ComponentModel()},
                                                                   obj);
    }

    Host host;
};

// ---- golden traces ----------------------------------------------------------------

TEST_F(ArraysCollectionsTest, DynamicVariablesTakeThePrimaryVariableFromTheAssignment) {
    // transmitter_variables must be computed first, because its elements 0 to 2 are what the
    // element indices of dynamic_variables resolve through.
    ComputeTransmitterVariables();
    // Assignment 1 picks element 1 of transmitter_variables, the volumeflow_collection reference.
    host.SetValue("CURROUTPASSIGN", host::Variant::I2(1));

    auto run = ComputeArray(host, "dynamic_variables");

    // Element 1 reads CURROUTPASSIGN, passes its value to GetArrayElement on
    // transmitter_variables, then copies that element's reference. Element 2 resolves the fixed
    // index 2 without reading the variable. GetArray returns the same #7 both times, and Elements
    // is read again before each Add.
    const Lines expected = {
        "#3 IDevArray.Help = " + Quoted(kTV),
        "new IArrayElementList #4",
        "#3 IDevArray.Elements = #4",
        "new IArrayElement #5",
        "#5 IArrayElement.Index = 1",
        "new IItemReference #6",
        R"(#6 IItemReference.Init("transmitter_variables", 8))",
        "#1 IKernel.GetArray(#6) -> #7",
        "#7 IDevArray.Item -> #8",
        "new IItemReference #9",
        R"(#9 IItemReference.Init("CURROUTPASSIGN", 0))",
        "#1 IKernel.GetVariable(#9) -> #10",
        "#10 IDevVariable.Value -> I2(1)",
        "#8 IDevItem.Array -> #7",
        "#1 IKernel.GetArrayElement(#7, I2(1)) -> #11",
        "#11 IDevItem.Reference -> #12",
        "#5 IArrayElement.Reference = #12",
        R"(#5 IArrayElement.Description = "PV|fr|VP|de|PV|kt|.b.PV.e.")",
        "#5 IArrayElement.Help = " + Quoted(kPV),
        "#3 IDevArray.Elements -> #4",
        "#4 IArrayElementList.Add(#5, 0, 0)",
        "new IArrayElement #13",
        "#13 IArrayElement.Index = 2",
        "new IItemReference #14",
        R"(#14 IItemReference.Init("transmitter_variables", 8))",
        "#1 IKernel.GetArray(#14) -> #7",
        "#7 IDevArray.Item -> #8",
        "#8 IDevItem.Array -> #7",
        "#1 IKernel.GetArrayElement(#7, I2(2)) -> #15",
        "#15 IDevItem.Reference -> #16",
        "#13 IArrayElement.Reference = #16",
        R"(#13 IArrayElement.Description = "|en|Tot.1")",
        "#13 IArrayElement.Help = " + Quoted(kSV),
        "#3 IDevArray.Elements -> #4",
        "#4 IArrayElementList.Add(#13, 0, 0)",
    };
    // The procedure ran to its end and reported nothing to the error list.
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
    EXPECT_TRUE(run.errors.empty());
    // Element order follows the Add calls: 1, then 2.
    const auto elements = ArrayJson(host, "dynamic_variables")["elements"];
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0]["ref"], Ref("volumeflow_collection", 9));
    EXPECT_EQ(elements[1]["ref"], Ref("totsum1_collection", 9));
}

TEST_F(ArraysCollectionsTest, DynamicVariablesReportAnAssignmentWithoutTransmitterVariable) {
    ComputeTransmitterVariables();
    // transmitter_variables has elements at 0, 1 and 2 only, so index 5 resolves to Nothing.
    host.SetValue("CURROUTPASSIGN", host::Variant::I2(5));

    auto run = ComputeArray(host, "dynamic_variables");

    // The Nothing lookup is followed by one Add to the component model's error list. Element 1
    // still gets its description and help and is added without a reference, and element 2 is
    // untouched.
    const Lines expected = {
        "#3 IDevArray.Help = " + Quoted(kTV),
        "new IArrayElementList #4",
        "#3 IDevArray.Elements = #4",
        "new IArrayElement #5",
        "#5 IArrayElement.Index = 1",
        "new IItemReference #6",
        R"(#6 IItemReference.Init("transmitter_variables", 8))",
        "#1 IKernel.GetArray(#6) -> #7",
        "#7 IDevArray.Item -> #8",
        "new IItemReference #9",
        R"(#9 IItemReference.Init("CURROUTPASSIGN", 0))",
        "#1 IKernel.GetVariable(#9) -> #10",
        "#10 IDevVariable.Value -> I2(5)",
        "#8 IDevItem.Array -> #7",
        "#1 IKernel.GetArrayElement(#7, I2(5)) -> Nothing",
        "#2 IComponentModel.Errors -> #11",
        R"(#11 IErrorList.Add("E1\\3A\\0401\\kv3A0401.ddl:1329, 30: reference evaluates to Nothing"))",
        R"(#5 IArrayElement.Description = "PV|fr|VP|de|PV|kt|.b.PV.e.")",
        "#5 IArrayElement.Help = " + Quoted(kPV),
        "#3 IDevArray.Elements -> #4",
        "#4 IArrayElementList.Add(#5, 0, 0)",
        "new IArrayElement #12",
        "#12 IArrayElement.Index = 2",
        "new IItemReference #13",
        R"(#13 IItemReference.Init("transmitter_variables", 8))",
        "#1 IKernel.GetArray(#13) -> #7",
        "#7 IDevArray.Item -> #8",
        "#8 IDevItem.Array -> #7",
        "#1 IKernel.GetArrayElement(#7, I2(2)) -> #14",
        "#14 IDevItem.Reference -> #15",
        "#12 IArrayElement.Reference = #15",
        R"(#12 IArrayElement.Description = "|en|Tot.1")",
        "#12 IArrayElement.Help = " + Quoted(kSV),
        "#3 IDevArray.Elements -> #4",
        "#4 IArrayElementList.Add(#12, 0, 0)",
    };
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);  // reported to the error list, not to the caller
    EXPECT_EQ(run.errors, Lines{kPrimaryNothing});
    // Element 1 has no ref key, because Element leaves it out for a null reference.
    const json elements = json::array({Element(1, nullptr, "PV|fr|VP|de|PV|kt|.b.PV.e.", kPV),
                                       Element(2, Ref("totsum1_collection", 9), "|en|Tot.1", kSV)});
    EXPECT_EQ(ArrayJson(host, "dynamic_variables"), (json{{"help", kTV}, {"elements", elements}}));
}

// Collection members name their variables directly, so the trace has no call on #1 or #2, and Obj
// is still #3. Each member is created, filled in the order Name, Reference, Description, Help, and
// only then added.
TEST_F(ArraysCollectionsTest, CollectionMembersInOrderWithoutKernelOrModel) {
    auto run = ComputeCollection(host, "totsum1_collection");

    const Lines expected = {
        R"(#3 IDevCollection.Label = "|en|Totsum1_collection")",
        "new ICollectionMemberList #4",
        "#3 IDevCollection.Members = #4",
        "new ICollectionMember #5",
        R"(#5 ICollectionMember.Name = "DIGITAL_UNITS")",
        "new IItemReference #6",
        R"(#6 IItemReference.Init("dummy_unit", 0))",
        "#5 ICollectionMember.Reference = #6",
        "#5 ICollectionMember.Description = " + Quoted(kUD),
        "#5 ICollectionMember.Help = " + Quoted(kUH),
        "#3 IDevCollection.Members -> #4",
        "#4 ICollectionMemberList.Add(#5)",
        "new ICollectionMember #7",
        R"(#7 ICollectionMember.Name = "DIGITAL_VALUE")",
        "new IItemReference #8",
        R"(#8 IItemReference.Init("TOTSUM1", 0))",
        "#7 ICollectionMember.Reference = #8",
        R"(#7 ICollectionMember.Description = "")",
        "#7 ICollectionMember.Help = " + Quoted(kVH),
        "#3 IDevCollection.Members -> #4",
        "#4 ICollectionMemberList.Add(#7)",
    };
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(run.error);
}

// ---- the whole catalogue -------------------------------------------------------------

// Every array and collection, in registration order, computed twice over what
// the host had set itself: the result equals the catalogue both times, so each
// computation starts from a new list, and items without help or label leave the
// host's own text in place.
TEST_F(ArraysCollectionsTest, EveryItemComputesToTheCatalogueAndAgainToTheSame) {
    // Assignment 1 gives element 1 of the catalogue's dynamic_variables the volumeflow_collection
    // reference.
    host.SetValue("CURROUTPASSIGN", host::Variant::I2(1));
    // Planting the host's own text before any computation shows which procedures leave help or
    // label alone: the expected item keeps kHostsOwnText exactly there.
    for (const auto& name : kArraysInOrder) host.Find<refhost::DevArray>(name, host::kKindArray)->state().help = kHostsOwnText;
    for (const auto& name : kCollectionsInOrder) {
        host.Find<refhost::DevCollection>(name, host::kKindCollection)->state().label = kHostsOwnText;
    }

    const auto arrays = ExpectedArrays();
    // Equal sizes keep kArrayNames[i] in range below.
    ASSERT_EQ(containers::kArrayNames.size(), arrays.size());
    // Arrays run in registration order, which computes transmitter_variables before
    // dynamic_variables reads its elements.
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        const auto& [name, item] = arrays[i];
        EXPECT_EQ(containers::kArrayNames[i], name) << "registration order";
        for (int round = 1; round <= 2; ++round) {
            auto run = ComputeArray(host, name);
            EXPECT_FALSE(run.error) << name << " round " << round << "\n" << run.Text();
            EXPECT_TRUE(run.errors.empty()) << name;
            EXPECT_EQ(ArrayJson(host, name), item) << name << " round " << round;
        }
    }

    const auto collections = ExpectedCollections();
    // The same check for the collections.
    ASSERT_EQ(containers::kCollectionNames.size(), collections.size());
    for (std::size_t i = 0; i < collections.size(); ++i) {
        const auto& [name, item] = collections[i];
        EXPECT_EQ(containers::kCollectionNames[i], name) << "registration order";
        for (int round = 1; round <= 2; ++round) {
            auto run = ComputeCollection(host, name);
            EXPECT_FALSE(run.error) << name << " round " << round << "\n" << run.Text();
            EXPECT_TRUE(run.errors.empty()) << name;
            EXPECT_EQ(CollectionJson(host, name), item) << name << " round " << round;
        }
    }
}

// The parameter space keeps the device's own order, which is not ascending; the
// host walks it in that order for the valid values of the index variable.
TEST_F(ArraysCollectionsTest, ParameterSubIndex1KeepsTheDeviceOrder) {
    // ASSERT stops the test if the computation failed, since the element list would then be
    // incomplete.
    ASSERT_FALSE(ComputeArray(host, "arrVarParams1SubIdx1").error);
    const json array = ArrayJson(host, "arrVarParams1SubIdx1");
    std::vector<int> indices;
    for (const auto& element : array["elements"]) indices.push_back(element["index"]);
    // 150 is the number of pairs in kParameterList, whose first and last pairs have the indices
    // 618 and 10139.
    ASSERT_EQ(indices.size(), 150u);
    EXPECT_EQ(indices.front(), 618);
    EXPECT_EQ(indices.back(), 10139);
    auto position = [&](int index) { return std::find(indices.begin(), indices.end(), index) - indices.begin(); };
    // Two pairs in the list are out of ascending order: 1666 precedes 1638, and 8319 precedes
    // 8294. Any sorting of the elements fails here.
    EXPECT_LT(position(1666), position(1638));
    EXPECT_LT(position(8319), position(8294));
}

// ---- the assignment's value ----------------------------------------------------------

struct AssignmentCase {
    // Names the case in SCOPED_TRACE.
    const char* label;
    // Assigned to CURROUTPASSIGN before each run.
    host::Variant value;
    const char* asPassed;     // the index in the host call: the value exactly as read
    const char* primary;      // the collection element 1 refers to; null: none, reported
};

TEST_F(ArraysCollectionsTest, PrimaryVariableForEachAssignmentValue) {
    // UI1(1) resolves the same as I2(1), and R8(0) the same as I2(0). The string "1", null, empty,
    // negative and out-of-range values leave element 1 without a reference and report one error.
    // The procedure passes the value as read, as asPassed checks.
    const AssignmentCase cases[] = {
        {"off", host::Variant::I2(0), "I2(0)", "off_collection"},
        {"volume flow", host::Variant::I2(1), "I2(1)", "volumeflow_collection"},
        {"a byte", host::Variant::UI1(1), "UI1(1)", "volumeflow_collection"},
        {"a double", host::Variant::R8(0.0), "R8(0)", "off_collection"},
        {"totalizer 1's index", host::Variant::I2(2), "I2(2)", "totsum1_collection"},
        {"no such index", host::Variant::I2(255), "I2(255)", nullptr},
        {"negative", host::Variant::I2(-1), "I2(-1)", nullptr},
        {"null", host::Variant::Null(), "NULL", nullptr},
        {"empty", host::Variant::Empty(), "EMPTY", nullptr},
        {"a string", host::Variant::Str("1"), R"(STR("1"))", nullptr},
    };
    // Computed once for all cases. Each dynamic_variables run in the loop starts its own list, so
    // the cases do not add to one another.
    ComputeTransmitterVariables();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        host.SetValue("CURROUTPASSIGN", c.value);

        auto run = ComputeArray(host, "dynamic_variables");

        EXPECT_FALSE(run.error) << run.Text();
        // The prefix ends at the arrow. rfind from position 0 is a starts-with test, which leaves
        // the lookup's result to the elements check below.
        const std::string lookup = std::string("#1 IKernel.GetArrayElement(#7, ") + c.asPassed + ") -> ";
        EXPECT_NE(std::find_if(run.lines.begin(), run.lines.end(),
                               [&](const std::string& line) { return line.rfind(lookup, 0) == 0; }),
                  run.lines.end())
            << lookup << "\n" << run.Text();
        // run.errors belongs to this run alone, so an unresolved case expects exactly one line.
        EXPECT_EQ(run.errors, c.primary ? Lines{} : Lines{kPrimaryNothing});
        // json(nullptr) makes Element leave out the ref key.
        const json primary = c.primary ? Ref(c.primary, 9) : json(nullptr);
        const json elements = json::array({Element(1, primary, "PV|fr|VP|de|PV|kt|.b.PV.e.", kPV),
                                           Element(2, Ref("totsum1_collection", 9), "|en|Tot.1", kSV)});
        EXPECT_EQ(ArrayJson(host, "dynamic_variables")["elements"], elements);
    }
}

// ---- failures of the host -------------------------------------------------------------

// A variable the host does not resolve ends the computation with an error that
// reaches the caller; the help and the new, still empty list stay.
TEST(ArraysCollectionsFailureTest, AnUnresolvedAssignmentVariableReachesTheCaller) {
    // A plain test with its own host, because the fixture would register CURROUTPASSIGN.
    Host host;
    RegisterItems(host, /*withAssignment=*/false);
    // The trace is discarded; only the elements this run leaves in transmitter_variables matter
    // here.
    ComputeArray(host, "transmitter_variables");

    auto run = ComputeArray(host, "dynamic_variables");

    // The procedure stops at the first read of the missing variable, and no element is added. The
    // line starting with ! is the error the run recorded.
    const Lines expected = {
        "#3 IDevArray.Help = " + Quoted(kTV),
        "new IArrayElementList #4",
        "#3 IDevArray.Elements = #4",
        "new IArrayElement #5",
        "#5 IArrayElement.Index = 1",
        "new IItemReference #6",
        R"(#6 IItemReference.Init("transmitter_variables", 8))",
        "#1 IKernel.GetArray(#6) -> #7",
        "#7 IDevArray.Item -> #8",
        "new IItemReference #9",
        R"(#9 IItemReference.Init("CURROUTPASSIGN", 0))",
        "#1 IKernel.GetVariable(#9) -> Nothing",
        R"(! Error(-2146828197, "ZEMOKLV_HE13A0401", "Object variable or With block variable not set"))",
    };
    EXPECT_EQ(run.lines, expected);
    // ASSERT guards the dereference of run.error on the next line.
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->number(), static_cast<std::int32_t>(0x800A005Bu));
    // The failure goes to the caller, not to the component model's error list.
    EXPECT_TRUE(run.errors.empty());
    // What was set before the failure remains: the help and the new, still empty list.
    EXPECT_EQ(ArrayJson(host, "dynamic_variables"), (json{{"help", kTV}, {"elements", json::array()}}));
}

// Nothing is caught: a host call that fails midway through a collection ends it
// there, with the members appended before it kept.
TEST_F(ArraysCollectionsTest, AFailingHostCallEndsACollectionWhereItFailed) {
    // FailNext makes the next call to ICollectionMember.Description raise this error instead of
    // setting the value.
    host.Trace().FailNext("ICollectionMember.Description", host::Error(-7, "host", "refused"));
    auto run = ComputeCollection(host, "DTMData");
    ASSERT_TRUE(run.error);
    // The error ends the trace. The line before it is the failed set itself, on the first member,
    // TAG, whose description is empty.
    EXPECT_EQ(run.lines.back(), R"(! Error(-7, "host", "refused"))");
    EXPECT_EQ(run.lines[run.lines.size() - 2], R"(#5 ICollectionMember.Description = "")");
    // There is no member, because the first one fails before its Add. There is no label key, since
    // DTMData's procedure sets none and this test plants none.
    EXPECT_EQ(CollectionJson(host, "DTMData"), (json{{"members", json::array()}}));
}

}  // namespace
}  // namespace veltra
