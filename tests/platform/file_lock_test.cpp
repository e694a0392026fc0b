// The lock on a file a run writes, against a real second process: the standard flock tool,
// which takes the same kind of lock, so that the lock is seen from outside as well.
#include "platform/host/file_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/platform/temp_dir.h"

extern char** environ;

namespace pc98::host {
namespace {

// `flock -o FILE sh -c ': > READY; exec sleep 60'`: holds the lock until it is killed.
class OutsideHolder {
public:
    OutsideHolder(const std::string& file, const std::string& ready)
    {
        std::string command = ": > '" + ready + "'; exec sleep 60";
        const char* argv[] = {"flock", "-o", file.c_str(), "sh", "-c", command.c_str(), nullptr};
        // A process group of its own, so that its sleep goes with it: left behind, the sleep
        // would hold the test's output open, and the test runner would wait for it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        EXPECT_EQ(posix_spawnp(&pid_, "flock", nullptr, &attributes, const_cast<char**>(argv), environ), 0);
        posix_spawnattr_destroy(&attributes);
        while (access(ready.c_str(), F_OK) != 0)
            usleep(1000);
    }
    ~OutsideHolder() { end(); }
    void end()
    {
        if (pid_ <= 0)
            return;
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = 0;
};

TEST(FileLock, a_file_locked_elsewhere_names_its_holder_and_comes_free_when_the_holder_ends)
{
    test::TempDir dir;
    dir.write("pack", "contents");
    OutsideHolder holder(dir / "pack", dir / "ready");
    int fd = open((dir / "pack").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);

    std::optional<std::string> refused = lock_file(fd);
    ASSERT_TRUE(refused);
    // flock holds the lock itself (-o: its command does not inherit it).
    EXPECT_EQ(*refused, "process " + std::to_string(holder.pid()) + " (flock -o " + (dir / "pack") +
                            " sh -c : > '" + (dir / "ready") + "'; exec sleep 60)");

    holder.end();
    EXPECT_FALSE(lock_file(fd));
    // Ours now: the flock tool cannot take it either, and a second descriptor is told it is ours.
    std::string tool = "flock -n '" + (dir / "pack") + "' true";
    EXPECT_NE(std::system(tool.c_str()), 0);
    int second = open((dir / "pack").c_str(), O_RDONLY | O_CLOEXEC);
    std::optional<std::string> mine = lock_file(second);
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->starts_with("process " + std::to_string(getpid()) + " (")) << *mine;
    close(second);
    close(fd);
    EXPECT_EQ(std::system(tool.c_str()), 0);
    EXPECT_EQ(dir.read("pack"), "contents");
}

} // namespace
} // namespace pc98::host
