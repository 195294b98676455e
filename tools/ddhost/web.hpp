// ddhost web: the device in a browser. Serves the web console (web/) until
// SIGINT or SIGTERM: one page and a JSON API over the device service, every
// write kept in the audit trail with front end "web" (docs/web.md).
//
//   ddhost web [--device ADDRESS] [--offline] [--store PATH] [--bind 127.0.0.1] [--port 8080] [--lang L]
#pragma once

#include "command_line.hpp"

namespace veltra::ddhost {

Subcommand AddWeb(CLI::App& app, const CommonOptions& common);

}  // namespace veltra::ddhost
