// ddhost config: configurations kept in the store, compared, exchanged as
// files and written back to a device; and the audit trail of every write.
//
//   ddhost config save [ADDRESS] [--name N]           upload, then keep it
//   ddhost config list | show ID|NAME | history [--device ADDR] [--variable V]
//   ddhost config diff A B | A --device ADDR           exit 0 the same, 1 they differ
//   ddhost config restore ID|NAME|FILE --device ADDR [--dry-run] [--polling-address]
//   ddhost config export ID|NAME [-o FILE] | import FILE [--name N]
//
// Every one takes --store PATH and --json. A configuration is named by its id
// in the store, its name (the newest of that name), or an exchange file: a
// path to a file that exists is a file.
#pragma once

#include <CLI/CLI.hpp>

#include "command_line.hpp"

namespace veltra::ddhost {

Subcommand AddConfig(CLI::App& app, const CommonOptions& common);

}  // namespace veltra::ddhost
