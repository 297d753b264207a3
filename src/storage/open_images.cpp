#include "storage/open_images.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Opens again when the name moved to another file between the open and the
// lock; a name that keeps moving is taken as it stands after this many.
constexpr int OPEN_ATTEMPTS = 16;

std::vector<std::weak_ptr<OpenImage>> s_open;

bool conflict(int error) { return error == EAGAIN || error == EACCES || error == EWOULDBLOCK; }

// 0 locked, else the errno of the refusal.
int lock_exclusive(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return 0;
    if (conflict(errno)) return errno;
    // A kernel without open-description locks: flock locks the description too.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

// Whether another open description holds a write lock on the whole file
// (as open_image takes it); no lock is taken or left.
bool locked_elsewhere(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &probe) == 0) return probe.l_type == F_WRLCK && probe.l_start == 0 && probe.l_len == 0;
    if (errno != EINVAL) return false;  // an O_PATH descriptor, or a file system without locks
    // A kernel without open-description locks: runs lock with flock, tried and let go at once.
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

OpenImageRef find_open(const FileId& id) {
    std::erase_if(s_open, [](const std::weak_ptr<OpenImage>& w) { return w.expired(); });
    for (const std::weak_ptr<OpenImage>& w : s_open)
        if (OpenImageRef image = w.lock(); image && image->id() == id) return image;
    return {};
}

// Why `user` may not share what `held` holds, empty when it may: a
// converted ".DIM" is written back whole, over any other writer's bytes.
std::string sharing_refusal(const OpenImage& held, const ImageUser& user) {
    const bool converted = held.user().kind == ImageUserKind::floppy_dim || user.kind == ImageUserKind::floppy_dim;
    if (!converted) return {};
    return "it is in " + image_user_text(held.user()) + " already";
}

}  // namespace

bool file_id_of(int fd, FileId& id) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

bool file_id_named(const std::string& name, FileId& id) {
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

namespace {

bool earlier(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

bool file_stamp_of(int fd, FileStamp& stamp) {
    // The tick is read first: a change after the fstat is stamped in it or later.
    timespec tick{};
    const bool ticked = ::clock_gettime(CLOCK_REALTIME_COARSE, &tick) == 0;
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    stamp.id = {st.st_dev, st.st_ino};
    stamp.size = st.st_size;
    stamp.mtime = st.st_mtim;
    stamp.ctime = st.st_ctim;
    stamp.sure = ticked && earlier(st.st_mtim, tick) && earlier(st.st_ctim, tick);
    return true;
}

bool file_unchanged(const FileStamp& then, const FileStamp& now) {
    return then.sure && then.id == now.id && then.size == now.size && same_time(then.mtime, now.mtime) &&
           same_time(then.ctime, now.ctime);
}

std::string image_user_text(const ImageUser& user) {
    return (user.kind == ImageUserKind::hard_disk ? "hard-disk unit " : "drive ") + std::to_string(user.number);
}

bool OpenImage::named() const {
    FileId now;
    return file_id_named(name_, now) && now == id_;
}

void OpenImage::replace(DiskFile file, FileId id) {
    file_ = std::move(file);
    id_ = id;
}

ImageOpening open_image(const std::string& name, const ImageUser& user) {
    ImageOpening out;
    for (int attempt = 0; attempt < OPEN_ATTEMPTS; ++attempt) {
        out = {};
        DiskFile file = disk_open_regular(name, DiskMode::update);
        if (!file) {
            const int err = errno;
            out.read = disk_open_regular(name, DiskMode::read);
            if (!out.read) {
                out.refused = std::strerror(errno);
                return out;
            }
            out.protect = std::string("the file cannot be written: ") + std::strerror(err);
            out.unwritable = true;
            return out;
        }
        struct stat st;
        FileId id;
        if (::fstat(file.fd(), &st) != 0 || !file_id_of(file.fd(), id)) {
            out.refused = std::strerror(errno);
            return out;
        }
        // A file its owner may not write is kept, also for root, who could.
        if (!(st.st_mode & S_IWUSR)) {
            out.protect = "the file cannot be written: its owner has no write permission";
            out.unwritable = true;
            out.read = std::move(file);
            return out;
        }
        if (OpenImageRef held = find_open(id)) {
            out.protect = sharing_refusal(*held, user);
            if (out.protect.empty()) out.image = held;
            else out.read = std::move(file);
            return out;
        }
        const int error = lock_exclusive(file.fd());
        FileId now;
        if (!file_id_named(name, now) || now != id) continue;  // moved meanwhile: the lock may be on a stale file
        if (conflict(error)) {
            out.protect = IMAGE_LOCK_IN_USE;
            out.read = std::move(file);
            return out;
        }
        out.image = std::make_shared<OpenImage>(name, std::move(file), id, user);
        s_open.push_back(out.image);
        return out;
    }
    // The name kept moving: read what it names now, write nothing.
    out = {};
    out.read = disk_open_regular(name, DiskMode::read);
    if (!out.read) out.refused = std::strerror(errno);
    else out.protect = IMAGE_NAME_MOVED;
    return out;
}

std::string image_holder(int fd, const FileId& id) {
    if (OpenImageRef held = find_open(id)) return image_user_text(held->user());
    return locked_elsewhere(fd) ? IMAGE_LOCK_IN_USE : std::string();
}

bool open_image_lock_new_file(const OpenImage& image, int file, DiskFile& locked) {
    locked = DiskFile(::fcntl(file, F_DUPFD_CLOEXEC, 0));
    if (!locked) return false;
    const int error = lock_exclusive(locked.fd());
    if (error != 0 && conflict(error)) {
        errno = error;
        return false;
    }
    if (!image.named()) {
        errno = ESTALE;
        return false;
    }
    return true;
}
