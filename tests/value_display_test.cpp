// Values as people read them: a number in the display format its description
// gives (formats read here, malformed ones shown as the shortest form), and a
// variable's value with its format, scaling, unit and entry text, as the tree,
// describe, the session and the transcripts show it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "device_service/device.hpp"
#include "device_service/values.hpp"
#include "device_service/views.hpp"

namespace veltra {
namespace {

using device_service::DisplayFormatted;

TEST(DisplayFormatTest, FormatsANumberAsItsDisplayFormatSays) {
    struct Case {
        double number;
        bool single;  // a HART float
        std::string format;
        std::string shown;
    };
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        // The description's own formats.
        {63072000 * 0.00027778, false, "7.2f", "17520.14"},
        {36.25, true, "7.6f", "36.250000"},
        {-3, true, "7.6f", "-3.000000"},
        {12, true, "7.0f", "12"},
        {50, true, "4.0f", "50"},  // the width aligns a column: no spaces on a line
        {0.0125f, true, ".4f", "0.0125"},
        // A float is shown from the decimal it stands for, not its binary value
        // (1000.008f is 1000.0079956...).
        {1000.008f, true, "7.6f", "1000.008000"},
        {0.1f, true, ".10f", "0.1000000000"},
        // "%G", the component's default, and g without a precision: the shortest
        // form, single precision for a HART float however it was computed.
        {1000.008f, true, "%G", "1000.008"},
        {1000.0079999999999, true, "%G", "1000.008"},
        {1000.0079999999999, false, "%G", "1000.0079999999999"},
        {63072000, true, "%G", "63072000"},  // whole: its digits, not 6.3072e+07
        {-42, false, "g", "-42"},
        {1e21, true, "%G", "1e+21"},
        {1.5e-7, false, "G", "1.5e-07"},
        // Precision, exponents and flags as printf has them.
        {0.125, false, ".2f", "0.12"},  // an exact tie goes to the even digit
        {2.5, false, "%.0f", "2"},
        {2.0, false, "#.0f", "2."},
        {-0.0, false, ".1f", "-0.0"},
        {3.5, false, "+.1f", "+3.5"},
        {3.5, false, " .1f", " 3.5"},
        {3.5, false, "06.2f", "003.50"},
        {-3.5, false, "07.2f", "-003.50"},
        {3.5, false, "-06.2f", "3.50"},
        {1234.6, false, "%.3e", "1.235e+03"},
        {1234.6, false, "%.3E", "1.235E+03"},
        {0.0001234, false, "%.3g", "0.000123"},
        {1234567, false, "%.3G", "1.23E+06"},
        {1e22, false, "f", "1e+22"},  // fixed notation beyond 10^21 is no number to read
        // Whole-number conversions.
        {42, false, "d", "42"},
        {42, false, "5d", "42"},
        {42, false, "05d", "00042"},
        {42, false, ".4d", "0042"},
        {42, false, "08.3d", "042"},  // a precision turns the zero flag off
        {42, false, "ld", "42"},
        {-42, false, "%i", "-42"},
        {255, false, "x", "ff"},
        {255, false, "#X", "0XFF"},
        {8, false, "#o", "010"},
        {1052417, false, "8u", "1052417"},
        // Numbers a whole-number conversion cannot show: the shortest form.
        {-42, false, "u", "-42"},
        {-1, false, "x", "-1"},
        {2.5, false, "d", "2.5"},
        {1e30, false, "d", "1e+30"},
        {kNaN, false, "7.2f", "nan"},
        {kInfinity, false, "d", "inf"},
        // Formats that do not read: the shortest form, nothing handed to printf.
        {36.25, true, "", "36.25"},
        {36.25, true, "%", "36.25"},
        {36.25, true, "7.6", "36.25"},
        {36.25, true, "s", "36.25"},
        {36.25, true, "%s", "36.25"},
        {36.25, true, "%n", "36.25"},
        {36.25, true, "%p", "36.25"},
        {36.25, true, "%%", "36.25"},
        {36.25, true, "7.2f%n", "36.25"},
        {36.25, true, "%s%s%s%s", "36.25"},
        {36.25, true, "%*.2f", "36.25"},
        {36.25, true, "%.*f", "36.25"},
        {36.25, true, "%lllf", "36.25"},
        {36.25, true, "7.2f m³/h", "36.25"},
        {36.25, true, "m³/h %7.2f", "36.25"},
        {36.25, true, "%.99999999999999999999f", "36.25"},
        {36.25, true, "%100000f", "36.25"},
        {36.25, true, "%.41f", "36.25"},
        {36.25, true, std::string("7.2f\0", 5), "36.25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayFormatted(c.number, c.format, c.single), c.shown)
            << c.number << (c.single ? " (single)" : "") << " in \"" << c.format << "\"";
    }
}

// The profile's values as a variable's view shows them: the tree, the session's
// menus and show lines, describe's value row.
TEST(ValueForPeopleTest, ShowsAVariableInItsFormatWithItsUnit) {
    device_service::Device device;
    device_service::ItemViews views(device, "en");
    struct Case {
        std::string variable;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"MEASVARVOLFLOW", "36.250000 m³/h"},
        {"TOTSUM1", "152874.250000 m³"},
        {"PULSEOUTPVAL", "0.010000 m³/P"},
        // 63072000 s scaled by 0.00027778, "7.2f"; the description gives no unit.
        {"SUPERVISIONOPERATIONHOURS", "17520.14"},
        {"HMIACCESSCODECOUNTER", "12"},  // "7.0f"
        {"HMILCDCONTRAST", "50 %"},      // "4.0f"
        {"UPPERRANGEVALDUMMY", "100"},   // "%G"
        {"final_assembly_number", "1052417"},
        {"CURROUTPASSIGN", "1 (VOLUME FLOW)"},
        {"SYSUNITVOLFLOW", "10 (m³/h)"},
        {"tag", "\"FT-1042\""},
    };
    for (const auto& c : cases) EXPECT_EQ(views.Variable(c.variable).value, c.shown) << c.variable;

    // A float a method computed in double precision, and one held as a float.
    device.host().SetValue("UPPERRANGEVALDUMMY", host::Variant::R8(1000.0079999999999));
    EXPECT_EQ(views.Variable("UPPERRANGEVALDUMMY").value, "1000.008");
    device.host().SetValue("UPPERRANGEVALDUMMY", host::Variant::R4(1000.008f));
    EXPECT_EQ(views.Variable("UPPERRANGEVALDUMMY").value, "1000.008");

    // A value of a named variable that is not its current one (written, read
    // back, assigned by a method); a name no variable has shows the value alone.
    EXPECT_EQ(device_service::ValueForPeople(device, "MEASVARVOLFLOW", host::Variant::R4(1.5f), "en"),
              "1.500000 m³/h");
    EXPECT_EQ(device_service::ValueForPeople(device, "no_such_variable", host::Variant::R8(0.1), "en"),
              "0.1");
}

// A new flow unit written to the simulated device: the device converts its
// flows, and the host reads again what it shows in that unit (the measured
// flow, the 20 mA value), rather than showing the old number in the new unit.
TEST(ValueForPeopleTest, FlowsFollowAWrittenUnit) {
    const std::string command = std::string("'") + VELTRA_DDHOST + "' connect sim: --write HMIACCESSCODE=" +
                                std::to_string(VELTRA_SERVICE_ACCESS_CODE) +
                                " --write SYSUNITVOLFLOW=18 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::array<char, 4096> buffer{};
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    for (const char* expected : {
             "wrote SYSUNITVOLFLOW = 18 (l/h) with command 175; read back 18 (l/h)\n",
             "MEASVARVOLFLOW - VOLUME FLOW\n  value      36250.000000 l/h\n",
             "CURROUTPASSIGNEDVAL20MA - VALUE 20mA\n  value      100000.000000 l/h\n",
             "PULSEOUTPVAL - PULSE VALUE\n  value      0.010000 m³/P\n",  // in the volume unit: kept
         }) {
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    }
}

}  // namespace
}  // namespace veltra
