#include "tools/rozpack/rozpack.h"

#include "tools/rozpack/command_line.h"
#include "tools/rozpack/extract_pack.h"
#include "tools/rozpack/make_pack.h"

namespace rozpack {
namespace {

Status run_command(const Command& command, std::ostream& out)
{
    if (const auto* make = std::get_if<MakeOptions>(&command))
        return make_pack(*make, out);
    if (const auto* extract = std::get_if<ExtractOptions>(&command))
        return extract_pack(*extract, out);
    out << usage_text;
    return std::nullopt;
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const Result<Command> command = parse_command_line(args);
    if (!command) {
        err << "rozpack: " << command.error() << "\n";
        return 1;
    }
    if (const Status failed = run_command(*command, out)) {
        err << "rozpack: " << failed->message << "\n";
        return 1;
    }
    return 0;
}

} // namespace rozpack
