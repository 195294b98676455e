// The host-call trace format, pinned by hand-written expectations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/entry.hpp"
#include "refhost/host.hpp"

namespace veltra {
namespace {

using refhost::DevVariable;
using refhost::Host;
using Lines = std::vector<std::string>;

// obj is registered before assign; tests pass obj to RunTraced explicitly when they need it
// numbered.
class TraceTest : public ::testing::Test {
protected:
    Host host;
    host::Ptr<DevVariable> obj = host.AddItem<DevVariable>("CURROUTPSPAN", host::kKindVariable);
    host::Ptr<DevVariable> assign = host.AddItem<DevVariable>("CURROUTPASSIGN", host::kKindVariable);
};

TEST_F(TraceTest, EveryLineShapeAndValueForm) {
    // assign will read I2(15) in place of its profile value.
    host.SetValue("CURROUTPASSIGN", host::Variant::I2(15));
    // Arms one failure that fires on the next traced Unit call.
    host.Trace().FailNext("IDevVariable.Unit", host::Error(host::hresult::kInvalidArg, "TraceTest", "Unit \"m3/h\" refused"));
    const auto kernel = host.Kernel();
    // An object the component has not seen before it meets it inside a value.
    const host::Ptr<host::IObject> unseen = std::make_shared<refhost::ItemReference>();

    // Objects handed to RunTraced get #1, #2, #3 in list order; objects made or first met during
    // the run number on from #4.
    auto run = host.RunTraced({kernel, host.ComponentModel(), obj}, [&] {
        auto reference = host::New<host::IItemReference>();
        reference->Init("CURROUTPASSIGN", host::kKindVariable);
        // The kernel returns IObject, so the result is cast to reach Value().
        auto found = std::dynamic_pointer_cast<host::IDevVariable>(kernel->GetVariable(reference));
        found->Value();
        // The reference names a variable, so the array look-up traces "-> Nothing".
        kernel->GetArray(reference);
        // In the trace, quotes and CR/LF are escaped while the backslash is written as-is: the
        // expected line shows C:\dir.
        obj->Label("say \"hi\"\r\nC:\\dir");
        // A returned object is numbered on first sight, so Classes gives #6.
        obj->Classes()->Item(2, true);
        obj->Handling(0, false);
        auto type = host::New<host::IVariableType>();
        obj->Type(type);
        type->Size(1);
        // Read before any set, the entry is Nothing; after the set, the same call returns #8.
        type->EnumValue(3);
        auto entry = host::New<host::IEnumValue>();
        type->EnumValue(3, entry);
        type->EnumValue(3);
        obj->PreEditActions(nullptr);
        auto actions = host::New<host::IItemRefList>();
        actions->Add(reference, 1, 0);
        actions->Count();
        auto values = host::New<host::IValueList>();
        // One value of each form, each traced with its tag. R8(1e21) prints as 1e+21, and the
        // never-seen object gets the next number, #11, when it appears inside OBJ().
        for (const auto& value : {host::Variant::Empty(), host::Variant::Null(), host::Variant::I2(-15),
                                  host::Variant::I4(16777215), host::Variant::UI1(200), host::Variant::R4(0.1f),
                                  host::Variant::R8(1e21), host::Variant::R8(0.00027778), host::Variant::Bool(true),
                                  host::Variant::Str("a\"b\\c"), host::Variant::Obj(obj), host::Variant::Obj(nullptr),
                                  host::Variant::Obj(unseen)}) {
            values->Add(value);
        }
        obj->Unit("m3/h");
        // The Unit failure ends the run, so this call is never traced or made.
        obj->Help("never reached");
    });

    const Lines expected = {
        R"(new IItemReference #4)",
        R"(#4 IItemReference.Init("CURROUTPASSIGN", 0))",
        R"(#1 IKernel.GetVariable(#4) -> #5)",
        R"(#5 IDevVariable.Value -> I2(15))",
        R"(#1 IKernel.GetArray(#4) -> Nothing)",
        R"(#3 IDevVariable.Label = "say \"hi\"\r\nC:\dir")",
        R"(#3 IDevVariable.Classes -> #6)",
        R"(#6 IVariableClassSet.Item(2) = True)",
        R"(#3 IDevVariable.Handling(0) = False)",
        R"(new IVariableType #7)",
        R"(#3 IDevVariable.Type = #7)",
        R"(#7 IVariableType.Size = 1)",
        R"(#7 IVariableType.EnumValue(3) -> Nothing)",
        R"(new IEnumValue #8)",
        R"(#7 IVariableType.EnumValue(3) = #8)",
        R"(#7 IVariableType.EnumValue(3) -> #8)",
        R"(#3 IDevVariable.PreEditActions = Nothing)",
        R"(new IItemRefList #9)",
        R"(#9 IItemRefList.Add(#4, 1, 0))",
        R"(#9 IItemRefList.Count -> 1)",
        R"(new IValueList #10)",
        R"(#10 IValueList.Add(EMPTY))",
        R"(#10 IValueList.Add(NULL))",
        R"(#10 IValueList.Add(I2(-15)))",
        R"(#10 IValueList.Add(I4(16777215)))",
        R"(#10 IValueList.Add(UI1(200)))",
        R"(#10 IValueList.Add(R4(0.1)))",
        R"(#10 IValueList.Add(R8(1e+21)))",
        R"(#10 IValueList.Add(R8(0.00027778)))",
        R"(#10 IValueList.Add(BOOL(True)))",
        R"(#10 IValueList.Add(STR("a\"b\c")))",
        R"(#10 IValueList.Add(OBJ(#3)))",
        R"(#10 IValueList.Add(OBJ(Nothing)))",
        R"(#10 IValueList.Add(OBJ(#11)))",
        R"(#3 IDevVariable.Unit = "m3/h")",
        R"(! Error(-2147024809, "TraceTest", "Unit \"m3/h\" refused"))",
    };
    // The error line prints number, source and message; run.error keeps the same error.
    EXPECT_EQ(run.lines, expected);
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->source(), "TraceTest");
    // The failed set did not take; nothing after it ran.
    EXPECT_FALSE(obj->state().unit);
    EXPECT_FALSE(obj->state().help);
}

TEST_F(TraceTest, FailuresEndTheCallWithoutAResultAndFireOnce) {
    host.Trace().FailNext("IDevVariable.Classes", host::Error(-1, "src", "gone"));
    // Added after the failure is armed; the item is reached through the method's generic Item.
    auto method = host::Ptr<host::IDevItem>(host.AddItem<refhost::DevMethod>("TrimmCurrOutp1", host::kKindMethod)->Item());

    auto failedGet = host.RunTraced({host.Kernel(), host.ComponentModel(), obj}, [&] { obj->Classes(); });
    // A failed call's line has no "-> result" part; the error line follows it.
    EXPECT_EQ(failedGet.lines, (Lines{"#3 IDevVariable.Classes", R"(! Error(-1, "src", "gone"))"}));

    auto secondGet = host.RunTraced({obj}, [&] { obj->Classes(); });
    // The armed failure is spent. Numbering restarts per run, so obj is #1 here.
    EXPECT_EQ(secondGet.lines, Lines{"#1 IDevVariable.Classes -> #2"});
    EXPECT_FALSE(secondGet.error);

    // The host's own refusal (no method is running) is traced the same way.
    auto context = host.RunTraced({host.Kernel(), host.ComponentModel(), method},
                                  [&] { host.ComponentModel()->GetMethodContext(method, "TrimmCurrOutp1"); });
    ASSERT_EQ(context.lines.size(), 2u);
    EXPECT_EQ(context.lines[0], R"(#2 IComponentModel.GetMethodContext(#3, "TrimmCurrOutp1"))");
    // rfind at 0 tests that the line starts with this prefix; the message text itself is not
    // pinned.
    EXPECT_EQ(context.lines[1].rfind(R"(! Error(-2146828283, "IComponentModel.GetMethodContext", )", 0), 0u)
        << context.lines[1];
}

TEST_F(TraceTest, UntracedWorkIsNeitherRecordedNorNumberedNorFailed) {
    host.Trace().FailNext("IItemReference.Init", host::Error(-1, "src", "not while paused"));
    auto run = host.RunTraced({host.Kernel()}, [&] {
        // Untraced work records no line, takes no number, and does not consume the armed failure,
        // which then fires on the shown Init, numbered #2.
        host.Untraced([] { host::New<host::IItemReference>()->Init("hidden", 0); });
        host::New<host::IItemReference>()->Init("shown", 0);
    });
    EXPECT_EQ(run.lines, (Lines{"new IItemReference #2", R"(#2 IItemReference.Init("shown", 0))",
                                R"(! Error(-1, "src", "not while paused"))"}));
}

TEST_F(TraceTest, OutsideATracedRunObjectsAreMadeAndNothingIsRecorded) {
    auto reference = host::New<host::IItemReference>();
    reference->Init("CURROUTPASSIGN", 0);
    EXPECT_EQ(reference->Name(), "CURROUTPASSIGN");
    // Outside a run, values still come from the registering host's profile.
    EXPECT_EQ(assign->Value(), host::Variant::I2(1));  // the device profile, read from its own host
    EXPECT_TRUE(host.Trace().Lines().empty());
    // A variable no host registered has no host to read from.
    auto loose = host::New<host::IDevVariable>();
    loose->Reference(reference);
    // Bound to a name but registered with no host, it reads Empty.
    EXPECT_TRUE(loose->Value().is(host::VarType::Empty));
}

// A variable reads the host whose item collection registered it, whichever
// host runs the operation that reads it.
TEST(HostOfAVariableTest, EachVariableReadsTheHostThatRegisteredIt) {
    Host first;
    Host second;
    first.SetValue("CURROUTPASSIGN", host::Variant::I2(3));
    second.SetValue("CURROUTPASSIGN", host::Variant::I2(4));
    auto inFirst = first.AddItem<DevVariable>("CURROUTPASSIGN", host::kKindVariable);
    auto inSecond = second.AddItem<DevVariable>("CURROUTPASSIGN", host::kKindVariable);

    // Run on the second host, yet each variable reads its own host's value, 3 and 4. Both lines
    // land in the second host's trace; the first's stays empty.
    auto run = second.RunTraced({inFirst, inSecond}, [&] {
        inFirst->Value();
        inSecond->Value();
    });
    EXPECT_EQ(run.lines, (Lines{"#1 IDevVariable.Value -> I2(3)", "#2 IDevVariable.Value -> I2(4)"}));
    EXPECT_TRUE(first.Trace().Lines().empty());
}

// One the component registered through the component model reads it too; once
// its host is gone it reads EMPTY.
TEST(HostOfAVariableTest, AVariableThatOutlivesItsHostReadsEmpty) {
    host::Ptr<host::IDevVariable> kept;
    {
        Host gone;
        gone.SetValue("CURROUTPASSIGN", host::Variant::I2(7));
        // Registers through the component model's item collection inside an untraced run.
        auto run = gone.RunUntraced([&] {
            auto variable = host::New<host::IDevVariable>();
            auto reference = host::New<host::IItemReference>();
            reference->Init("CURROUTPASSIGN", host::kKindVariable);
            variable->Reference(reference);
            gone.ComponentModel()->Items()->Add(variable->Item());
            kept = variable;
        });
        ASSERT_FALSE(run.error);
        EXPECT_EQ(kept->Value(), host::Variant::I2(7));
    }
    // Once its host is destroyed, the kept variable reads Empty.
    EXPECT_TRUE(kept->Value().is(host::VarType::Empty));
}

TEST_F(TraceTest, ErrorLineFormat) {
    // The number prints as signed 32-bit decimal: 0x800A005B is 2148139099, less 2^32 gives
    // -2146828197.
    EXPECT_EQ(refhost::ErrorLine(host::Error(static_cast<std::int32_t>(0x800A005Bu), "ZEMOKLV_HE13A0401",
                                             "Object variable or With block variable not set")),
              R"(! Error(-2146828197, "ZEMOKLV_HE13A0401", "Object variable or With block variable not set"))");
    // A backslash stays single, and CR/LF are escaped.
    EXPECT_EQ(refhost::ErrorLine(host::Error(7, "a\\b", "line\r\nbreak")), R"(! Error(7, "a\b", "line\r\nbreak"))");
}

// The component's own calls reach this host through the linked creation service.
TEST_F(TraceTest, RunsTheComponentEndToEnd) {
    auto dataModel = CreateDDDataModel();
    // Links the component's object creation to this host, so its calls are traced here.
    host.Register(*dataModel);
    // The flag the component should read back, since the name has no validity procedure.
    obj->state().validity = false;
    std::string name = "no such variable";
    host::Ptr<host::IDevVariable> item = obj;
    bool valid = true;

    auto run = host.RunTraced({host.Kernel(), host.ComponentModel(), item}, [&] {
        valid = dataModel->ComputeVarValidity(host.Kernel(), host.ComponentModel(), name, item);
        dataModel->GetCompilerAttrs();
    });
    // A name without a procedure: the flag the host set, read back.
    EXPECT_EQ(run.lines, (Lines{"#3 IDevVariable.Validity -> False", "new ICollection #4"}));
    EXPECT_FALSE(valid);
}

}  // namespace
}  // namespace veltra
