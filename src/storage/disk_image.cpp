#include "storage/disk_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/bus.h"
#include "host/message_box.h"
#include "host/paths.h"
#include "machine/log_lines.h"
#include "machine/machine.h"
#include "machine/memory_map.h"
#include "machine/sram.h"
#include "storage/drive_slots.h"
#include "storage/open_images.h"
#include "video/video_state.h"
#include "video/vram.h"

int g_hd_xdf_notice_count;

int disk_open_host(const char* path, int flags) { return ::open(path, flags); }
DiskOpenFn g_disk_open_fn = disk_open_host;

DiskFile::~DiskFile() { close(); }

DiskFile& DiskFile::operator=(DiskFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool DiskFile::close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
}

namespace {

constexpr uint32_t GVRAM_DIRECT_END = 0xC80000;
constexpr size_t BUS_CHUNK = 0x10000;
constexpr uint32_t TEXT_LINE_BYTES = 128, TEXT_LINES = 1024;

// An area of emulated memory backed by one host store.
struct Area {
    uint8_t* base;  // host byte of `start`
    uint32_t start, end;
};

bool holds(const Area& area, uint32_t a, uint64_t end) { return area.base && a >= area.start && end <= area.end; }

void mark_text_lines(uint32_t offset, uint64_t length) {
    if (length == 0) return;
    const uint64_t first = offset / TEXT_LINE_BYTES, last = (offset + length - 1) / TEXT_LINE_BYTES;
    for (uint64_t line = first; line <= last && line - first < TEXT_LINES; ++line)
        g_video.g_tvram_dirty_lines[line % TEXT_LINES] = 1;
}

// The store offset's line under every colour-mode layout: 512 or 1024
// bytes a line.
void mark_graphic_lines(uint32_t offset, uint64_t length) {
    if (length == 0) return;
    constexpr size_t LINES = sizeof g_video.g_gvram_dirty_lines;
    const uint64_t first = offset >> 9, last = (offset + length - 1) >> 9;
    for (uint64_t line = first; line <= last && line < LINES; ++line) {
        g_video.g_gvram_dirty_lines[line] = 1;
        g_video.g_gvram_dirty_lines[line >> 1] = 1;
    }
}

// pread or pwrite until length bytes moved, the end of the file or an error.
template <typename Io, typename Ptr> uint64_t move_all(Io io, int fd, Ptr data, uint64_t length, uint64_t offset) {
    uint64_t done = 0;
    while (done < length) {
        ssize_t n = io(fd, data + done, size_t(std::min<uint64_t>(length - done, 1u << 30)), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += uint64_t(n);
    }
    return done;
}

uint64_t read_at(int fd, uint8_t* data, uint64_t length, uint64_t offset) {
    return move_all(::pread, fd, data, length, offset);
}

// No file at a name: errno of an open that found none.
bool none_named(int error) { return error == ENOENT || error == ENOTDIR; }

// The ".hdf" of unit n, else its ".xdf"; when neither opens, errno says why
// the ".hdf" did not unless only the ".xdf" is there.
DiskFile open_hard_disk(uint32_t number, DiskMode mode) {
    if (DiskFile file = disk_open_regular(disk_hard_disk_path(number, ".hdf"), mode)) return file;
    const int hdf_error = errno;
    DiskFile file = disk_open_regular(disk_hard_disk_path(number, ".xdf"), mode);
    if (!file && none_named(errno)) errno = hdf_error;
    if (file && g_hd_xdf_notice_count == 0) {
        ++g_hd_xdf_notice_count;
        host_message_box(
            "ハードディスクイメージファイルの拡張子はデフォルトを .XDFから .HDFに変更しました。\n"
            "HD0.XDF以降をHD0.HDFの様にrenameしてお使いください",
            "拡張子変更のお知らせ", MB_PLAIN);
    }
    return file;
}

OpenImageRef s_hd_held[HD_UNITS];  // held from a unit's first write or format to the exit
bool s_hd_refusal_told[HD_UNITS];

// The image file of hard-disk unit n that fd is (".hdf", else ".xdf").
std::string hard_disk_name(uint32_t n, int fd) {
    const std::string hdf = disk_hard_disk_path(n, ".hdf");
    FileId a, b;
    const bool is_hdf = file_id_named(hdf, a) && file_id_of(fd, b) && a == b;
    return is_hdf ? hdf : disk_hard_disk_path(n, ".xdf");
}

DiskFile dup_of(int fd) { return DiskFile(::fcntl(fd, F_DUPFD_CLOEXEC, 0)); }

// A descriptor of the image file hard-disk unit n writes now, under this
// run's lock: the file the unit's name names, held at its first write; a
// file put in its place since is held anew. None when it takes no writes,
// which is said once a unit, or on a host failure, which miss tells.
DiskFile hold_hard_disk(uint32_t n, HardDiskMiss& miss) {
    miss = {};
    DiskFile file = open_hard_disk(n, DiskMode::read);
    FileId id;
    if (!file || !file_id_of(file.fd(), id)) {
        miss.error = errno ? errno : EIO;
        miss.none_named = !file && none_named(miss.error);
        return {};
    }
    if (!s_hd_held[n] || s_hd_held[n]->id() != id) {
        const std::string name = hard_disk_name(n, file.fd());
        ImageOpening opening = open_image(name, {ImageUserKind::hard_disk, int(n)});
        s_hd_held[n] = std::move(opening.image);
        if (!s_hd_held[n]) {
            if (!s_hd_refusal_told[n]) {
                s_hd_refusal_told[n] = true;
                disk_tell(name + ": not written: " + (opening.protect.empty() ? opening.refused : opening.protect),
                          "HD" + std::to_string(n));
            }
            return {};
        }
    }
    DiskFile own = dup_of(s_hd_held[n]->fd());
    if (!own) miss.error = errno;
    return own;
}

// The slot of a floppy unit word naming drive 0-3 that holds or held an
// image, else nullptr.
FdMedia* floppy_slot(uint32_t unit) {
    const uint32_t drive = disk_unit_number(unit);
    if (disk_unit_kind(unit) != DiskUnitKind::floppy || drive >= FD_DRIVES) return nullptr;
    FdMedia* slot = &g_fd_media[drive];
    return slot->state || slot->inserted ? slot : nullptr;
}

// The drive's held image file, when the drive's name still names it: one
// that no longer is (removed, or another file put in its place) is let go,
// and the drive takes no more writes, said once.
bool slot_holds_named(FdMedia& slot) {
    if (!slot.held) return false;
    if (slot.held->named()) return true;
    slot.held.reset();
    slot.media |= FD_MEDIA_READ_ONLY;
    const int drive = int(&slot - g_fd_media);
    disk_tell(slot.name + ": drive " + std::to_string(drive) + " takes no more writes: " + IMAGE_NAME_MOVED,
              "FD" + std::to_string(drive));
    return false;
}

// The file a floppy call reaches: the held image itself (a raw image) or,
// for a converted ".DIM", its temporary image. Only a held image is
// written; a drive holding none reads its file by name.
DiskFile open_slot(FdMedia& slot, DiskMode mode) {
    // A converted image is read from its temporary file, whatever its name names.
    const bool converted = slot.media & FD_MEDIA_TEMPORARY;
    const bool held = converted && mode == DiskMode::read ? bool(slot.held) : slot_holds_named(slot);
    if (mode == DiskMode::update && (!held || (slot.media & FD_MEDIA_READ_ONLY))) return {};
    if (held && !converted) return dup_of(slot.held->fd());
    if (converted && slot.temporary) return dup_of(slot.temporary->fd());
    if (slot.path.empty()) {
        errno = ENOENT;
        return {};
    }
    return disk_open_regular(slot.path, mode);
}

}  // namespace

DiskFile disk_open_regular(const std::string& path, DiskMode mode) {
    const int access = mode == DiskMode::update ? O_RDWR : O_RDONLY;
    DiskFile file(g_disk_open_fn(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st;
    if (!file || ::fstat(file.fd(), &st) != 0) return {};
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EPERM;  // as fopen_regular says it
        return {};
    }
    return file;
}

std::string disk_hard_disk_path(uint32_t number, const char* extension) {
    return path_join(g_start_dir, "hd" + std::to_string(number) + extension);
}

DiskFile disk_open_image(uint32_t unit, DiskMode mode) {
    if (disk_unit_kind(unit) == DiskUnitKind::hard_disk) {
        const uint32_t n = disk_unit_number(unit);
        HardDiskMiss miss;
        return mode == DiskMode::update ? hold_hard_disk(n, miss) : open_hard_disk(n, mode);
    }
    FdMedia* slot = floppy_slot(unit);
    if (!slot) return {};
    DiskFile file = open_slot(*slot, mode);
    if (!file && mode == DiskMode::read && !disk_out_of_descriptors(errno)) {
        slot->state = FD_STATE_EMPTY;
        slot->inserted = 0;
    }
    return file;
}

DiskFile disk_open_floppy_image(uint32_t unit, DiskMode mode) {
    FdMedia* slot = floppy_slot(unit);
    return slot ? open_slot(*slot, mode) : DiskFile{};
}

int disk_probe_writable(uint32_t unit) {
    if (!disk_open_floppy_image(unit, DiskMode::read)) return -1;
    FdMedia* slot = floppy_slot(unit);
    return slot_holds_named(*slot) && !(slot->media & FD_MEDIA_READ_ONLY) ? 0 : 1;
}

void disk_check_floppy_named(int drive) {
    if (drive >= 0 && drive < FD_DRIVES && g_fd_media[drive].held) slot_holds_named(g_fd_media[drive]);
}

DiskFile disk_hold_hard_disk(uint32_t n, HardDiskMiss& miss) { return hold_hard_disk(n, miss); }

bool disk_hard_disk_held(uint32_t n) { return n < HD_UNITS && s_hd_held[n]; }

bool g_hd_write_failure_told[HD_UNITS];

std::string disk_hard_disk_held_name(uint32_t n) {
    return n < HD_UNITS && s_hd_held[n] ? s_hd_held[n]->name() : disk_hard_disk_path(n, ".hdf");
}

void disk_release_hard_disks() {
    for (uint32_t n = 0; n < HD_UNITS; ++n) {
        s_hd_held[n].reset();
        s_hd_refusal_told[n] = false;
        g_hd_write_failure_told[n] = false;
    }
}

void disk_tell(const std::string& text, const std::string& caption) {
    log_add_line(text);
    host_message_box(text.c_str(), caption.c_str(), MB_WARNING);
}

int disk_image_present(uint32_t unit) { return disk_open_image(unit, DiskMode::read) ? 1 : 0; }

uint64_t disk_read_to_memory(uint32_t address, uint32_t length, const DiskFile& file, uint64_t offset) {
    const uint32_t a = address & 0xFFFFFF;
    const uint64_t end = uint64_t(a) + length;
    const Area ram{g_machine.main_ram, 0, g_machine.main_ram_size};
    const Area text{g_tvram, TVRAM_BASE, TVRAM_BASE + TVRAM_SIZE};
    const Area graphic{g_gvram, GVRAM_BASE, GVRAM_DIRECT_END};
    if (holds(ram, a, end)) return read_at(file.fd(), g_machine.main_ram + a, length, offset);
    if (holds(text, a, end)) {
        uint64_t n = read_at(file.fd(), g_tvram + (a - TVRAM_BASE), length, offset);
        mark_text_lines(a - TVRAM_BASE, n);
        return n;
    }
    if (holds(graphic, a, end)) {
        uint64_t n = read_at(file.fd(), g_gvram + (a - GVRAM_BASE), length, offset);
        mark_graphic_lines(a - GVRAM_BASE, n);
        return n;
    }
    std::vector<uint8_t> chunk(std::min<uint64_t>(length, BUS_CHUNK));
    uint64_t done = 0;
    while (done < length) {
        const uint64_t want = std::min<uint64_t>(length - done, BUS_CHUNK);
        const uint64_t got = read_at(file.fd(), chunk.data(), want, offset + done);
        for (uint64_t i = 0; i < got; ++i) mem_write_byte_c(chunk[i], uint32_t(a + done + i));
        done += got;
        if (got < want) break;
    }
    return done;
}

std::FILE* disk_stream_from_start(int fd) {
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::FILE* f = own >= 0 ? ::fdopen(own, "rb") : nullptr;
    if (!f && own >= 0) ::close(own);
    if (f && std::fseek(f, 0, SEEK_SET) != 0) {
        const int err = errno;
        std::fclose(f);
        errno = err;
        return nullptr;
    }
    return f;
}

uint64_t disk_write_at(const DiskFile& file, const uint8_t* data, uint64_t length, uint64_t offset) {
    return move_all(::pwrite, file.fd(), data, length, offset);
}

DiskWrite disk_write_keeping(const DiskFile& file, const uint8_t* data, uint64_t length, uint64_t offset,
                             const uint8_t* gap_fill) {
    struct stat st {};
    if (length == 0) return DiskWrite::written;
    if (::fstat(file.fd(), &st) != 0) return DiskWrite::failed;
    const uint64_t end = uint64_t(st.st_size);
    std::vector<uint8_t> kept(offset < end ? std::min(length, end - offset) : 0);
    if (read_at(file.fd(), kept.data(), kept.size(), offset) != kept.size()) {
        errno = EIO;
        return DiskWrite::failed;
    }
    errno = 0;
    bool ok = true;
    if (gap_fill && offset > end) {
        const std::vector<uint8_t> fill(offset - end, *gap_fill);
        ok = disk_write_at(file, fill.data(), fill.size(), end) == fill.size();
    }
    const uint64_t done = ok ? disk_write_at(file, data, length, offset) : 0;
    if (done == length) return DiskWrite::written;
    // What was written over goes back; what grew the file is cut off.
    const int err = errno ? errno : EIO;
    const uint64_t over = std::min<uint64_t>(done, kept.size());
    const bool restored =
        disk_write_at(file, kept.data(), over, offset) == over && ::ftruncate(file.fd(), off_t(end)) == 0;
    errno = err;
    return restored ? DiskWrite::failed : DiskWrite::failed_changed;
}

const uint8_t* disk_write_source(uint32_t address, uint32_t length) {
    const uint32_t a = address & 0xFFFFFF;
    const uint64_t end = uint64_t(a) + length;
    const Area areas[] = {
        {g_machine.main_ram, 0, g_machine.main_ram_size}, {g_tvram, TVRAM_BASE, TVRAM_BASE + TVRAM_SIZE},
        {g_gvram, GVRAM_BASE, GVRAM_DIRECT_END},          {g_sram, SRAM_BASE, SRAM_BASE + SRAM_SIZE},
        {g_cgrom, CGROM_BASE, CGROM_BASE + CGROM_SIZE},   {g_iplrom, IPLROM_BASE, IPLROM_BASE + IPLROM_SIZE},
    };
    for (const Area& area : areas)
        if (holds(area, a, end)) return area.base + (a - area.start);
    return nullptr;
}

int64_t disk_write_from_memory(uint32_t address, uint32_t length, const DiskFile& file, uint64_t offset) {
    const uint8_t* source = disk_write_source(address, length);
    return source ? int64_t(disk_write_at(file, source, length, offset)) : -1;
}
