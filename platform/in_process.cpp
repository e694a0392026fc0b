#include "platform/in_process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/machine/settings.h"

namespace pc98 {
namespace {

struct Offer {
    dev_t device;
    ino_t inode;
    ProgramEntry entry;
};
std::vector<Offer> offers;

// The process's environment with the child's variables over it, as the child would see it;
// the parent's again at the end.
class ChildEnvironment {
public:
    explicit ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& variables)
    {
        for (const auto& [name, value] : variables) {
            const char* old = std::getenv(name.c_str());
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ChildEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Standard error (descriptor 2, whoever writes it) into an anonymous file, read back into
// `errors` at the end, as a child's standard error on a pipe would be.
class CollectedErrors {
public:
    explicit CollectedErrors(std::string* errors) : errors_(errors)
    {
        if (!errors_)
            return;
        std::fflush(stderr);
        saved_ = dup(2);
        file_ = std::tmpfile();
        if (saved_ >= 0 && file_)
            dup2(fileno(file_), 2);
    }
    ~CollectedErrors()
    {
        if (!errors_)
            return;
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
        if (!file_)
            return;
        char chunk[4096];
        for (off_t at = 0;;) {
            ssize_t got = pread(fileno(file_), chunk, sizeof chunk, at);
            if (got <= 0)
                break;
            errors_->append(chunk, size_t(got));
            at += got;
        }
        std::fclose(file_);
    }

private:
    std::string* errors_;
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

} // namespace

void offer_in_process(const std::string& host_file, ProgramEntry entry)
{
    struct stat status;
    if (stat(host_file.c_str(), &status) == 0)
        offers.push_back({status.st_dev, status.st_ino, entry});
}

ProgramEntry in_process_entry(const std::string& found_file)
{
    struct stat status;
    if (offers.empty() || stat(found_file.c_str(), &status) != 0)
        return nullptr;
    for (const Offer& offer : offers)
        if (offer.device == status.st_dev && offer.inode == status.st_ino)
            return offer.entry;
    return nullptr;
}

int run_in_process(ProgramEntry entry, std::span<const std::string> arguments,
                   const std::vector<std::pair<std::string, std::string>>& environment, std::string* errors)
{
    ChildEnvironment child_environment(environment);
    CollectedErrors collected(errors);
    // As the child's main would: its settings from its environment, then the program.
    return run_started_program(Settings::from_environment(), [&] { entry(arguments); });
}

} // namespace pc98
