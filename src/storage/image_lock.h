// Advisory locks on the image files a run may write, so that two runs never
// write one image: an exclusive lock on the file's open description
// (F_OFD_SETLK, else flock), which no close of another descriptor of the
// same file in this process loses. Readers take none and are never held up.
#pragma once

#include <memory>
#include <span>

#include "storage/disk_image.h"

// Why an image goes in write-protected or is not written.
inline constexpr const char* IMAGE_LOCK_IN_USE = "another zolm is using it";

// One locked image file; the lock goes with the last reference.
class ImageLock {
public:
    explicit ImageLock(DiskFile file) : file_(std::move(file)) {}
    // True when fd is a descriptor of the locked file.
    bool holds(int fd) const;

private:
    DiskFile file_;
};
using ImageLockRef = std::shared_ptr<const ImageLock>;

enum class ImageLockTake {
    locked,  // held by this run (taken now, or shared with a lock it held)
    in_use,  // another run holds it
};

// Locks the file open for update in `file` (the descriptor is kept while
// the lock is held). A lock of `held` on the same file is shared instead:
// one run's drives never shut each other out. A file system that keeps no
// locks answers locked with no lock (out empty), as before locks were kept.
ImageLockTake image_lock_take(DiskFile file, std::span<const ImageLockRef> held, ImageLockRef& out);
