// The disk workers: positions, statuses and transfers of the floppy and
// hard-disk IOCS calls.
#include "storage/disk_iocs.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/cpu_regs.h"
#include "machine/settings.h"
#include "storage/disk_image.h"
#include "storage/drive_slots.h"
#include "storage/virus_warning.h"

namespace {

constexpr uint32_t FD_SECTOR_CODES = 4;  // N 0-3: 128 << N bytes
constexpr uint32_t HD_BOOT_LAST = 3;     // records 0-3
constexpr uint32_t HD_SECOND_BOOT_FIRST = 33, HD_SECOND_BOOT_LAST = 36;
constexpr int64_t FD_BOOT_SECTOR = 0;
constexpr uint32_t HD_FORMAT_BYTES = 33 * HD_RECORD_BYTES;


uint32_t unit_word() { return cpu_d(1) & 0xFFFF; }
uint32_t drive_of_unit() { return disk_unit_number(unit_word()); }
FdMedia& slot_of_unit() { return g_fd_media[drive_of_unit() & 3]; }

// A floppy position from D2, with the sector index s.
struct FloppyPosition {
    bool ok;
    int64_t s;
    FloppyGeometry g;
};

FloppyPosition floppy_position(bool transfer) {
    const FloppyGeometry g = FD_GEOMETRY[slot_of_unit().media & FD_MEDIA_DIM_TYPE];
    const uint32_t d2 = cpu_d(2);
    const uint32_t c = (d2 >> 16) & 255, h = (d2 >> 8) & 1, r = d2 & 255;
    const int64_t s = int64_t(FD_HEADS * c + h) * g.spt + r - 1;
    const bool ok = c <= FD_LAST_CYLINDER && r <= g.spt && !(transfer && s < 0);
    return {ok, s, g};
}

// The sector index of the last sector of n bytes from p (p's own for none).
// Signed, truncating arithmetic.
int64_t floppy_last_sector(const FloppyPosition& p, uint32_t n) { return p.s + (int64_t(n) - 1) / p.g.sector_bytes; }

// The position of the last sector of n bytes from p: D2 rewritten when
// asked, the cylinder returned.
uint32_t floppy_result(const FloppyPosition& p, uint32_t n, bool update) {
    const int64_t last = floppy_last_sector(p, n);
    const int64_t t = last / p.g.spt;
    const uint32_t c = uint32_t(t / 2), h = uint32_t(t & 1), r = uint32_t(last % p.g.spt + 1);
    if (update) {
        cpu_d(2) = (cpu_d(2) & 0xFF000000) | c << 16 | h << 8 | (r & 0xFF);
        cpu_d(3) = 0;
        cpu_a(1) += n;
    }
    return c;
}

// The record n bytes from record D2 end on (D2 itself for none).
uint64_t hard_disk_last_record(uint32_t n) { return cpu_d(2) + (n == 0 ? 0 : (uint64_t(n) - 1) / HD_RECORD_BYTES); }

uint32_t hard_disk_result(uint32_t n) {
    cpu_d(2) = uint32_t(hard_disk_last_record(n));
    cpu_d(3) = 0;
    cpu_a(1) += n;
    return 0;
}

uint64_t hard_disk_offset() { return uint64_t(cpu_d(2)) * HD_RECORD_BYTES; }
// A transfer of n bytes from record D2 ends below record 2^23.
bool hard_disk_range_ok(uint32_t n) { return hard_disk_last_record(n) < HD_RECORD_LIMIT; }

// Whether records or sectors first..last meet the guarded guard_first..guard_last.
bool touches(int64_t first, int64_t last, int64_t guard_first, int64_t guard_last) {
    return first <= guard_last && last >= guard_first;
}

uint32_t drive_status(uint32_t base) { return (base + drive_of_unit()) << 24; }

uint32_t read_call() {
    const uint32_t length = cpu_d(3);
    if (disk_is_floppy_call(unit_word())) {
        const FloppyPosition p = floppy_position(true);
        if (!p.ok) return DISK_REFUSED;
        DiskFile file = disk_open_image(unit_word(), DiskMode::read);
        if (!file) return DISK_NO_IMAGE;
        const uint64_t n = disk_read_to_memory(cpu_a(1), length, file, uint64_t(p.s) * p.g.sector_bytes);
        file.close();
        return n == length ? floppy_result(p, length, true) : DISK_REFUSED;
    }
    if (!hard_disk_range_ok(length)) return DISK_HD_ERROR;
    DiskFile file = disk_open_image(unit_word(), DiskMode::read);
    if (!file) return DISK_HD_ERROR;
    const uint64_t n = disk_read_to_memory(cpu_a(1), length, file, hard_disk_offset());
    file.close();
    return n == length ? hard_disk_result(length) : DISK_HD_ERROR;
}

// A floppy write changed the image: the slot counts as written, and so do
// the tracks of the bytes at offset (a converted image keeps them). A
// write of nothing changes nothing.
void mark_written(FdMedia& slot, uint64_t offset, uint32_t length, const FloppyGeometry& g) {
    if (length == 0) return;
    slot.media |= FD_MEDIA_WRITTEN;
    const uint64_t track_bytes = uint64_t(g.spt) * g.sector_bytes;
    const uint64_t last = std::min<uint64_t>((offset + length - 1) / track_bytes, FD_TRACK_MARKS - 1);
    for (uint64_t t = offset / track_bytes; t <= last; ++t) slot.written.set(size_t(t));
}

// Where a write goes, for what is said when it fails.
struct WriteTarget {
    std::string name, where, caption;
    bool& told;  // a failure was said; cleared by a write that succeeds
};

WriteTarget floppy_target() {
    FdMedia& slot = slot_of_unit();
    const std::string drive = std::to_string(drive_of_unit());
    return {slot.name,
            "in drive " + drive + (slot.media & FD_MEDIA_TEMPORARY ? " (its temporary image " + slot.path + ")" : ""),
            "FD" + drive, slot.write_failure_told};
}

WriteTarget hard_disk_target() {
    const uint32_t n = drive_of_unit();
    return {disk_hard_disk_held_name(n), "on hard-disk unit " + std::to_string(n), "HD" + std::to_string(n),
            g_hd_write_failure_told[n]};
}

// A write to the target failed for error: said once until a write there
// succeeds.
void tell_not_written(const WriteTarget& target, int error, DiskWrite done) {
    if (target.told) return;
    target.told = true;
    disk_tell(target.name + ": not written " + target.where + ": " + std::strerror(error ? error : EIO) +
                  (done == DiskWrite::failed ? "" : "; the image may be changed"),
              target.caption);
}

// Writes length bytes of data at offset; a failed write is said (the image
// is then as it was).
DiskWrite write_image(DiskFile& file, const uint8_t* data, uint64_t length, uint64_t offset, const uint8_t* gap_fill,
                      const WriteTarget& target) {
    DiskWrite done = disk_write_keeping(file, data, length, offset, gap_fill);
    if (done == DiskWrite::written && !file.close()) done = DiskWrite::failed_changed;
    if (done == DiskWrite::written) target.told = false;
    else tell_not_written(target, errno, done);
    return done;
}

// A floppy drive's image did not open for a write: refused, and said when
// no descriptor was left (errno), which is no fault of the image.
uint32_t floppy_not_opened() {
    if (disk_out_of_descriptors(errno)) tell_not_written(floppy_target(), errno, DiskWrite::failed);
    return DISK_REFUSED;
}

// The image hard-disk unit n writes. None when the unit has no image or
// takes no writes (said where it is opened), or on a host failure, said
// here: an image that went away from a unit that held it (removed, its
// folder moved), no descriptor left. A unit without one at its names
// counts as having none when `create` makes "hdN.hdf" for it.
DiskFile hard_disk_to_write(uint32_t n, bool create) {
    HardDiskMiss miss;
    DiskFile file = disk_hold_hard_disk(n, miss);
    if (!file && miss.none_named && create) {
        const int made = ::open(disk_hard_disk_path(n, ".hdf").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (made < 0) miss.error = errno;
        else {
            ::close(made);
            file = disk_hold_hard_disk(n, miss);
        }
    } else if (!file && miss.none_named && !disk_hard_disk_held(n)) {
        return {};  // a unit without an image
    }
    if (!file && miss.error) tell_not_written(hard_disk_target(), miss.error, DiskWrite::failed);
    return file;
}

}  // namespace

uint32_t disk_iocs_b_read() { return read_call(); }
uint32_t disk_iocs_b_readdl() { return read_call(); }

uint32_t disk_iocs_b_write() {
    const uint32_t unit = unit_word();
    if (disk_is_floppy_call(unit)) {
        const FloppyPosition p = floppy_position(true);
        if (!p.ok) return DISK_REFUSED;
        const uint64_t offset = uint64_t(p.s) * p.g.sector_bytes;
        if (offset + cpu_d(3) > floppy_disk_bytes(p.g)) return DISK_REFUSED;
        errno = 0;
        if (!disk_image_present(unit)) return floppy_not_opened();
        if (slot_of_unit().flags & FD_FLAG_WRITE_PROTECT) return DISK_REFUSED;
        DiskFile file = disk_open_image(unit, DiskMode::update);
        if (!file) return floppy_not_opened();
        const bool boot_sector = touches(p.s, floppy_last_sector(p, cpu_d(3)), FD_BOOT_SECTOR, FD_BOOT_SECTOR);
        if (boot_sector && disk_confirm_write(int32_t(drive_of_unit())) == 1) return DISK_REFUSED;
        // Nothing changes before the write is sure to be made: no gap, no mark.
        if (!disk_write_source(cpu_a(1), cpu_d(3))) return DISK_REFUSED;
        FdMedia& slot = slot_of_unit();
        const DiskWrite done = write_image(file, disk_write_source(cpu_a(1), cpu_d(3)), cpu_d(3), offset,
                                           &DISK_ABSENT_FILL, floppy_target());
        if (done != DiskWrite::failed) mark_written(slot, offset, cpu_d(3), p.g);
        if (done != DiskWrite::written) return DISK_REFUSED;
        return floppy_result(p, cpu_d(3), true);
    }
    if (!hard_disk_range_ok(cpu_d(3)) || disk_unit_kind(unit) != DiskUnitKind::hard_disk) return DISK_HD_ERROR;
    DiskFile file = hard_disk_to_write(drive_of_unit(), false);
    if (!file) return DISK_HD_ERROR;
    const int64_t first = cpu_d(2), last = int64_t(hard_disk_last_record(cpu_d(3)));
    const bool boot_area =
        touches(first, last, 0, HD_BOOT_LAST) || touches(first, last, HD_SECOND_BOOT_FIRST, HD_SECOND_BOOT_LAST);
    if (boot_area && disk_confirm_write(VIRUS_KIND_HARD_DISK) == 1) return DISK_HD_ERROR;
    const uint8_t* source = disk_write_source(cpu_a(1), cpu_d(3));
    if (!source ||
        write_image(file, source, cpu_d(3), hard_disk_offset(), nullptr, hard_disk_target()) != DiskWrite::written)
        return DISK_HD_ERROR;
    return hard_disk_result(cpu_d(3));
}

uint32_t disk_iocs_b_verify() {
    if (disk_is_floppy_call(unit_word())) {
        const FloppyPosition p = floppy_position(false);
        if (!p.ok || !disk_image_present(unit_word())) return (drive_of_unit() << 24) + DISK_VERIFY_REFUSED;
        floppy_result(p, cpu_d(3), true);
        return (drive_of_unit() << 24) + DISK_VERIFIED;
    }
    if (!disk_image_present(unit_word())) return DISK_HD_ERROR;
    return hard_disk_result(cpu_d(3));
}

uint32_t disk_iocs_b_readdi() {
    if (disk_is_floppy_call(unit_word())) {
        const FloppyPosition p = floppy_position(false);
        if (!p.ok) return DISK_REFUSED;
        if (!disk_image_present(unit_word())) return DISK_NO_IMAGE;
        return floppy_result(p, cpu_d(3), false);
    }
    return disk_image_present(unit_word()) ? 0 : DISK_HD_ERROR;
}

uint32_t disk_iocs_b_readid() {
    if (!disk_is_floppy_call(unit_word())) return DISK_REFUSED;
    const FloppyPosition p = floppy_position(false);
    const uint32_t d2 = cpu_d(2);
    const uint32_t c = (d2 >> 16) & 255, h = (d2 >> 8) & 1, code = d2 >> 24;
    if (c > FD_LAST_CYLINDER) return DISK_REFUSED;
    if (!disk_image_present(unit_word())) return DISK_NO_IMAGE;
    const int64_t index = int64_t(FD_HEADS * c + h) * p.g.spt + (int64_t(cpu_d(3)) - 1) / p.g.sector_bytes;
    uint32_t status = uint32_t(index / p.g.spt / 2);
    if (code >= FD_SECTOR_CODES || (128u << code) != p.g.sector_bytes) status |= DISK_ID_SIZE_DIFFERS;
    return status;
}

uint32_t disk_iocs_b_drvsns() {
    if (disk_image_present(unit_word())) return DISK_MEDIUM;
    return disk_is_floppy_call(unit_word()) ? DISK_FLOPPY_EMPTY : DISK_HD_ERROR;
}

uint32_t disk_iocs_b_seek() {
    const bool present = disk_image_present(unit_word());
    if (disk_is_floppy_call(unit_word())) return drive_status(present ? DISK_DRIVE_READY : DISK_DRIVE_NOT_READY);
    return present ? 0 : DISK_HD_NO_UNIT + drive_of_unit();
}

uint32_t disk_iocs_b_recali() {
    if (disk_is_floppy_call(unit_word())) {
        if (g_settings.fdnum == 0 && drive_of_unit() >= 2) return drive_status(DISK_DRIVE_ABSENT);
        return disk_iocs_b_seek();
    }
    return disk_image_present(unit_word()) ? drive_status(DISK_DRIVE_READY) : DISK_HD_NO_UNIT + drive_of_unit();
}

uint32_t disk_iocs_b_format() {
    const uint32_t unit = unit_word();
    if (disk_is_floppy_call(unit)) return DISK_REFUSED;
    if (!hard_disk_range_ok(HD_FORMAT_BYTES) || disk_unit_kind(unit) != DiskUnitKind::hard_disk) return DISK_HD_ERROR;
    // A hard-disk unit without an image gets "hdN.hdf", made here.
    DiskFile file = hard_disk_to_write(drive_of_unit(), true);
    if (!file) return DISK_HD_ERROR;
    const std::vector<uint8_t> zeros(HD_FORMAT_BYTES, 0);
    const DiskWrite done =
        write_image(file, zeros.data(), zeros.size(), hard_disk_offset(), nullptr, hard_disk_target());
    return done == DiskWrite::written ? 0 : DISK_HD_ERROR;
}

uint32_t disk_iocs_b_drvchk() {
    const uint32_t unit = unit_word();
    // Only a floppy unit word of drive 0-3 has a slot with flags and a change report.
    FdMedia* slot =
        disk_unit_kind(unit) == DiskUnitKind::floppy && drive_of_unit() < FD_DRIVES ? &slot_of_unit() : nullptr;
    const uint32_t flags = slot ? uint32_t(slot->flags) & ~7u : 0;
    uint32_t status = DISK_CHECK_EMPTY;
    if (disk_image_present(unit)) status = disk_probe_writable(unit) == 0 ? DISK_CHECK_WRITABLE : DISK_CHECK_READ_ONLY;
    switch (cpu_d(2)) {
    case DRVCHK_MEDIA_CHANGE:
        if (slot && panel_take_media_changed(int(slot - g_fd_media))) return DISK_CHECK_CHANGED;
        if (slot && slot->ejected) {
            slot->ejected = 0;
            return DISK_CHECK_CHANGED;
        }
        return DISK_CHECK_UNCHANGED;
    case DRVCHK_STATUS_MASKED: return (status | flags) & 0xF3;
    default: return status | flags;
    }
}
