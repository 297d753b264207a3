#include "host/text_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "host/paths.h"
#include "host/signals.h"

namespace {

constexpr int SIGNAL_LOOK_MS = 100;  // how often a wait looks for an AC plug signal
constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

struct PipeReader {
    int fd;
    std::string head;  // the first bytes, held while a byte-order mark may begin them
    bool started = false;
};

// What the pipe has, once it has something: 0 at its end (every writer
// gone), -1 at an AC plug signal (EINTR) or a failed read.
ssize_t read_waiting(int fd, char* buf, size_t size) {
    for (;;) {
        if (host_signal_ac_plug_pending()) {
            errno = EINTR;
            return -1;
        }
        // A FIFO no writer has opened yet reads as ended: poll waits for one.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, SIGNAL_LOOK_MS) <= 0) continue;
        ssize_t n = read(fd, buf, size);
        if (n >= 0) return n;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
    }
}

ssize_t pipe_read(void* cookie, char* buf, size_t size) {
    PipeReader& r = *static_cast<PipeReader*>(cookie);
    if (!r.started) {
        char start[UTF8_BYTE_ORDER_MARK.size()];
        while (r.head.size() < sizeof start) {
            ssize_t n = read_waiting(r.fd, start, sizeof start - r.head.size());
            if (n < 0) return -1;
            if (n == 0) break;
            r.head.append(start, size_t(n));
        }
        if (r.head == UTF8_BYTE_ORDER_MARK) r.head.clear();
        r.started = true;
    }
    if (!r.head.empty()) {
        size_t n = std::min(size, r.head.size());
        r.head.copy(buf, n);
        r.head.erase(0, n);
        return ssize_t(n);
    }
    return read_waiting(r.fd, buf, size);
}

int pipe_close(void* cookie) {
    PipeReader* r = static_cast<PipeReader*>(cookie);
    int result = close(r->fd);
    delete r;
    return result;
}

}  // namespace

std::FILE* fopen_text_stream(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        close(fd);
        return fopen_regular_text(path);  // a regular file, or refused as it refuses
    }
    PipeReader* r = new PipeReader{fd, {}, false};
    std::FILE* f = fopencookie(r, "r", cookie_io_functions_t{pipe_read, nullptr, nullptr, pipe_close});
    if (!f) pipe_close(r);
    return f;
}
