// DDDataModel's routing: a name that no procedure bears reaches nothing, leaves
// Obj as it was and makes no host call; validity answers the flag Obj carries;
// the pass-through operations and GetCompilerAttrs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "refhost/objects.hpp"

namespace veltra {
namespace {

using host::Ptr;

class DataModelTest : public ::testing::Test {
protected:
    // Runs one operation on Obj, traced, and checks it returned Obj itself,
    // left it in place and made no host call at all.
    template <class Item, class Operation>
    void ExpectUntouched(Ptr<Item> obj, const std::string& name, Operation operation) {
        // Kept as a const copy because the operation receives obj by reference and could reseat
        // it; the checks compare against the pointer Obj held before the call.
        const Ptr<Item> passed = obj;
        // The operations take the name by non-const reference, so they get a copy and the last
        // checks can catch any change made to it.
        std::string nameArgument = name;
        // Starts as Nothing, so for a non-null obj the equality check below also shows that the
        // operation really returned a pointer.
        Ptr<Item> result;
        // RunTraced records calls made on the kernel, component model and obj while the lambda
        // runs; the third of them is reported as #3 in the trace text, as the validity test shows.
        auto run = host_.RunTraced({host_.Kernel(), host_.ComponentModel(), obj}, [&] {
            // The operation gets obj itself, by reference, not the passed copy.
            result = operation(*model_, host_.Kernel(), host_.ComponentModel(), nameArgument, obj);
        });
        // Empty trace text means not one call reached any of the three traced objects; the name
        // goes into the message because several names in the list print as blank or unreadable.
        EXPECT_EQ(run.Text(), "") << "for the name \"" << name << "\"";
        // Result and obj are both compared with the original pointer: the operation must hand back
        // the same object and leave its in/out argument unassigned.
        EXPECT_EQ(result, passed);
        EXPECT_EQ(obj, passed);
        EXPECT_EQ(nameArgument, name);
        EXPECT_TRUE(run.errors.empty());
    }

    // Declared before model_, so the host is constructed first and destroyed last.
    refhost::Host host_;
    // Each test gets its own model from the factory, because gtest builds a new fixture per test.
    std::unique_ptr<host::IDDDataModel> model_ = CreateDDDataModel();
};

using Model = host::IDDDataModel;
using KernelPtr = Model::KernelPtr;
using ModelPtr = Model::ModelPtr;

// Names no item bears, and names of other kinds or in other case.
const std::vector<std::string> kNamesWithoutMatch = {"", "Tag", "tag ", "TAG", " tag",
                                                     "root_menu\n", "\xC3\xA4", std::string("tag\0x", 5)};

TEST_F(DataModelTest, AttributeOperationsLeaveObjUntouchedForNamesWithoutMatch) {
    // Each name goes through all eight attribute operations; the five-character string keeps its
    // embedded zero byte, so a comparison that stopped at that byte would see "tag".
    for (const auto& name : kNamesWithoutMatch) {
        // A fresh object for every call, so a change made by one operation cannot be hidden by
        // another.
        ExpectUntouched(Ptr<host::IDevVariable>(std::make_shared<refhost::DevVariable>()), name,
                        [](Model& m, KernelPtr k, ModelPtr c, std::string& n, Ptr<host::IDevVariable>& o) {
                            return m.ComputeVarAttrs(k, c, n, o);
                        });
        ExpectUntouched(Ptr<host::IDevVariable>(std::make_shared<refhost::DevVariable>()), name,
                        [](Model& m, KernelPtr k, ModelPtr c, std::string& n, Ptr<host::IDevVariable>& o) {
                            return m.ComputeVarType(k, c, n, o);
                        });
        ExpectUntouched(Ptr<host::IDevCommand>(std::make_shared<refhost::DevCommand>()), name,
                        [](Model& m, KernelPtr k, ModelPtr c, std::string& n, Ptr<host::IDevCommand>& o) {
                            return m.ComputeCmdAttrs(k, c, n, o);
                        });
        ExpectUntouched(Ptr<host::IDevMenu>(std::make_shared<refhost::DevMenu>()), name,
                        [](Model& m, KernelPtr k, ModelPtr c, std::string& n, Ptr<host::IDevMenu>& o) {
                            return m.ComputeMenuAttrs(k, c, n, o);
                        });
        ExpectUntouched(Ptr<host::IDevMethod>(std::make_shared<refhost::DevMethod>()), name,
                        [](Model& m, KernelPtr k, ModelPtr c, std::string& n, Ptr<host::IDevMethod>& o) {
                            return m.ComputeMethodAttrs(k, c, n, o);
                        });
        ExpectUntouched(Ptr<host::IDevArray>(std::make_shared<refhost::DevArray>()), name,
                        [](Model& m, KernelPtr k, ModelPtr c, std::string& n, Ptr<host::IDevArray>& o) {
                            return m.ComputeArrayAttrs(k, c, n, o);
                        });
        ExpectUntouched(Ptr<host::IDevCollection>(std::make_shared<refhost::DevCollection>()), name,
                        [](Model& m, KernelPtr k, ModelPtr c, std::string& n, Ptr<host::IDevCollection>& o) {
                            return m.ComputeCollectionAttrs(k, c, n, o);
                        });
        ExpectUntouched(Ptr<host::IRefreshRelation>(std::make_shared<refhost::RefreshRelation>()), name,
                        [](Model& m, KernelPtr k, ModelPtr c, std::string& n, Ptr<host::IRefreshRelation>& o) {
                            return m.ComputeRefreshSpecifier(k, c, n, o);
                        });
    }
}

// The device has no edit displays, unit or write-as-one relations: whatever the
// name, the object comes back as it was, Nothing included.
TEST_F(DataModelTest, PassThroughOperationsReturnObjForEveryName) {
    // Includes names that do match elsewhere ("tag", "root_menu") and the empty name, to show
    // these operations return Obj whatever the name.
    for (const std::string name : {"tag", "root_menu", "SYSUNITVOLFLOW_Refresh", ""}) {
        ExpectUntouched(Ptr<host::IDevEditDisplay>(std::make_shared<refhost::DevEditDisplay>()), name,
                        [](Model& m, KernelPtr k, ModelPtr c, std::string& n, Ptr<host::IDevEditDisplay>& o) {
                            return m.ComputeEditDisplayAttrs(k, c, n, o);
                        });
        ExpectUntouched(Ptr<host::IUnitRelation>(std::make_shared<refhost::UnitRelation>()), name,
                        [](Model& m, KernelPtr k, ModelPtr c, std::string& n, Ptr<host::IUnitRelation>& o) {
                            return m.ComputeUnitSpecifier(k, c, n, o);
                        });
        // Obj is Nothing here: the operation must return Nothing unchanged, and the null result
        // then equals the null passed in.
        ExpectUntouched(Ptr<host::IWriteAsOneRelation>(nullptr), name,
                        [](Model& m, KernelPtr k, ModelPtr c, std::string& n, Ptr<host::IWriteAsOneRelation>& o) {
                            return m.ComputeWriteAsOneSpecifier(k, c, n, o);
                        });
    }
}

// Without a match the operation reads the flag the host set and changes nothing.
TEST_F(DataModelTest, ValidityOfANameWithoutMatchIsTheFlagObjCarries) {
    // Both flag values are tested, so a model that returned a constant would fail one of the
    // passes.
    for (bool flag : {true, false}) {
        auto variable = std::make_shared<refhost::DevVariable>();
        auto method = std::make_shared<refhost::DevMethod>();
        // The variable's flag is set through its Validity setter and the method's through its
        // state field, two routes to the flag the host stores.
        variable->Validity(flag);  // the host's own setting, made before the call
        method->state().validity = flag;
        Ptr<host::IDevVariable> variableObj = variable;
        Ptr<host::IDevMethod> methodObj = method;
        std::string name = "Tag";
        // The results start opposite to flag, so a call that never assigned them would fail the
        // checks.
        bool variableResult = !flag;
        bool methodResult = !flag;
        auto variableRun = host_.RunTraced({host_.Kernel(), host_.ComponentModel(), variableObj}, [&] {
            variableResult = model_->ComputeVarValidity(host_.Kernel(), host_.ComponentModel(), name, variableObj);
        });
        auto methodRun = host_.RunTraced({host_.Kernel(), host_.ComponentModel(), methodObj}, [&] {
            methodResult = model_->ComputeMethodValidity(host_.Kernel(), host_.ComponentModel(), name, methodObj);
        });
        // Exactly one call is expected, a read of Validity on obj, the third traced object; for
        // example, flag false gives "#3 IDevVariable.Validity -> False" and a newline.
        const std::string read = std::string("#3 IDevVariable.Validity -> ") + (flag ? "True" : "False") + "\n";
        EXPECT_EQ(variableRun.Text(), read);
        EXPECT_EQ(methodRun.Text(), std::string("#3 IDevMethod.Validity -> ") + (flag ? "True" : "False") + "\n");
        EXPECT_EQ(variableResult, flag);
        EXPECT_EQ(methodResult, flag);
        EXPECT_EQ(variableObj, variable);
        EXPECT_EQ(methodObj, method);
    }
}

// Kernel and ComponentModel are used only by a procedure that needs them: a
// name without a match is no error even when the host passes Nothing.
TEST_F(DataModelTest, NothingForKernelAndModelIsNoErrorWithoutAMatch) {
    // Not traced: with null kernel and model the test only checks that the calls return, with the
    // in/out arguments as given.
    Ptr<host::IDevVariable> obj = std::make_shared<refhost::DevVariable>();
    std::string name = "nothing here";
    EXPECT_EQ(model_->ComputeVarAttrs(nullptr, nullptr, name, obj), obj);
    Ptr<host::IDevItem> item;
    // Item left Nothing and inAbort set to true; both in/out arguments must come back exactly as
    // passed.
    bool inAbort = true;
    model_->ExecuteMethodBody(nullptr, nullptr, name, item, inAbort);
    EXPECT_EQ(item, nullptr);
    EXPECT_TRUE(inAbort);
}

TEST_F(DataModelTest, ExecuteMethodBodyWithoutMatchCallsNothing) {
    // Both abort states are tried, since the flag is in/out and must stay as passed whichever it
    // was.
    for (bool abort : {false, true}) {
        // A DevItem wrapping a DevMethod, so a matching name would have an object to act on; this
        // name must produce an empty trace.
        Ptr<host::IDevItem> obj = std::make_shared<refhost::DevItem>(std::make_shared<refhost::DevMethod>());
        const Ptr<host::IDevItem> passed = obj;
        bool inAbort = abort;
        std::string name = "Return_To_Normal";
        auto run = host_.RunTraced({host_.Kernel(), host_.ComponentModel(), obj}, [&] {
            model_->ExecuteMethodBody(host_.Kernel(), host_.ComponentModel(), name, obj, inAbort);
        });
        EXPECT_EQ(run.Text(), "");
        EXPECT_EQ(obj, passed);
        EXPECT_EQ(inAbort, abort);
    }
}

// Two calls must return two distinct non-null collections, both empty.
TEST_F(DataModelTest, GetCompilerAttrsGivesANewEmptyCollectionEachCall) {
    auto first = model_->GetCompilerAttrs();
    auto second = model_->GetCompilerAttrs();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->Count(), 0);
    EXPECT_EQ(second->Count(), 0);
    // After an entry is added to the first collection, the second and a third fresh one must still
    // count zero, so no storage is shared between calls.
    first->Add(host::Variant::I2(1), "k");
    EXPECT_EQ(second->Count(), 0);
    EXPECT_EQ(model_->GetCompilerAttrs()->Count(), 0);
}

// The device has no edit displays: InitEditDisplays touches none of its arguments.
TEST_F(DataModelTest, InitEditDisplaysMakesNoCall) {
    // The three arguments are traced, and the empty text shows that none of them was called.
    auto run = host_.RunTraced({host_.ComponentModel(), host_.CommandList(), host_.RelationList()}, [&] {
        model_->InitEditDisplays(host_.ComponentModel(), host_.CommandList(), host_.RelationList());
    });
    EXPECT_EQ(run.Text(), "");
    // The host's item store also stays empty, so no item was created through any other route.
    EXPECT_TRUE(host_.items().items().empty());
}

// Any number of instances behave alike; they share nothing.
TEST_F(DataModelTest, InstancesAreIndependentAndAlike) {
    // A second model from the same factory; a and b point to one object, so both calls get
    // identical input, and with the unmatched name "x" each must return that same object.
    auto other = CreateDDDataModel();
    Ptr<host::IDevVariable> a = std::make_shared<refhost::DevVariable>();
    Ptr<host::IDevVariable> b = a;
    std::string name = "x";
    EXPECT_EQ(model_->ComputeVarAttrs(host_.Kernel(), host_.ComponentModel(), name, a),
              other->ComputeVarAttrs(host_.Kernel(), host_.ComponentModel(), name, b));
}

}  // namespace
}  // namespace veltra
