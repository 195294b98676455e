// The one engine of commands: fills a host command object from its row.
#pragma once

#include "commands/model.hpp"
#include "common/host_context.hpp"
#include "host/types.hpp"

namespace veltra::commands {

// Number and operation; per transaction a new ITransaction with a new request
// list and a new reply list, each filled at the head from the last wire
// position to the first, added to the command's transaction list; then a new
// response-code list. Only resolved items use Kernel and ComponentModel.
host::Ptr<host::IDevCommand> ComputeCommand(const CommandRow& row, const HostContext& context,
                                            host::Ptr<host::IDevCommand>& Obj);

}  // namespace veltra::commands
