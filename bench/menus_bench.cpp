// What a menu computation costs against the reference host with tracing off:
// every menu once, the root menu with its two resolved entries, the longest
// list, and the group selection with its five guards.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "entry/entry.hpp"
#include "refhost/host.hpp"
#include "registration/item_names.hpp"

namespace {

using namespace veltra;

struct MenuFixture {
    std::unique_ptr<host::IDDDataModel> model = CreateDDDataModel();
    refhost::Host host;
    MenuFixture() { host.Register(*model); }

    host::Ptr<host::IDevMenu> Menu(std::string_view name) const {
        return host.Find<host::IDevMenu>(name, host::kKindMenu);
    }
};

void AllMenus(benchmark::State& state) {
    MenuFixture f;
    std::vector<std::pair<std::string, host::Ptr<host::IDevMenu>>> menus;
    for (auto name : registration::kMenuNames) menus.emplace_back(std::string(name), f.Menu(name));
    for (auto _ : state) {
        for (auto& [name, obj] : menus)
            f.model->ComputeMenuAttrs(f.host.Kernel(), f.host.ComponentModel(), name, obj);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(menus.size()));
}
BENCHMARK(AllMenus);

void OneMenu(benchmark::State& state, const char* menu) {
    MenuFixture f;
    std::string name = menu;
    auto obj = f.Menu(name);
    for (auto _ : state) f.model->ComputeMenuAttrs(f.host.Kernel(), f.host.ComponentModel(), name, obj);
}
BENCHMARK_CAPTURE(OneMenu, root_menu, "root_menu");
BENCHMARK_CAPTURE(OneMenu, UploadMenuDTM, "UploadMenuDTM");
BENCHMARK_CAPTURE(OneMenu, GroupSelection_Menu, "GroupSelection_Menu");

}  // namespace
