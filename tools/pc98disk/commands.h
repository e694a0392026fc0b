// One function per pc98disk command, each given its operands; they throw DiskError or
// UsageError, which run() reports.
#pragma once
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace pc98disk {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Operands = std::vector<std::string>;

void show_info(const Operands& operands, std::ostream& out, std::ostream& err);
void list_folder(const Operands& operands, std::ostream& out, std::ostream& err);
void get_file(const Operands& operands, std::ostream& out, std::ostream& err);
void put_file(const Operands& operands, std::ostream& out, std::ostream& err);
void remove_entries(const Operands& operands, std::ostream& out, std::ostream& err);
void make_folders(const Operands& operands, std::ostream& out, std::ostream& err);
void new_image(const Operands& operands, std::ostream& out, std::ostream& err);

} // namespace pc98disk
