// ddhost: the component driven by the reference host, from the command line.
//
//   ddhost info [--json]
//   ddhost items [--kind K] [--json]
//   ddhost compute K NAME [--set V=X]... [--json|--trace] [--unregistered]
//   ddhost describe [--set V=X]... [--json]
//   ddhost frame CMD [--trans N] [--set V=X]...
//   ddhost decode CMD HEX [--trans N] [--set V=X]... [--json]
//   ddhost run METHOD [--set V=X]... [--answer X]... [--abort-at N] [--device ADDRESS] [--json|--trace]
//   ddhost tree [MENU] [--offline] [--set V=X]... [--json]
//   ddhost connect ADDRESS [--tag T] [--polling-address N] [--json] [--write VAR=X]...
//                  [--save [--name N]] [--timeout MS] [--retries N]
//   ddhost serve [--hart-ip PORT | --pty] [--bind ADDRESS] [--max-sessions N] [--set V=X]...
//   ddhost session [ADDRESS] [--offline [--config FILE|ID]] [--save [--name N]] [--plain]
//   ddhost config save|list|show|diff|restore|history|export|import ... [--store PATH]
//   ddhost web [--device ADDRESS] [--offline] [--store PATH] [--bind ADDRESS] [--port N]
//
// A malformed command line or an unknown kind or name ends with one line on
// stderr and exit code 2, nothing on stdout; output that cannot be written and
// exhausted memory with one line and exit code 1 (command_line.hpp).

#include <CLI/CLI.hpp>
#include <csignal>
#include <string>
#include <vector>

#include "command_line.hpp"
#include "config.hpp"
#include "connect.hpp"
#include "data_field.hpp"
#include "queries.hpp"
#include "run.hpp"
#include "serve.hpp"
#include "tools/ddhost/session/session.hpp"
#include "tree.hpp"
#include "web.hpp"

namespace veltra::ddhost {
namespace {

int Main(int argc, char** argv) {
    CLI::App app{"The Veltra 50 device description, driven by the reference host"};
    app.require_subcommand(1);
    app.fallthrough();  // --lang may follow the subcommand
    CommonOptions common;
    const std::vector<std::string> languages(device_service::kLanguages.begin(),
                                             device_service::kLanguages.end());
    app.add_option("--lang", common.lang, "language of texts for people")->check(CLI::IsMember(languages));

    const std::vector<Subcommand> subcommands = {
        AddInfo(app),
        AddItems(app),
        AddCompute(app, common),
        AddDescribe(app, common),
        AddFrame(app),
        AddDecode(app),
        AddRun(app, common),
        AddTree(app, common),
        AddConnect(app, common),
        AddServe(app),
        AddSession(app, common),
        AddConfig(app, common),
        AddWeb(app, common),
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        throw Refusal(ShownLine(error.what()));
    }
    for (const auto& subcommand : subcommands) {
        if (*subcommand.command) return subcommand.run();
    }
    return kRefused;  // not reached: one subcommand is required
}

}  // namespace
}  // namespace veltra::ddhost

int main(int argc, char** argv) {
    // A reader that went away makes writes fail, reported with exit code 1, instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    return veltra::ddhost::RunToCompletion([&] { return veltra::ddhost::Main(argc, argv); });
}
