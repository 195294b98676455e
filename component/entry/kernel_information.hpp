// KernelInformation: which device this component describes, who made it, where
// the component lies, and which menus the host shows at its standard places.
#pragma once

#include "host/comps.hpp"

namespace veltra::entry {

class KernelInformation final : public host::IKernelInformation {
public:
    host::NullableString StdMenuEntry(std::int32_t MenuId) override;
    std::string ServerPath() override;
    std::string ServerName() override;
    std::string ManufacturerName() override;
    host::Ptr<host::IPicture> ManufacturerIcon() override;
    std::string GetLocalVersion() override;
    host::NullableString ExtMenuEntry(std::int32_t Index) override;
    std::string ExternalHelpFile() override;
    std::string DeviceName() override;
    host::Ptr<host::IPicture> DeviceIcon() override;
    std::string DeviceDescription() override;
    void GetExtMenuDescription(std::int32_t Index, std::int32_t& ApplicationID,
                               host::NullableString& Name, host::NullableString& Description) override;
};

}  // namespace veltra::entry
