// The image files a run writes, one record per file (device and inode)
// whatever name reached it: held open for update under the run's write lock
// and shared by every drive and unit that writes the same file, so that no
// two writers, in one run or in two, ever write one image. The lock is an
// exclusive lock on the file's open description (F_OFD_SETLK, else flock),
// which no close of another descriptor of the same file in this process
// loses; readers take none and are never held up.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <memory>
#include <string>

#include "storage/disk_image.h"

// Why an image goes in write-protected or is not written.
inline constexpr const char* IMAGE_LOCK_IN_USE = "another zolm is using it";
inline constexpr const char* IMAGE_NAME_MOVED = "its file was removed or replaced since it went in";

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
};
// The file fd is open on / the file name names now; false when none.
bool file_id_of(int fd, FileId& id);
bool file_id_named(const std::string& name, FileId& id);

// How a file stood when it was read or written whole: what tells a later
// change (a write in place, a file put in the name's place, a chmod).
// Not `sure` when taken within the clock tick of the file's last change,
// since a change later in that tick would bear the same times.
struct FileStamp {
    FileId id;
    off_t size = 0;
    timespec mtime{}, ctime{};
    bool sure = false;
};
// The stamp of the file open in fd; false (errno) when none.
bool file_stamp_of(int fd, FileStamp& stamp);
// Whether the file stamped `now` is still as `then` found it; never when
// `then` was not sure.
bool file_unchanged(const FileStamp& then, const FileStamp& now);

// Who in the run writes an image: a floppy drive holding it as it is or
// converted from a ".DIM", or a hard-disk unit.
enum class ImageUserKind { floppy, floppy_dim, hard_disk };
struct ImageUser {
    ImageUserKind kind;
    int number;  // drive 0-3 or unit 0-15
};
// "drive N" or "hard-disk unit N".
std::string image_user_text(const ImageUser& user);

class OpenImage {
public:
    OpenImage(std::string name, DiskFile file, FileId id, ImageUser user)
        : name_(std::move(name)), file_(std::move(file)), id_(id), user_(user) {}
    const std::string& name() const { return name_; }
    int fd() const { return file_.fd(); }
    FileId id() const { return id_; }
    const ImageUser& user() const { return user_; }
    // True while name() still names the held file.
    bool named() const;
    // A write-back put `file` (already locked) in the file's place.
    void replace(DiskFile file, FileId id);

private:
    std::string name_;
    DiskFile file_;
    FileId id_;
    ImageUser user_;  // the writer that opened it
};
using OpenImageRef = std::shared_ptr<OpenImage>;

// What opening an image for a writer gave.
struct ImageOpening {
    OpenImageRef image;       // held for the writer; empty when it takes no writes
    DiskFile read;            // when not held: a descriptor to read the file from
    std::string protect;      // why it takes no writes (empty when held, or refused)
    bool unwritable = false;  // protected because the file itself takes no writes
    std::string refused;      // why it did not open at all

    int read_fd() const { return image ? image->fd() : read.fd(); }
};

// Opens the regular file `name` for `user`. The lock is taken on the very
// descriptor the file is then read from, and the name is checked to still
// name that file afterwards (else it is opened again), so a file put in
// the name's place meanwhile is never taken for the one locked. A file this
// run holds already is shared; one a ".DIM" conversion holds, or that
// `user` would hold converted while others write it as it is, is not (the
// newcomer takes no writes). No writes either to a file that does not open
// for update, that has no owner write bit (root too), or that another run
// holds. A file system without locks gives a held image without a lock.
ImageOpening open_image(const std::string& name, const ImageUser& user);

// Who holds the file `id` open in fd (any descriptor, O_PATH too) as an
// image, for a writer outside the disk calls: "drive N" or "hard-disk unit
// N" of this run, IMAGE_LOCK_IN_USE for another run's lock (only looked
// at, never taken; not seen through an O_PATH descriptor), empty when none.
std::string image_holder(int fd, const FileId& id);

// Puts the ".DIM" write-back's new file (descriptor `file`) under the
// image's lock before it is renamed into place; false (errno set) when the
// lock cannot be had or the name no longer names the held file.
bool open_image_lock_new_file(const OpenImage& image, int file, DiskFile& locked);
