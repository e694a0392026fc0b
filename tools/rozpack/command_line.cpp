#include "tools/rozpack/command_line.h"

#include <charconv>

namespace rozpack {

namespace {

Result<int> parse_rate(const std::string& text)
{
    int rate = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
    if (error == std::errc::invalid_argument || end != text.data() + text.size())
        return Failure{"--rate needs a whole number of Hz, not \"" + text + "\""};
    if (error == std::errc::result_out_of_range || rate < 1 || rate > 65535)
        return Failure{"the rate " + text + " Hz does not fit a pack (1 to 65535 Hz)"};
    return rate;
}

Result<Command> parse_extract(const std::vector<std::string>& args)
{
    if (args.size() != 3)
        return Failure{"--extract needs a pack and a directory: rozpack --extract PACK DIR"};
    return Command{ExtractOptions{args[1], args[2]}};
}

// The two names after the command word, and --force anywhere among them; `usage` is the
// message when there are not two.
struct TwoNames {
    std::string first, second;
    bool force = false;
};

Result<TwoNames> two_names(const std::vector<std::string>& args, const char* usage)
{
    TwoNames parsed;
    std::vector<std::string> names;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--force")
            parsed.force = true;
        else if (args[i].starts_with("--"))
            return Failure{"unknown option " + args[i]};
        else
            names.push_back(args[i]);
    }
    if (names.size() != 2)
        return Failure{usage};
    parsed.first = names[0];
    parsed.second = names[1];
    return parsed;
}

Result<Command> parse_manifest(const std::vector<std::string>& args)
{
    const Result<TwoNames> n =
        two_names(args, "--manifest needs a manifest and a pack: rozpack --manifest DIR/pack.txt OUT.roz");
    return n ? Result<Command>(ManifestOptions{n->first, n->second, n->force}) : Failure{n.error()};
}

Result<Command> parse_p86(const std::vector<std::string>& args)
{
    const Result<TwoNames> n = two_names(args, "--p86 needs the bank to write and a pack: rozpack --p86 OUT.P86 PACK.roz");
    return n ? Result<Command>(P86Options{n->first, n->second, n->force}) : Failure{n.error()};
}

Result<Command> parse_make(const std::vector<std::string>& args)
{
    MakeOptions options;
    options.output = args[0];
    if (options.output.starts_with("-"))
        return Failure{"the first argument names the pack to write, not the option " + options.output};
    SampleFormat format = SampleFormat::Pcm8;
    int rate = 0;
    bool author_given = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "--adpcm" || arg == "--pcm8") {
            format = arg == "--adpcm" ? SampleFormat::Adpcm : SampleFormat::Pcm8;
        } else if (arg == "--force") {
            options.force = true;
        } else if (arg == "--rate") {
            if (!has_value)
                return Failure{"--rate needs a number of Hz"};
            const Result<int> parsed = parse_rate(args[++i]);
            if (!parsed)
                return Failure{parsed.error()};
            rate = *parsed;
        } else if (arg == "--author") {
            if (!has_value)
                return Failure{"--author needs a text"};
            if (author_given)
                return Failure{"--author is given twice"};
            author_given = true;
            options.author = args[++i];
        } else if (arg.starts_with("--")) {
            return Failure{"unknown option " + arg};
        } else {
            options.inputs.push_back({arg, format, rate, std::nullopt, {}});
        }
    }
    if (options.inputs.empty())
        return Failure{"no sound files given for " + options.output};
    return Command{std::move(options)};
}

} // namespace

Result<Command> parse_command_line(const std::vector<std::string>& args)
{
    if (args.empty())
        return Failure{"no OUT.roz given"};
    if (args[0] == "--extract")
        return parse_extract(args);
    if (args[0] == "--manifest")
        return parse_manifest(args);
    if (args[0] == "--p86")
        return parse_p86(args);
    return parse_make(args);
}

} // namespace rozpack
