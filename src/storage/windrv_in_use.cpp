// Files held as images: the host drive changes no file that a drive or
// hard-disk unit of this run, or another run, holds as its image, nor a
// floppy disk's temporary image (the same device and inode by any name), so
// that no write-back lands over the guest's bytes or the guest's over a
// disk's. Reads stay free.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "storage/dim_image.h"
#include "storage/disk_image.h"
#include "storage/open_images.h"
#include "storage/windrv_internal.h"

namespace {

constexpr const char* CAPTION = "Host drive";
// Files whose refusal was said, with their holder; the oldest is forgotten
// beyond this many.
constexpr size_t TOLD_FILES = 256;

struct Told {
    FileId id;
    std::string why;
    bool operator==(const Told&) const = default;
};
std::vector<Told> s_told;

// Says once per file and holder why it is not changed.
void tell_once(unsigned unit, const std::string& rel, const FileId& id, const std::string& why) {
    Told told{id, why};
    if (std::find(s_told.begin(), s_told.end(), told) != s_told.end()) return;
    if (s_told.size() >= TOLD_FILES) s_told.erase(s_told.begin());
    s_told.push_back(std::move(told));
    disk_tell(windrv_join(windrv_root(unit).path(), rel) + ": not changed through the host drive: " + why, CAPTION);
}

// Why the file is not to be changed: an image a drive or unit holds, one
// another run holds, or a disk's temporary image; empty when none.
std::string holder_of(int fd, const FileId& id) {
    const std::string holder = image_holder(fd, id);
    if (holder.empty()) return dim_temporary_holder(id);
    return holder == IMAGE_LOCK_IN_USE ? holder : holder + " holds it as its image";
}

// A descriptor of the regular file `open` opens, good for the lock test:
// for reading, else for writing (nothing is written), else a path only.
template <class Open> UniqueFd probe(Open open, struct stat& st) {
    UniqueFd path = open(O_PATH);
    if (!path || fstat(path.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    for (int access : {O_RDONLY, O_WRONLY}) {
        UniqueFd fd = open(access | O_NONBLOCK | O_NOCTTY);
        struct stat now;
        if (fd && fstat(fd.get(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) return fd;
    }
    return path;
}

}  // namespace

bool windrv_in_use(unsigned unit, const std::string& rel, int fd, const struct stat& st) {
    const FileId id{st.st_dev, st.st_ino};
    const std::string why = holder_of(fd, id);
    if (why.empty()) return false;
    tell_once(unit, rel, id, why);
    return true;
}

bool windrv_path_in_use(unsigned unit, const std::string& rel) {
    struct stat st;
    UniqueFd fd = probe([&](int flags) { return windrv_root(unit).open_beneath(rel, flags); }, st);
    return fd && windrv_in_use(unit, rel, fd.get(), st);
}

bool windrv_entry_in_use(unsigned unit, const HostDir& dir, const std::string& name) {
    struct stat st;
    UniqueFd fd = probe(
        [&](int flags) { return UniqueFd(openat(dir.fd.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC)); }, st);
    return fd && windrv_in_use(unit, windrv_join(dir.rel, name), fd.get(), st);
}

void windrv_forget_in_use() { s_told.clear(); }
