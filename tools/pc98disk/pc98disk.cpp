#include "tools/pc98disk/pc98disk.h"

#include <map>

#include "platform/disk/disk_error.h"
#include "tools/cli/standard_options.h"
#include "tools/pc98disk/commands.h"

namespace pc98disk {

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    using Command = void (*)(const Operands&, std::ostream&, std::ostream&);
    static const std::map<std::string, Command> commands{
        {"info", show_info}, {"ls", list_folder}, {"get", get_file}, {"put", put_file},
        {"rm", remove_entries}, {"mkdir", make_folders}, {"new", new_image}};
    if (arguments.empty()) {
        err << cli::usage_error("pc98disk", "no command given");
        return 1;
    }
    const auto command = commands.find(arguments[0]);
    if (command == commands.end()) {
        err << cli::usage_error("pc98disk", "unknown command " + arguments[0]);
        return 1;
    }
    try {
        command->second(Operands(arguments.begin() + 1, arguments.end()), out, err);
        out.flush();
        return 0;
    } catch (const UsageError& error) {
        err << cli::usage_error("pc98disk", error.what());
    } catch (const pc98::disk::DiskError& error) {
        err << "pc98disk: " << error.what() << '\n';
    }
    return 1;
}

} // namespace pc98disk
