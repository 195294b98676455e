// Loads the component at run time, as a host application does: its identity,
// then every item registered with the reference host, then one variable's
// validity computed.
// The program provides the creation service (here: linked with the reference
// host, veltra_refhost), which the component's library resolves from it.
#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <string>

#include "host/comps.hpp"
#include "refhost/host.hpp"

using namespace veltra;

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "libveltra_dd.so";
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "load_component: %s\n", dlerror());
        return 1;
    }
    using CreateInformation = host::IKernelInformation* (*)();
    using CreateDataModel = host::IDDDataModel* (*)();
    const auto createInformation =
        reinterpret_cast<CreateInformation>(dlsym(library, "VeltraDD_CreateKernelInformation"));
    const auto createDataModel =
        reinterpret_cast<CreateDataModel>(dlsym(library, "VeltraDD_CreateDDDataModel"));
    if (!createInformation || !createDataModel) {
        std::fprintf(stderr, "load_component: %s is not the component\n", path);
        return 1;
    }
    {
        // The caller owns each object and deletes it through its interface,
        // before the library that holds their code is closed.
        const std::unique_ptr<host::IKernelInformation> information(createInformation());
        std::printf("\"%s\" by \"%s\", version \"%s\"\n", information->DeviceName().c_str(),
                    information->ManufacturerName().c_str(), information->GetLocalVersion().c_str());

        const std::unique_ptr<host::IDDDataModel> model(createDataModel());
        refhost::Host host;     // its variables hold the built-in device profile
        host.Register(*model);  // the eight Init procedures, in the host's order
        std::printf("%zu items registered\n", host.items().items().size());

        // One item computed: the host passes the object it holds and its name;
        // the component reads the values it needs through the host's objects.
        std::string name = "tag";
        auto variable = host.Find<host::IDevVariable>(name, host::kKindVariable);
        const bool valid = model->ComputeVarValidity(host.Kernel(), host.ComponentModel(), name, variable);
        std::printf("%s is %s\n", name.c_str(), valid ? "valid" : "not valid");
    }
    dlclose(library);
    return 0;
}
