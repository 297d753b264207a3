// Floppy and hard-disk image files behind the disk calls, and the
// transfers between an image and emulated memory. An image a drive or unit
// writes is held open under the run's write lock (storage/open_images.h);
// each call reaches it through a descriptor of its own, closed before the
// call returns.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

// Unit word (D1.w): bits 8-11 the drive or unit, bits 12-15 its class.
inline constexpr uint32_t DISK_UNIT_CLASS = 0xF000;
inline constexpr uint32_t DISK_UNIT_HARD_DISK = 0x8000;
inline constexpr uint32_t DISK_UNIT_FLOPPY = 0x9000;  // and every word above: floppy calls
inline uint32_t disk_unit_number(uint32_t unit) { return (unit >> 8) & 15; }
// Which statuses a call answers with: floppy ones from $9000 up.
inline bool disk_is_floppy_call(uint32_t unit) { return (unit & 0xFFFF) >= DISK_UNIT_FLOPPY; }
// The drive a unit word names: class $9 a floppy drive, class $8 a hard-disk
// unit; any other class names none and reaches no image.
enum class DiskUnitKind { none, floppy, hard_disk };
inline DiskUnitKind disk_unit_kind(uint32_t unit) {
    switch (unit & DISK_UNIT_CLASS) {
    case DISK_UNIT_FLOPPY: return DiskUnitKind::floppy;
    case DISK_UNIT_HARD_DISK: return DiskUnitKind::hard_disk;
    default: return DiskUnitKind::none;
    }
}

// What a track of a floppy image holds where no data was ever written.
inline constexpr unsigned char DISK_ABSENT_FILL = 0xE5;

// Hard-disk images: 256-byte records; a byte offset must stay below 2^31.
inline constexpr uint32_t HD_RECORD_BYTES = 256;
inline constexpr uint32_t HD_RECORD_LIMIT = 1u << 23;

// "hd0.xdf".."hd15.xdf" used for want of a ".hdf": notices shown this run.
extern int g_hd_xdf_notice_count;

// An open image file (a host descriptor of a regular file), closed when it goes.
class DiskFile {
public:
    DiskFile() = default;
    explicit DiskFile(int fd) : fd_(fd) {}
    ~DiskFile();
    DiskFile(DiskFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    DiskFile& operator=(DiskFile&& other) noexcept;
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Closes now; false when the close reported an error (a write may be lost).
    bool close();

private:
    int fd_ = -1;
};

enum class DiskMode { read, update };

// Opens a regular file for reading or for update ("rb", "r+b"): never
// created, never truncated; FIFOs and devices are refused without blocking
// (errno EPERM, a folder EISDIR).
DiskFile disk_open_regular(const std::string& path, DiskMode mode);
// The host's open(2) behind disk_open_regular; a test puts a failing file
// system in its place.
using DiskOpenFn = int (*)(const char* path, int flags);
extern DiskOpenFn g_disk_open_fn;
int disk_open_host(const char* path, int flags);

// An open failed for want of a descriptor (the process's or the host's),
// not for anything about the file.
inline bool disk_out_of_descriptors(int error) { return error == EMFILE || error == ENFILE; }

// The image of a unit word: for class $8 the hard-disk file of the unit,
// for class $9 floppy slot 0-3 while it holds or held an image, else none.
// A floppy image that cannot be opened for reading empties its slot (not
// when no descriptor was left: errno says so). For
// update only a held image opens: a floppy drive's from its insertion, a
// hard-disk unit's taken at its first write or format (another run's, or
// a file that takes no writes, is said once a unit and opens none). A held
// image whose name no longer names it is let go and said.
DiskFile disk_open_image(uint32_t unit, DiskMode mode);
// Floppy class ($9xxx) only; a slot is never emptied.
DiskFile disk_open_floppy_image(uint32_t unit, DiskMode mode);
// -1 no floppy image, 1 readable only, 0 writable.
int disk_probe_writable(uint32_t unit);
// Checks now, as a disk call does, that floppy drive 0-3's held image is
// still the file its name names: one that no longer is, is let go (the
// drive takes no more writes) and said.
void disk_check_floppy_named(int drive);
// 1 when disk_open_image opens the image for reading, else 0.
int disk_image_present(uint32_t unit);
inline constexpr uint32_t HD_UNITS = 16;
// Why disk_hold_hard_disk gave no image.
struct HardDiskMiss {
    int error = 0;            // errno of a host failure not yet said; 0 when its refusal was said
    bool none_named = false;  // no file at the unit's names
};
// disk_open_image(unit n, update), with why it gave none.
DiskFile disk_hold_hard_disk(uint32_t n, HardDiskMiss& miss);
// Whether hard-disk unit n holds an image (from its first write or format).
bool disk_hard_disk_held(uint32_t n);
// The file hard-disk unit n writes (held at its first write).
std::string disk_hard_disk_held_name(uint32_t n);
// A failed write to unit n was said; cleared by one that succeeds.
extern bool g_hd_write_failure_told[HD_UNITS];
// Lets go of the hard-disk images' locks (at exit).
void disk_release_hard_disks();
// Tells the user of a disk refusal or failure: in the log, and in a box
// (stderr without a window).
void disk_tell(const std::string& text, const std::string& caption);
// The hard-disk image path of unit 0-15 with extension ".hdf" or ".xdf".
std::string disk_hard_disk_path(uint32_t number, const char* extension);

// A stream of its own on the file open in fd, at its start; nullptr (errno) when none.
std::FILE* disk_stream_from_start(int fd);

// pwrite until all is written or an error; the bytes written.
uint64_t disk_write_at(const DiskFile& file, const uint8_t* data, uint64_t length, uint64_t offset);

// Writes length bytes at offset, the gap between the file's end and offset
// first filled with gap_fill (when given; else the host leaves zeros). A
// write of nothing changes nothing. When a write fails the file is put
// back as it was, size and bytes, and errno says why.
enum class DiskWrite { written, failed, failed_changed /* and could not be put back */ };
DiskWrite disk_write_keeping(const DiskFile& file, const uint8_t* data, uint64_t length, uint64_t offset,
                             const uint8_t* gap_fill);

// Reads length bytes at offset of the file into emulated memory at address
// (cut to 24 bits): straight into main RAM, text VRAM or graphic VRAM when
// the whole range lies in one of them (the VRAM lines are marked for the
// picture), else through the bus byte by byte, 64 KB at a time. Returns the
// bytes read (short at the end of the file).
uint64_t disk_read_to_memory(uint32_t address, uint32_t length, const DiskFile& file, uint64_t offset);
// The host bytes of length bytes of emulated memory at address (cut to 24
// bits) when the whole range lies in main RAM, VRAM, SRAM or a ROM image,
// else nullptr: a write to an image takes its bytes only from there.
const uint8_t* disk_write_source(uint32_t address, uint32_t length);
// Writes length bytes from emulated memory to the file at offset, when the
// whole range lies in main RAM, VRAM, SRAM or a ROM image; -1 otherwise
// (nothing written). Returns the bytes written.
int64_t disk_write_from_memory(uint32_t address, uint32_t length, const DiskFile& file, uint64_t offset);
