// Test support: another run, a forked child holding the write lock of an
// image file as runs take it (F_OFD_SETLK on the whole file) until it is
// let go.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

// Another run holding the write lock of an image until it is let go.
class OtherRun {
public:
    explicit OtherRun(const std::filesystem::path& path) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release_[1]);  // its end closing is the word to let go
            const int fd = ::open(path.c_str(), O_RDWR);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            char locked = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
            if (::write(ready[1], &locked, 1) != 1 || ::read(release_[0], &locked, 1) < 0) ::_exit(1);
            ::_exit(0);
        }
        char locked = 0;
        holds_ = ::read(ready[0], &locked, 1) == 1 && locked;
        ::close(ready[0]);
        ::close(ready[1]);
        ::close(release_[0]);
    }
    ~OtherRun() { let_go(); }
    bool holds() const { return holds_; }
    void let_go() {
        if (pid_ <= 0) return;
        ::close(release_[1]);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool holds_ = false;
};
