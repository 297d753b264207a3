#include "storage/dim_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/paths.h"
#include "storage/open_images.h"

namespace {

constexpr const char* TEMPORARY_PATTERN = "ZOLM$XXXXXX";
// Temporary images kept this run for disks that could not go back; the
// oldest is forgotten beyond this many.
constexpr size_t KEPT_IMAGES = 64;

struct KeptImage {
    FileId id;
    std::string name;  // while it names the file: an inode freed is taken again
    std::string disk;  // the ".DIM" whose disk it holds
};
std::vector<KeptImage> s_kept_images;

void note_kept(const std::string& name, const FdMedia& slot) {
    FileId id;
    if (!file_id_named(name, id)) return;
    if (s_kept_images.size() >= KEPT_IMAGES) s_kept_images.erase(s_kept_images.begin());
    s_kept_images.push_back({id, name, slot.name});
}

// Writes all of data to fd; false on a short write.
bool write_all(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A new "ZOLM$XXXXXX" in folder, open for update; -1 (errno) when none.
int make_temporary(const std::string& folder, std::string& name) {
    name = path_join(folder, TEMPORARY_PATTERN);
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) name.assign(pattern.data());
    return fd;
}

// Whether name names the file open in fd.
bool names_file(const std::string& name, int fd) {
    FileId named, open;
    return file_id_named(name, named) && file_id_of(fd, open) && named == open;
}

std::string parent_folder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string dim_temp_folder() {
    const char* tmp = std::getenv("TMPDIR");
    return (tmp && *tmp) ? std::string(tmp) : std::string("/tmp");
}

int panel_convert_dim(std::FILE* in, FdMedia& slot, std::string* why) {
    auto fail = [why](std::string text) {
        if (why) *why = std::move(text);
        return 1;
    };
    unsigned char header[DIM_HEADER_BYTES];
    if (std::fread(header, 1, DIM_HEADER_BYTES, in) != DIM_HEADER_BYTES)
        return fail("no .DIM image: the header is shorter than 256 bytes");
    const int type = header[0];
    if (type >= DIM_TYPES) return fail("no .DIM image: media type " + std::to_string(type) + " is not 0-3");
    const unsigned char* present = header + DIM_TRACK_FLAGS_OFFSET;
    int last_track = DIM_LAST_TRACK_MIN[type];
    for (int t = 0; t < DIM_TRACKS; ++t)
        if (present[t] && t > last_track) last_track = t;

    const std::string folder = dim_temp_folder();
    std::string name;
    DiskFile file(make_temporary(folder, name));
    if (!file) return fail("no temporary image can be made in " + folder + ": " + std::strerror(errno));

    const size_t track_bytes = DIM_TRACK_BYTES[type];
    std::vector<unsigned char> track(track_bytes);
    std::string wrong;
    for (int t = 0; wrong.empty() && t <= last_track; ++t) {
        if (!present[t]) std::fill(track.begin(), track.end(), DIM_ABSENT_FILL);
        else if (std::fread(track.data(), 1, track_bytes, in) != track_bytes)
            wrong = "no .DIM image: track " + std::to_string(t) + " is cut short";
        if (wrong.empty() && !write_all(file.fd(), track.data(), track_bytes))
            wrong = "the temporary image " + name + " could not be written: " + std::strerror(errno);
    }
    if (!wrong.empty()) {
        if (names_file(name, file.fd())) ::unlink(name.c_str());
        return fail(wrong);
    }
    slot.path = name;
    // The disk calls and the write-back reach the temporary image through
    // this descriptor, whatever happens to its name.
    slot.temporary = std::make_shared<const DiskFile>(std::move(file));
    slot.media = FD_MEDIA_TEMPORARY | type;
    slot.tracks = last_track + 1;
    return 0;
}

namespace {

// Why a file of the write-back could not be had or written, for a
// message: EPERM is a file of another kind, unless file is a regular one
// (then the file system refused: an immutable file or folder).
std::string why_not(int err, const std::string& file = {}) {
    struct stat st {};
    switch (err) {
    case EISDIR: return "a folder, not a regular file";
    case EPERM:
        if (file.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "not a regular file";
        return std::strerror(err);
    default: return std::strerror(err);
    }
}


// Up to limit more bytes of f onto bytes; false (errno EIO) when a read fails.
bool read_on(std::FILE* f, std::vector<unsigned char>& bytes, size_t limit) {
    unsigned char chunk[1 << 16];
    size_t n;
    while (bytes.size() < limit && (n = std::fread(chunk, 1, std::min(sizeof chunk, limit - bytes.size()), f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    if (!std::ferror(f)) return true;
    errno = EIO;
    return false;
}

// Up to limit bytes of a regular file; false (errno set) when it is none
// or a read fails.
bool read_regular(const std::string& path, std::vector<unsigned char>& bytes, size_t limit) {
    std::FILE* f = fopen_regular(path);
    if (!f) return false;
    const bool ok = read_on(f, bytes, limit);
    std::fclose(f);
    return ok;
}

// All of the file open in fd, from its start; false (errno) when a read fails.
bool read_from(int fd, std::vector<unsigned char>& bytes) {
    std::FILE* f = disk_stream_from_start(fd);
    if (!f) return false;
    const bool ok = read_on(f, bytes, SIZE_MAX);
    const int err = errno;
    std::fclose(f);
    errno = err;
    return ok;
}

// Where the track data of a ".DIM" with this header ends: after the
// present tracks of its type; 0 for a header of no type.
size_t dim_data_end(const unsigned char* header) {
    const int type = header[0];
    if (type >= DIM_TYPES) return 0;
    const unsigned char* present = header + DIM_TRACK_FLAGS_OFFSET;
    const auto tracks = size_t(std::count_if(present, present + DIM_TRACKS, [](unsigned char f) { return f != 0; }));
    return DIM_HEADER_BYTES + tracks * DIM_TRACK_BYTES[type];
}

// The old ".DIM"'s header into header and the bytes it holds after its
// last track into tail, read from the held descriptor fd; false (errno)
// when a read fails.
bool read_old_dim(int fd, unsigned char* header, std::vector<unsigned char>& tail) {
    std::FILE* f = disk_stream_from_start(fd);
    if (!f) return false;
    std::vector<unsigned char> head;
    bool ok = read_on(f, head, DIM_HEADER_BYTES);
    std::copy(head.begin(), head.end(), header);
    const size_t end = head.size() == DIM_HEADER_BYTES ? dim_data_end(header) : 0;
    if (ok && end != 0 && ::fseeko(f, off_t(end), SEEK_SET) == 0) ok = read_on(f, tail, SIZE_MAX);
    const int err = errno;
    std::fclose(f);
    errno = err;
    return ok;
}

// Writes data over the ".DIM" open in fd, in place, so that each of its
// hard links keeps the disk: first whole into a copy beside name (synced),
// so that the new disk survives a write in place cut short; the copy goes
// once the file is written and synced, or put back as it was. False (why)
// on failure: the file as it was, else the copy kept and named.
bool write_in_place(int fd, const std::string& name, const std::vector<unsigned char>& data, std::string& why) {
    std::vector<unsigned char> old;
    DiskFile file(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!file || !read_from(file.fd(), old)) {
        why = why_not(errno, name);
        return false;
    }
    std::string copy = host_temp_name_beside(name);
    DiskFile copy_file(::mkostemp(copy.data(), O_CLOEXEC));
    if (!copy_file || !write_all(copy_file.fd(), data.data(), data.size()) || ::fsync(copy_file.fd()) != 0) {
        if (copy_file) ::unlink(copy.c_str());
        copy.clear();  // no copy beside it: written in place all the same
    }
    // Puts bytes as the whole file; `touched` once anything may have changed.
    auto put = [&file](const std::vector<unsigned char>& bytes, bool& touched) {
        errno = 0;
        const uint64_t done = disk_write_at(file, bytes.data(), bytes.size(), 0);
        touched = done > 0;
        const bool ok =
            done == bytes.size() && ::ftruncate(file.fd(), off_t(bytes.size())) == 0 && ::fsync(file.fd()) == 0;
        if (!ok && errno == 0) errno = EIO;
        return ok;
    };
    bool touched = false;
    const bool written = put(data, touched);
    const int err = errno;
    const bool as_before = written || !touched || put(old, touched);
    if (!copy.empty() && as_before && names_file(copy, copy_file.fd())) ::unlink(copy.c_str());
    if (written) return true;
    why = why_not(err, name);
    if (!as_before) why += copy.empty() ? "; it is damaged" : "; it is damaged, its new contents are in " + copy;
    return false;
}

}  // namespace

DimWriteBack dim_write_back(const FdMedia& slot, std::string* why) {
    auto fail = [why](DimWriteBack result, const std::string& text) {
        if (why) *why = text;
        return result;
    };
    std::vector<unsigned char> image;
    const bool read =
        slot.temporary ? read_from(slot.temporary->fd(), image) : read_regular(slot.path, image, SIZE_MAX);
    if (!read) return fail(DimWriteBack::image_gone, why_not(errno, slot.path));

    const int type = slot.media & FD_MEDIA_DIM_TYPE;
    const size_t track_bytes = DIM_TRACK_BYTES[type];
    const size_t converted = size_t(std::clamp(slot.tracks, 0, DIM_TRACKS));
    size_t needed = converted * track_bytes;
    for (size_t t = 0; t < size_t(DIM_TRACKS); ++t)
        if (slot.written[t]) needed = std::max(needed, t * track_bytes + 1);
    if (image.size() < needed) return fail(DimWriteBack::image_short, "shorter than the disk");

    // Only the file this run holds is written back, never one put in its place.
    if (!slot.held || !slot.held->named()) return fail(DimWriteBack::failed, IMAGE_NAME_MOVED);
    unsigned char header[DIM_HEADER_BYTES] = {};
    std::vector<unsigned char> tail;
    if (!read_old_dim(slot.held->fd(), header, tail)) return fail(DimWriteBack::failed, why_not(errno, slot.name));
    header[0] = static_cast<unsigned char>(type);
    unsigned char* present = header + DIM_TRACK_FLAGS_OFFSET;
    std::vector<unsigned char> data(header, header + DIM_HEADER_BYTES);
    std::vector<unsigned char> track(track_bytes);
    for (size_t t = 0; t < size_t(DIM_TRACKS); ++t) {
        const size_t start = t * track_bytes;
        if (start >= image.size()) {
            present[t] = 0;
            continue;
        }
        // A written track that the image ends in is filled up as absent.
        const size_t have = std::min(track_bytes, image.size() - start);
        std::fill(std::copy_n(image.begin() + std::ptrdiff_t(start), have, track.begin()), track.end(),
                  DIM_ABSENT_FILL);
        const bool blank =
            std::all_of(track.begin(), track.end(), [](unsigned char b) { return b == DIM_ABSENT_FILL; });
        if (slot.written[t] || (t < converted && !blank)) present[t] = 1;
        if (present[t]) data.insert(data.end(), track.begin(), track.end());
    }
    std::copy(header, header + DIM_HEADER_BYTES, data.begin());
    data.insert(data.end(), tail.begin(), tail.end());
    struct stat held {};
    if (::fstat(slot.held->fd(), &held) != 0) return fail(DimWriteBack::failed, why_not(errno, slot.name));
    if (held.st_nlink > 1) {
        std::string wrong;
        return write_in_place(slot.held->fd(), slot.name, data, wrong) ? DimWriteBack::written
                                                                       : fail(DimWriteBack::failed, wrong);
    }
    // The new file is locked before it takes the name, so no other run
    // slips in between; the held image is then the new file.
    DiskFile locked;
    FileId id;
    auto lock_new = [&](int fd) { return open_image_lock_new_file(*slot.held, fd, locked) && file_id_of(fd, id); };
    if (!write_regular_file_whole(slot.name, data.data(), data.size(), lock_new))
        return fail(DimWriteBack::failed, errno == ESTALE ? std::string(IMAGE_NAME_MOVED) : why_not(errno, slot.name));
    slot.held->replace(std::move(locked), id);
    return DimWriteBack::written;
}

void dim_remove_temporary(const FdMedia& slot) {
    if (slot.temporary && names_file(slot.path, slot.temporary->fd())) ::unlink(slot.path.c_str());
}

std::string dim_keep_temporary(const FdMedia& slot, std::string* why) {
    auto fail = [why](int err) {
        if (why) *why = std::strerror(err);
        return std::string();
    };
    auto kept = [&slot](const std::string& name) {
        note_kept(name, slot);
        return name;
    };
    if (!slot.temporary) return ::access(slot.path.c_str(), F_OK) == 0 ? kept(slot.path) : fail(ENOENT);
    if (names_file(slot.path, slot.temporary->fd())) return kept(slot.path);
    // Its name was removed or taken (a cleaner of the folder): the disk
    // lives on in the open file only, and is copied out of it.
    std::vector<unsigned char> image;
    if (!read_from(slot.temporary->fd(), image)) return fail(errno);
    int err = ENOENT;
    for (const std::string& folder : {dim_temp_folder(), parent_folder(slot.name), g_start_dir}) {
        if (folder.empty()) continue;
        std::string name;
        DiskFile copy(make_temporary(folder, name));
        const bool made = bool(copy);
        if (made && write_all(copy.fd(), image.data(), image.size()) && ::fsync(copy.fd()) == 0 && copy.close())
            return kept(name);
        err = errno;
        if (made) ::unlink(name.c_str());
    }
    return fail(err);
}

std::string dim_temporary_holder(const FileId& id) {
    for (int drive = 0; drive < FD_DRIVES; ++drive) {
        const FdMedia& slot = g_fd_media[drive];
        FileId held;
        if (slot.temporary && file_id_of(slot.temporary->fd(), held) && held == id)
            return "drive " + std::to_string(drive) + " holds it as its temporary image";
    }
    FileId named;
    for (const KeptImage& kept : s_kept_images)
        if (kept.id == id && file_id_named(kept.name, named) && named == id)
            return "it keeps the disk of " + kept.disk + ", which could not be written back";
    return {};
}
