// Every row of host/classes.def, swept: the reference host implements the row's
// class, the class offers the interfaces the row names, a created class comes
// from the creation service under its ClassId, and every class is traced under
// the name of the row's first interface.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/objects.hpp"
#include "host/comps.hpp"
#include "refhost/host.hpp"
#include "refhost/method_run.hpp"
#include "refhost/model.hpp"
#include "refhost/objects.hpp"

namespace veltra {
namespace {

using namespace host;  // the rows name interfaces unqualified

// A row whose class offers several interfaces names each after its own place.
struct IA : virtual IObject {};
struct IB : virtual IObject {};
static_assert(refhost::trace_names::NameIn<IA, IA, IB>("IA, IB") == "IA");
static_assert(refhost::trace_names::NameIn<IB, IA, IB>("IA , IB") == "IB");
static_assert(refhost::trace_names::NameIn<IObject, IA, IB>("IA, IB").empty());

template <class Class, class... Interfaces>
constexpr bool kOffers = (std::is_base_of_v<Interfaces, Class> && ...);

#define HOST_CLASS(Class, ...) \
    static_assert(kOffers<refhost::Class, __VA_ARGS__>, "refhost::" #Class " offers the interfaces of its row");
#include "host/classes.def"

// What a row says, for the sweep.
struct RowCheck {
    std::string_view name;
    void (*check)(refhost::Host& host, std::string_view interfaceName);
    std::string_view interfaceName;  // the first interface, as written in the row
};

// A created class: host::New of its first interface and CreateObject of its
// ClassId both make a refhost::Class that offers every interface of the row.
template <ClassId id, class Class, class Interface, class... More>
void CheckCreated(refhost::Host& host, std::string_view interfaceName) {
    EXPECT_EQ(kClassIdOf<Interface>, id);
    EXPECT_EQ(Class::kName, interfaceName);

    Ptr<Interface> made;
    auto run = host.RunTraced({}, [&] { made = New<Interface>(); });
    EXPECT_EQ(run.lines, std::vector<std::string>{"new " + std::string(interfaceName) + " #1"});
    EXPECT_NE(std::dynamic_pointer_cast<Class>(made), nullptr);
    const bool offersEveryOther = ((std::dynamic_pointer_cast<More>(made) != nullptr) && ...);
    EXPECT_TRUE(offersEveryOther);

    EXPECT_NE(std::dynamic_pointer_cast<Class>(CreateObject(id)), nullptr);

    // It tells its own class, as its first interface, and no other.
    EXPECT_EQ(made->View(id), static_cast<Interface*>(made.get()));
    for (std::size_t other = 0; other < kClassCount; ++other) {
        if (other != static_cast<std::size_t>(id)) {
            EXPECT_EQ(made->View(static_cast<ClassId>(other)), nullptr);
        }
    }
}

// A class the host provides: its calls are traced under the row's first interface.
template <class Class, class Interface, class... More>
void CheckProvided(refhost::Host&, std::string_view interfaceName) {
    EXPECT_EQ(Class::kName, interfaceName);
}

constexpr RowCheck kRows[] = {
#define CREATED_CLASS(Class, Interface, ...) \
    {#Class, &CheckCreated<ClassId::Class, refhost::Class, Interface __VA_OPT__(, ) __VA_ARGS__>, #Interface},
#define PROVIDED_CLASS(Class, Interface, ...) \
    {#Class, &CheckProvided<refhost::Class, Interface __VA_OPT__(, ) __VA_ARGS__>, #Interface},
#include "host/classes.def"
};

TEST(HostClassesTest, EveryRowIsImplementedOfferedAndTracedByItsName) {
    refhost::Host host;
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        row.check(host, row.interfaceName);
    }
}

TEST(HostClassesTest, ClassIdsCountTheCreatedRowsAndNoMore) {
    std::size_t created = 0;
#define CREATED_CLASS(Class, ...) EXPECT_EQ(static_cast<std::size_t>(ClassId::Class), created++);
#include "host/classes.def"
    EXPECT_EQ(created, kClassCount);

    try {
        CreateObject(static_cast<ClassId>(kClassCount));
        ADD_FAILURE() << "a class past the last row was created";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), refhost::hresult::kClassNotRegistered);
    }
}

// Item references that do or do not tell their class, and an object of another kind.
class Reference : public IItemReference {
public:
    void Init(std::string_view, std::int32_t) override {}
    std::string Name() override { return "tag"; }
    std::int32_t Kind() override { return kKindVariable; }
};
class TellingReference final : public Reference {
public:
    void* View(ClassId id) noexcept override {
        asked.push_back(id);
        return ViewOf<IItemReference>(*this, id);
    }
    std::vector<ClassId> asked;
};
class SilentReference final : public Reference {};
class ErrorList final : public IErrorList {
public:
    void Add(std::string_view) override {}
};

TEST(HostClassesTest, AnObjectHandedOverUntypedIsViewedByItsClassOrElseCast) {
    const auto telling = std::make_shared<TellingReference>();
    const Ptr<IObject> tellingObject = telling;
    EXPECT_EQ(&Viewed<IItemReference>(tellingObject), static_cast<IItemReference*>(telling.get()));
    EXPECT_EQ(telling->asked, std::vector<ClassId>{ClassId::ItemReference});
    const auto shared = As<IItemReference>(tellingObject);
    EXPECT_EQ(shared.get(), static_cast<IItemReference*>(telling.get()));
    EXPECT_EQ(shared.use_count(), tellingObject.use_count());  // one owner count for both views

    const Ptr<IObject> silent = std::make_shared<SilentReference>();
    EXPECT_EQ(Viewed<IItemReference>(silent).Name(), "tag");

    const auto refused = [](const Ptr<IObject>& object) {
        try {
            Viewed<IItemReference>(object);
        } catch (const Error& error) {
            return error.number();
        }
        return 0;
    };
    EXPECT_EQ(refused(std::make_shared<ErrorList>()), hresult::kTypeMismatch);
    EXPECT_EQ(refused(nullptr), hresult::kObjectNotSet);
}

}  // namespace
}  // namespace veltra
