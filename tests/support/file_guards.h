// Test support for image files: process-wide state a test changes (the
// file-size limit, the descriptors left, TMPDIR, an immutable flag), each put
// back when its guard goes, even after a failed assertion; and whether
// another process could lock a file now.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A file-size limit for the test's own process, SIGXFSZ ignored meanwhile.
class FileSizeLimitGuard {
public:
    explicit FileSizeLimitGuard(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimitGuard() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimitGuard(const FileSizeLimitGuard&) = delete;
    FileSizeLimitGuard& operator=(const FileSizeLimitGuard&) = delete;

private:
    struct rlimit old_ {};
    void (*old_handler_)(int) = nullptr;
};

// Every descriptor the (lowered) limit allows is taken, until it goes.
class NoDescriptorsLeft {
public:
    NoDescriptorsLeft() {
        ::getrlimit(RLIMIT_NOFILE, &old_);
        struct rlimit limit = old_;
        limit.rlim_cur = std::min<rlim_t>(old_.rlim_cur, LOWERED);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
    }
    ~NoDescriptorsLeft() {
        for (int fd : taken_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &old_);
    }
    NoDescriptorsLeft(const NoDescriptorsLeft&) = delete;
    NoDescriptorsLeft& operator=(const NoDescriptorsLeft&) = delete;

private:
    static constexpr rlim_t LOWERED = 256;  // so that few opens fill it
    struct rlimit old_ {};
    std::vector<int> taken_;
};

// TMPDIR set to folder until the guard goes.
class TmpdirGuard {
public:
    explicit TmpdirGuard(const std::filesystem::path& folder) {
        if (const char* t = std::getenv("TMPDIR")) {
            had_ = true;
            old_ = t;
        }
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TmpdirGuard() {
        if (had_) ::setenv("TMPDIR", old_.c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    TmpdirGuard(const TmpdirGuard&) = delete;
    TmpdirGuard& operator=(const TmpdirGuard&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

// The immutable flag (chattr +i) on a file or folder until the guard goes;
// set() is false where the file system or the user may not set it.
class ImmutableGuard {
public:
    explicit ImmutableGuard(std::filesystem::path path) : path_(std::move(path)) {
        fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags_) != 0) return;
        int flags = flags_ | FS_IMMUTABLE_FL;
        set_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ~ImmutableGuard() {
        if (set_) ::ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
        if (fd_ >= 0) ::close(fd_);
    }
    ImmutableGuard(const ImmutableGuard&) = delete;
    ImmutableGuard& operator=(const ImmutableGuard&) = delete;
    bool set() const { return set_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    int flags_ = 0;
    bool set_ = false;
};

// Whether another process could take a write lock on path now.
inline bool lockable_elsewhere(const std::filesystem::path& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.c_str(), O_RDWR);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        ::_exit(fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
