#include "tools/rozpack/rozpack.h"

#include <filesystem>

#include "tools/cli/standard_options.h"
#include "tools/rozpack/atomic_file.h"
#include "tools/rozpack/command_line.h"
#include "tools/rozpack/extract_pack.h"
#include "tools/rozpack/make_pack.h"
#include "tools/rozpack/manifest.h"
#include "tools/rozpack/p86_from_pack.h"
#include "tools/rozpack/pack_format.h"

namespace rozpack {
namespace {

Status remake_pack(const ManifestOptions& options, std::ostream& out, std::ostream& notes)
{
    const Result<std::vector<uint8_t>> text = read_whole_file(options.manifest, max_manifest_bytes, "a manifest");
    if (!text)
        return Failure{text.error()};
    const std::string folder = std::filesystem::path(options.manifest).parent_path().string();
    Result<MakeOptions> make = read_manifest(
        std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), folder, options.manifest);
    if (!make)
        return Failure{make.error()};
    make->output = options.output;
    make->force = options.force;
    make->manifest = options.manifest;
    return make_pack(*make, out, notes);
}

Status run_command(const Command& command, std::ostream& out, std::ostream& notes)
{
    if (const auto* make = std::get_if<MakeOptions>(&command))
        return make_pack(*make, out, notes);
    if (const auto* extract = std::get_if<ExtractOptions>(&command))
        return extract_pack(*extract, out);
    if (const auto* p86 = std::get_if<P86Options>(&command))
        return write_p86_from_pack(*p86, out, notes);
    return remake_pack(std::get<ManifestOptions>(command), out, notes);
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const Result<Command> command = parse_command_line(args);
    if (!command) {
        err << cli::usage_error("rozpack", command.error());
        return 1;
    }
    if (const Status failed = run_command(*command, out, err)) {
        err << "rozpack: " << failed->message << "\n";
        return 1;
    }
    return 0;
}

} // namespace rozpack
