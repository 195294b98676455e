/*
 * Creates the two host objects, as owned pointers for C++ callers and through the exported C
 * functions, which release ownership to their caller.
 */
#include "entry/entry.hpp"

#include "entry/data_model.hpp"
#include "entry/kernel_information.hpp"

namespace veltra {

std::unique_ptr<host::IKernelInformation> CreateKernelInformation() {
    return std::make_unique<entry::KernelInformation>();
}

std::unique_ptr<host::IDDDataModel> CreateDDDataModel() { return std::make_unique<entry::DDDataModel>(); }

}  // namespace veltra

extern "C" {

__attribute__((visibility("default"))) veltra::host::IKernelInformation* VeltraDD_CreateKernelInformation() {
    // After release the unique_ptr no longer deletes the object.
    return veltra::CreateKernelInformation().release();
}

__attribute__((visibility("default"))) veltra::host::IDDDataModel* VeltraDD_CreateDDDataModel() {
    return veltra::CreateDDDataModel().release();
}
}
