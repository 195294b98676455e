// The device's methods: the attributes and validity the host reads, the names
// the routers do not know, and the bodies as the host's method context sees
// them (golden traces, the abort pass).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/objects.hpp"
#include "registration/item_names.hpp"

namespace veltra {
namespace {

using Lines = std::vector<std::string>;

Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string Text(const Lines& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

class MethodsTest : public ::testing::Test {
protected:
    MethodsTest() { host.Register(*model); }

    host::Ptr<refhost::DevMethod> Method(const std::string& name) const {
        auto method = host.Find<refhost::DevMethod>(name, host::kKindMethod);
        if (!method) throw std::invalid_argument("not registered: " + name);
        return method;
    }

    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    refhost::Host host;
};

// ---- attributes ----------------------------------------------------------------------------

Lines Label(const std::string& text) { return {"#3 IDevMethod.Label = \"" + text + "\""}; }
Lines Help(const std::string& text) { return {"#3 IDevMethod.Help = \"" + text + "\""}; }

// The class set cleared, 0 to 10, then the one code set.
Lines Class(int code) {
    Lines lines = {"#3 IDevMethod.Classes -> #4"};
    for (int c = 0; c <= 10; ++c) lines.push_back("#4 IMethodClassSet.Item(" + std::to_string(c) + ") = False");
    lines.push_back("#3 IDevMethod.Classes -> #4");
    lines.push_back("#4 IMethodClassSet.Item(" + std::to_string(code) + ") = True");
    return lines;
}

TEST_F(MethodsTest, AttributesOfEveryMethod) {
    const std::string send = "SEND_TO_DEVICE11";
    const std::string read = "READ_FROM_DEVICE11";
    const std::string trimHelp =
        "Digital to Analog Trim- Allows the calibration of a selected Analog Output with an external reference at "
        "the operating endpoints of the Analog Output.|fr|Ajustage de sortie analogique- Permet l'étalonnage d'une "
        "sortie analogique sélectionnée par rapport à une référence externe aux limites de la plage de "
        "fonctionnement de la sortie analogique.|de|Digital zu Analog Abgleich- ermöglicht die Einstellung eines "
        "gewählten Analogausgangs mit einem Referenznormal an den Endpunkten des analogen Ausgangs.|kt|.b.D/A "
        ".e.torimu (dezitaru/anarogu torimu) - opere-thinngu enndopoinntonitaisuru anarogusyuturyokuto "
        "gaibusizikeitono kyaribure-syonnwo okonaimasu.";
    struct Case {
        std::string name;
        Lines trace;
    };
    const std::vector<Case> cases = {
        {"return_to_normal",
         Label("Aborting return to normal|fr|Abandon retour norm|de|Abbruch Rückk. zu normal|kt|no-marumo-doni "
               "modosimasu")},
        {"set_locking_state_offline", {}},
        {"give_update_notice",
         Help("Note to the operator that this information must be sent before further editing.") +
             Label("Edit Notice")},
        {"send_HMIACCESSCODE", Label(send) + Class(1)},
        {"rd_HMIACCESSCODE", Label(read) + Class(1)},
        {"rd_HMISTATELOCKING", Label(read) + Class(1)},
        {"rd_HMIACCESSCODECOUNTER", Label(read) + Class(1)},
        {"IsRelSymmetry", Label("IsRelSymmetry") + Class(8)},
        {"IsPulseFreqAssign", Label("IsPulseFreqAssign") + Class(8)},
        {"send_CURROUTPADJSEL", Label(send) + Class(1)},
        {"TrimmCurrOutp1", Label("TrimmCurrOutp1") + Help(trimHelp) + Class(8)},
        {"reset_config_change_flag", Label("|en|Rst conf chgd flag") + Class(8)},
        {"__ZEMO__ResetCCFMethod",
         Label("|en|Clear Configuration Changed Flag|de|Löschen des Konfigurationsmerkers") +
             Help("|en|Clear the Configuration Changed Flag of the device. It has to be cleared manually.|de|"
                  "Zurücksetzen des Konfigurationsmerkers (Configuration Changed Flag). Es muss vom Anwender "
                  "manuell zurückgesetzt werden.") +
             Class(9)},
        {"__ZEMO__pre_download", {}},
        {"__ZEMO__post_download", {}},
        {"__ZEMO__pre_upload", {}},
        {"__ZEMO__post_upload", {}},
        {"header_status_update", Label("Updates header Status") + Class(0)},
    };
    ASSERT_EQ(cases.size(), registration::kMethodNames.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(c.name, registration::kMethodNames[i]);
        host::Ptr<host::IDevMethod> obj = Method(c.name);
        const host::Ptr<host::IDevMethod> passed = obj;
        std::string name = c.name;
        // Twice: a repeated computation makes the same calls and leaves the same set.
        for (int round = 0; round < 2; ++round) {
            auto run = host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] {
                model->ComputeMethodAttrs(host.Kernel(), host.ComponentModel(), name, obj);
            });
            EXPECT_EQ(run.Text(), Text(c.trace)) << c.name;
            EXPECT_EQ(obj, passed) << c.name;
        }
    }
}

// ---- validity ------------------------------------------------------------------------------

TEST_F(MethodsTest, ValidityIsTheFlagTheHostHolds) {
    for (bool flag : {true, false}) {
        for (auto name : registration::kMethodNames) {
            auto method = Method(std::string(name));
            method->state().validity = flag;
            host::Ptr<host::IDevMethod> obj = method;
            std::string nameArgument(name);
            bool result = !flag;
            auto run = host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] {
                result = model->ComputeMethodValidity(host.Kernel(), host.ComponentModel(), nameArgument, obj);
            });
            EXPECT_EQ(run.Text(), std::string("#3 IDevMethod.Validity -> ") + (flag ? "True" : "False") + "\n")
                << name;
            EXPECT_EQ(result, flag) << name;
            EXPECT_EQ(obj, method) << name;
        }
    }
}

// ---- names that are no method's --------------------------------------------------------------

// Near the methods' names: other case, a blank, a prefix, another kind's name.
TEST_F(MethodsTest, NamesOfNoMethodMakeNoHostCall) {
    for (std::string name : {"trimmcurroutp1", "TrimmCurrOutp1 ", "TrimmCurrOutp", "__zemo__pre_download",
                             "device_status", "return_to_normal\n"}) {
        host::Ptr<host::IDevMethod> method = std::make_shared<refhost::DevMethod>();
        host::Ptr<host::IDevItem> item = std::make_shared<refhost::DevItem>(method);
        const auto passedMethod = method;
        const auto passedItem = item;
        bool inAbort = false;
        auto run = host.RunTraced({host.Kernel(), host.ComponentModel(), method}, [&] {
            model->ComputeMethodAttrs(host.Kernel(), host.ComponentModel(), name, method);
            model->ExecuteMethodBody(host.Kernel(), host.ComponentModel(), name, item, inAbort);
        });
        EXPECT_EQ(run.Text(), "") << name;
        // Validity reads only the host's flag.
        auto validity = host.RunTraced({host.Kernel(), host.ComponentModel(), method}, [&] {
            EXPECT_TRUE(model->ComputeMethodValidity(host.Kernel(), host.ComponentModel(), name, method));
        });
        EXPECT_EQ(validity.Text(), "#3 IDevMethod.Validity -> True\n") << name;
        EXPECT_EQ(method, passedMethod) << name;
        EXPECT_EQ(item, passedItem) << name;
        EXPECT_FALSE(inAbort) << name;
    }
}

}  // namespace
}  // namespace veltra
