/*
 * Reserves GUEST_WINDOW_SPAN bytes of inaccessible address space, then maps one shared memory file
 * of GUEST_WINDOW_SIZE over each slot. A write through any copy is then seen in all of them. The
 * file descriptor is closed once mapping is done, and freeing unmaps the whole span.
 */
#include "host/guest_window.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

// One memory file mapped at each copy; untouched pages cost no memory.
uint8_t* guest_window_alloc() {
    int fd = memfd_create("zolm-guest-window", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    uint8_t* window = nullptr;
    int err = 0;
    if (ftruncate(fd, GUEST_WINDOW_SIZE) == 0) {
        // PROT_NONE with MAP_NORESERVE takes address space only, without committing memory.
        void* span = mmap(nullptr, GUEST_WINDOW_SPAN, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (span != MAP_FAILED) window = static_cast<uint8_t*>(span);
        else err = errno;
    } else {
        err = errno;  // EFBIG: the memory file counts against the file-size limit
    }
    for (size_t i = 0; window && i < GUEST_WINDOW_COPIES; i++) {
        // MAP_FIXED replaces that slot of the reservation, and MAP_SHARED makes every copy the
        // same pages.
        void* copy = mmap(window + i * GUEST_WINDOW_SIZE, GUEST_WINDOW_SIZE, PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_FIXED, fd, 0);
        if (copy == MAP_FAILED) {
            err = errno;
            // Unmapping the whole span also removes the copies already mapped, and the null window
            // ends the loop.
            munmap(window, GUEST_WINDOW_SPAN);
            window = nullptr;
        }
    }
    close(fd);
    // close and munmap may change errno, so the first failure's cause is put back.
    if (!window) errno = err;
    return window;
}

void guest_window_free(uint8_t* window) {
    if (window) munmap(window, GUEST_WINDOW_SPAN);
}
