// The component's two classes, created as a host creates them. The shared
// library also exports C entry points for hosts that load it at run time.
#pragma once

#include <memory>

#include "host/comps.hpp"

namespace veltra {

std::unique_ptr<host::IKernelInformation> CreateKernelInformation();
std::unique_ptr<host::IDDDataModel> CreateDDDataModel();

}  // namespace veltra

extern "C" {
// The caller owns the new object and deletes it through its interface.
veltra::host::IKernelInformation* VeltraDD_CreateKernelInformation();
veltra::host::IDDDataModel* VeltraDD_CreateDDDataModel();
}
