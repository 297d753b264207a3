/*
 * Takes the run's exclusive lock on an image file opened for update, or shares one the run already
 * holds. image_lock_take first looks through held for a lock on a descriptor with the same device
 * and inode, and only then locks file itself: an open-description lock, else flock.
 */
#include "storage/image_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

bool same_file(int a, int b) {
    struct stat sa, sb;
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool conflict(int error) { return error == EAGAIN || error == EACCES || error == EWOULDBLOCK; }

// 0 locked, else the errno of the refusal.
int lock_exclusive(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return 0;
    // A conflict from fcntl is final; only other errors (EINVAL where F_OFD_SETLK is unknown) go
    // on to flock.
    if (conflict(errno)) return errno;
    // A kernel without open-description locks: flock locks the description too.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

}  // namespace

bool ImageLock::holds(int fd) const { return file_ && same_file(file_.fd(), fd); }

ImageLockTake image_lock_take(DiskFile file, std::span<const ImageLockRef> held, ImageLockRef& out) {
    out.reset();
    if (!file) return ImageLockTake::locked;
    for (const ImageLockRef& lock : held)
        if (lock && lock->holds(file.fd())) {
            out = lock;
            return ImageLockTake::locked;
        }
    const int error = lock_exclusive(file.fd());
    if (conflict(error)) return ImageLockTake::in_use;
    // The descriptor is kept only when the lock was taken.
    if (error == 0) out = std::make_shared<const ImageLock>(std::move(file));
    return ImageLockTake::locked;
}
