// Files: create, open and close fill file control blocks and the table of
// open files; read, write, seek and file date work on the host file found
// at open, held open in the table until the close.
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "core/bus.h"
#include "host/sjis_text.h"
#include "storage/windrv_internal.h"
#include "storage/windrv_names.h"
#include "storage/windrv_scan.h"

namespace {

// File control block.
constexpr uint32_t FCB_SIZE = 73;
constexpr uint32_t FCB_POSITION = 6;
constexpr uint32_t FCB_MODE = 14;
constexpr uint32_t FCB_CLEARED = 32, FCB_CLEARED_SIZE = 4;
constexpr uint32_t FCB_NAME1 = 36;
constexpr uint32_t FCB_EXT = 44;
constexpr uint32_t FCB_ATTRIBUTE = 47;
constexpr uint32_t FCB_NAME2 = 48;
constexpr uint32_t FCB_TIME = 58;
constexpr uint32_t FCB_DATE = 60;
constexpr uint32_t FCB_FILE_SIZE = 64;
constexpr uint32_t FCB_KEY = 68;
constexpr uint32_t FCB_DRIVE = 72;

constexpr uint8_t MODE_READ = 0;
constexpr uint8_t MODE_WRITE = 1, MODE_READ_WRITE = 2;
constexpr uint8_t NOT_FOR_WRITING = DOS_ATTR_READ_ONLY | DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM;
constexpr uint32_t LENGTH_LIMIT = 0x0FFFFFFE;  // longer reads take the whole file
constexpr uint8_t SEEK_FROM_START = 0, SEEK_FROM_HERE = 1, SEEK_FROM_END = 2;
constexpr mode_t NEW_FILE_MODE = 0666, NEW_READ_ONLY_MODE = 0444;
constexpr uint32_t GUEST_ADDRESS_MASK = 0xFFFFFF;
constexpr int64_t POSITION_LIMIT = 0xFFFFFFFF;

struct Fcb {
    uint8_t b[FCB_SIZE];
    uint32_t position() const { return be_read32(b + FCB_POSITION); }
    uint32_t size() const { return be_read32(b + FCB_FILE_SIZE); }
    void set_position(uint32_t v) { be_write32(b + FCB_POSITION, v); }
    void set_size(uint32_t v) { be_write32(b + FCB_FILE_SIZE, v); }
};

bool load_fcb(uint32_t addr, Fcb& fcb) {
    if (!windrv_reachable(addr, FCB_SIZE)) return false;
    windrv_guest_read(addr, fcb.b, FCB_SIZE);
    return true;
}
void store_fcb(uint32_t addr, const Fcb& fcb) { windrv_guest_write(addr, fcb.b, FCB_SIZE); }

// k = k * 7 + c over the path's bytes taken as signed, in 32 bits.
uint32_t path_key(const char* path) {
    uint32_t k = 0;
    for (const char* p = path; *p; p++) k = k * 7 + uint32_t(int32_t(int8_t(*p)));
    return k;
}

// The host file of each entry, open from the open (or create) to the close.
UniqueFd s_held[WINDRV_OPEN_FILES];

UniqueFd& held_fd(const WinDrvOpenFile& f) { return s_held[&f - g_windrv.files]; }

// A 68000 address: the top byte goes nowhere.
uint32_t block_address(uint32_t addr) { return addr & GUEST_ADDRESS_MASK; }

// The open file of the block at addr: the entry taken for that very block
// while it is open, whatever names other entries bear.
WinDrvOpenFile* open_file_of(uint32_t addr) {
    for (WinDrvOpenFile& f : g_windrv.files)
        if (f.in_use && f.fcb == block_address(addr)) return &f;
    return nullptr;
}

// The entry an open with the block at addr takes: the block's own (the file
// it held is closed), else a free one; none when every entry holds a file.
WinDrvOpenFile* entry_for_open(uint32_t addr) {
    if (WinDrvOpenFile* f = open_file_of(addr)) return f;
    for (WinDrvOpenFile& f : g_windrv.files)
        if (!f.in_use) return &f;
    return nullptr;
}

// The host file at rel as a regular file, opened for reading only, or for
// writing (and reading where it lets); its status in st.
UniqueFd open_for_entry(unsigned unit, const std::string& rel, bool writing, struct stat& st) {
    const ConfinedRoot& root = windrv_root(unit);
    UniqueFd path = root.open_beneath(rel, O_PATH);
    if (!path || fstat(path.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    constexpr int FOR_WRITING[] = {O_RDWR, O_WRONLY}, FOR_READING[] = {O_RDONLY};
    for (int access : writing ? std::span<const int>(FOR_WRITING) : std::span<const int>(FOR_READING)) {
        UniqueFd fd = root.open_beneath(rel, access | O_NONBLOCK | O_NOCTTY);
        if (fd && fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) return fd;
    }
    return {};
}

// Fills the FCB from the host file and gives it entry f, which keeps fd.
int32_t open_fcb(const WinDrvRequest& r, const Located& at, const struct stat& st, uint8_t attribute, Fcb& fcb,
                 WinDrvOpenFile& f, UniqueFd fd) {
    std::string rel = windrv_join(at.dir.rel, at.host);
    if (rel.size() >= WINDRV_HOST_PATH_MAX || at.entry_path.size() >= WINDRV_PATH_SIZE) return WINDRV_FAIL;
    FcbNameFields names = windrv_host_name_fields(at.sjis, windrv_longname());
    fcb.set_position(0);
    fcb.b[FCB_ATTRIBUTE] = attribute;
    std::memset(fcb.b + FCB_CLEARED, 0, FCB_CLEARED_SIZE);
    std::memcpy(fcb.b + FCB_NAME1, names.name1, sizeof names.name1);
    std::memcpy(fcb.b + FCB_EXT, names.ext, sizeof names.ext);
    std::memcpy(fcb.b + FCB_NAME2, names.name2, sizeof names.name2);
    fcb.set_size(uint32_t(uint64_t(st.st_size)));
    DosTime t = dos_time_from_host(st.st_mtime);
    be_write16(fcb.b + FCB_TIME, t.time);
    be_write16(fcb.b + FCB_DATE, t.date);

    f = WinDrvOpenFile{};
    held_fd(f) = std::move(fd);
    f.unit = r.unit;
    f.fcb = block_address(r.arg3);
    f.drive = at.drive;
    std::memcpy(f.path, at.entry_path.c_str(), at.entry_path.size() + 1);
    std::memcpy(f.host_path, rel.c_str(), rel.size() + 1);
    std::memcpy(f.name1, names.name1, sizeof f.name1);
    std::memcpy(f.ext, names.ext, sizeof f.ext);
    std::memcpy(f.name2, names.name2, sizeof f.name2);
    f.in_use = uint16_t(std::max<size_t>(1, at.entry_path.size() + at.sjis.size()));
    f.sequence = g_windrv.open_counter++;
    f.key = path_key(f.path);
    be_write32(fcb.b + FCB_KEY, f.key);
    fcb.b[FCB_DRIVE] = uint8_t(f.drive);
    return WINDRV_OK;
}

}  // namespace

void windrv_close_files() {
    for (UniqueFd& fd : s_held) fd.reset();
    std::memset(g_windrv.files, 0, sizeof g_windrv.files);
    g_windrv.open_counter = 0;
}

int32_t windrv_cmd_open(const WinDrvRequest& r) {
    Fcb fcb;
    if (!load_fcb(r.arg3, fcb)) return WINDRV_FAIL;
    Located at;
    Locate found = windrv_locate(r, r.arg1, true, true, at);
    if (found == Locate::Unreachable) return WINDRV_FAIL;
    struct stat st;
    if (found != Locate::Found || !windrv_stat(r, windrv_join(at.dir.rel, at.host), st) || !S_ISREG(st.st_mode))
        return WINDRV_NOT_FOUND;
    uint8_t attribute = windrv_host_attribute(st);
    uint8_t mode = fcb.b[FCB_MODE];
    bool writing = mode == MODE_WRITE || mode == MODE_READ_WRITE;
    if (writing && (attribute & NOT_FOR_WRITING)) return WINDRV_NOT_FOUND;
    const std::string rel = windrv_join(at.dir.rel, at.host);
    if (writing && windrv_path_in_use(r.unit, rel)) return WINDRV_IN_USE;
    WinDrvOpenFile* f = entry_for_open(r.arg3);
    if (!f) return WINDRV_TOO_MANY_OPEN;
    UniqueFd fd = open_for_entry(r.unit, rel, mode != MODE_READ, st);
    if (!fd) return WINDRV_NOT_FOUND;
    int32_t result = open_fcb(r, at, st, windrv_host_attribute(st), fcb, *f, std::move(fd));
    if (result == WINDRV_OK) store_fcb(r.arg3, fcb);
    return result;
}

// Mode 0 truncates an existing file and creates none; any other mode
// creates a missing file and leaves an existing one as it is. An existing
// file held as an image is refused either way. The read-only attribute
// takes every write permission off the file (the block still writes it);
// where the host refuses that, the block shows the file writable.
int32_t windrv_cmd_create(const WinDrvRequest& r) {
    Fcb fcb;
    if (!load_fcb(r.arg3, fcb)) return WINDRV_FAIL;
    Located at;
    Locate found = windrv_locate(r, r.arg1, true, false, at);
    if (found != Locate::Found && found != Locate::Missing) return WINDRV_FAIL;
    if (!windrv_name_fits(at.asked)) return WINDRV_FAIL;
    std::string rel = windrv_join(at.dir.rel, at.host);
    struct stat st;
    if (found == Locate::Found && (!windrv_stat(r, rel, st) || !S_ISREG(st.st_mode))) return WINDRV_FAIL;
    WinDrvOpenFile* f = entry_for_open(r.arg3);
    if (!f) return WINDRV_TOO_MANY_OPEN;
    const bool keep = r.arg2 != 0, read_only = r.byte13 & DOS_ATTR_READ_ONLY;
    const int flags = (keep ? O_CREAT : 0) | O_NONBLOCK | O_NOCTTY;
    const ConfinedRoot& root = windrv_root(r.unit);
    UniqueFd fd = root.open_beneath(rel, flags | O_RDWR, read_only ? NEW_READ_ONLY_MODE : NEW_FILE_MODE);
    if (!fd && keep && read_only) fd = root.open_beneath(rel, flags | O_RDONLY, NEW_READ_ONLY_MODE);
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return WINDRV_FAIL;
    // Truncated only once it is known to be no held image.
    if (found == Locate::Found && windrv_in_use(r.unit, rel, fd.get(), st)) return WINDRV_IN_USE;
    if (!keep && (ftruncate(fd.get(), 0) != 0 || fstat(fd.get(), &st) != 0)) return WINDRV_FAIL;
    uint8_t attribute = r.byte13;
    if (read_only && (st.st_mode & HOST_ALL_WRITE) &&
        (fchmod(fd.get(), st.st_mode & ~HOST_ALL_WRITE & HOST_PERMISSION_BITS) != 0 || fstat(fd.get(), &st) != 0))
        attribute &= uint8_t(~DOS_ATTR_READ_ONLY);
    int32_t result = open_fcb(r, at, st, attribute, fcb, *f, std::move(fd));
    if (result == WINDRV_OK) store_fcb(r.arg3, fcb);
    return result;
}

int32_t windrv_cmd_close(const WinDrvRequest& r) {
    WinDrvOpenFile* f = open_file_of(r.arg3);
    if (!f) return WINDRV_FAIL;
    f->in_use = 0;
    return held_fd(*f).reset() ? WINDRV_OK : WINDRV_FAIL;
}

int32_t windrv_cmd_read(const WinDrvRequest& r) {
    Fcb fcb;
    if (!load_fcb(r.arg3, fcb)) return WINDRV_FAIL;
    WinDrvOpenFile* f = open_file_of(r.arg3);
    uint32_t length = r.arg2;
    if (length > LENGTH_LIMIT) length = fcb.size();
    length = uint32_t(std::min<int64_t>(length, POSITION_LIMIT - fcb.position()));
    if (!f || !windrv_reachable(r.arg1, length)) return WINDRV_FAIL;
    const int fd = held_fd(*f).get();
    uint8_t* ram = windrv_guest_ram(r.arg1, length);
    std::vector<uint8_t> staged(ram ? 0 : length);
    uint8_t* dst = ram ? ram : staged.data();
    uint32_t done = 0;
    while (done < length) {
        ssize_t n = pread(fd, dst + done, length - done, off_t(fcb.position()) + done);
        if (n <= 0) {
            if (n < 0 && done == 0) return WINDRV_FAIL;
            break;
        }
        done += uint32_t(n);
    }
    if (!ram) windrv_guest_write(r.arg1, staged.data(), done);
    fcb.set_position(fcb.position() + done);
    store_fcb(r.arg3, fcb);
    return int32_t(done);
}

// Writes in place from the position; the FCB size grows with it. Nothing
// is written that would carry the position past 32 bits.
int32_t windrv_cmd_write(const WinDrvRequest& r) {
    Fcb fcb;
    if (!load_fcb(r.arg3, fcb)) return WINDRV_FAIL;
    uint32_t length = r.arg2;
    WinDrvOpenFile* f = open_file_of(r.arg3);
    if (length > LENGTH_LIMIT || !windrv_reachable(r.arg1, length) || !f) return WINDRV_FAIL;
    if (length == 0) return 0;
    if (int64_t(fcb.position()) + length > POSITION_LIMIT) return WINDRV_FAIL;
    const uint8_t* ram = windrv_guest_ram(r.arg1, length);
    std::vector<uint8_t> staged(ram ? 0 : length);
    if (!ram) windrv_guest_read(r.arg1, staged.data(), length);
    const uint8_t* src = ram ? ram : staged.data();
    const int fd = held_fd(*f).get();
    struct stat st;
    if (fstat(fd, &st) != 0) return WINDRV_FAIL;
    if (windrv_in_use(f->unit, f->host_path, fd, st)) return WINDRV_IN_USE;
    uint32_t done = 0;
    while (done < length) {
        ssize_t n = pwrite(fd, src + done, length - done, off_t(fcb.position()) + done);
        if (n <= 0) break;
        done += uint32_t(n);
    }
    if (done == 0) return WINDRV_FAIL;
    fcb.set_position(fcb.position() + done);
    if (fcb.position() > fcb.size()) fcb.set_size(fcb.position());
    store_fcb(r.arg3, fcb);
    return int32_t(done);
}

// From the start, from the position or from the end, the offset signed
// each way; nowhere outside the file.
int32_t windrv_cmd_seek(const WinDrvRequest& r) {
    Fcb fcb;
    if (!load_fcb(r.arg3, fcb) || !open_file_of(r.arg3)) return WINDRV_FAIL;
    const int64_t offset = int32_t(r.arg2), size = fcb.size();
    int64_t target;
    switch (r.byte13) {
    case SEEK_FROM_START: target = offset; break;
    case SEEK_FROM_HERE: target = int64_t(fcb.position()) + offset; break;
    case SEEK_FROM_END: target = size + offset; break;
    default: return WINDRV_BAD_PARAMETER;
    }
    if (target < 0 || target > size) return WINDRV_BAD_SEEK;
    fcb.set_position(uint32_t(target));
    store_fcb(r.arg3, fcb);
    return int32_t(uint32_t(target));
}

// Mode 0 reads the file's time into the FCB; any other mode sets the
// file's access and modification times from it.
int32_t windrv_cmd_filedate(const WinDrvRequest& r) {
    Fcb fcb;
    if (!load_fcb(r.arg3, fcb)) return WINDRV_FAIL;
    const WinDrvOpenFile* f = open_file_of(r.arg3);
    if (!f) return WINDRV_FAIL;
    const int fd = held_fd(*f).get();
    struct stat st;
    if (fstat(fd, &st) != 0) return WINDRV_NOT_FOUND;
    if (fcb.b[FCB_MODE] == MODE_READ) {
        DosTime t = dos_time_from_host(st.st_mtime);
        be_write16(fcb.b + FCB_TIME, t.time);
        be_write16(fcb.b + FCB_DATE, t.date);
        store_fcb(r.arg3, fcb);
        return WINDRV_OK;
    }
    std::time_t when;
    DosTime given = {uint16_t(be_read16(fcb.b + FCB_TIME)), uint16_t(be_read16(fcb.b + FCB_DATE))};
    if (!dos_time_to_host(given, when)) return WINDRV_FAIL;
    if (windrv_in_use(f->unit, f->host_path, fd, st)) return WINDRV_IN_USE;
    timespec times[2] = {{when, 0}, {when, 0}};
    return futimens(fd, times) == 0 ? WINDRV_OK : WINDRV_FAIL;
}
