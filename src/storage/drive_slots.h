// The four floppy drive slots and the hard-disk LED, through which the disk
// calls find their image files and the disk panel shows them: insert, eject
// and the change state. An insert or an eject sets the drive's bit in the
// interface notice (g_ui_notice.media_changed).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "storage/open_images.h"

inline constexpr int FD_DRIVES = 4;
inline constexpr const char* FD_NO_DISK = "no disk";

// FdMedia::state
inline constexpr int32_t FD_STATE_EMPTY = 0;
inline constexpr int32_t FD_STATE_INSERTED = 1;  // above 1: an access-LED countdown
// FdMedia::flags (drive-check status bits)
inline constexpr int32_t FD_FLAG_WRITE_PROTECT = 0x08;      // bit 3: the chooser's read-only box
inline constexpr int32_t FD_FLAG_EJECT_INHIBIT = 0x40;      // bit 6: set by the drive-check call
inline constexpr int32_t FD_FLAG_BLINK_EMPTY = 0x80;        // bit 7: LED blinks while empty
inline constexpr int32_t FD_FLAGS_CLEARED_BY_EJECT = 0x0B;  // bits 0, 1 and 3
// FdMedia::media: bits 0-1 the ".DIM" type, bit 7 path is a temporary image to delete.
inline constexpr int32_t FD_MEDIA_DIM_TYPE = 0x03;
inline constexpr int32_t FD_MEDIA_TEMPORARY = 0x80;
inline constexpr int32_t FD_MEDIA_WRITTEN = 0x40;  // bit 6: a disk call wrote the temporary image
// bit 5: the image takes no writes: a ".DIM" that cannot be written back, or
// a file another run holds the lock of
inline constexpr int32_t FD_MEDIA_READ_ONLY = 0x20;
// Tracks a slot keeps marks for: more than cylinders 0-80 of two heads.
inline constexpr int FD_TRACK_MARKS = 256;

struct FdMedia {
    std::string name;  // the image as chosen; saved as FD0-FD3; "no disk" after an eject
    std::string path;  // the file the disk calls open (a converted ".DIM" image is a temporary file)
    int32_t state;
    int32_t inserted;  // set by an insertion, taken by panel_take_media_changed
    int32_t tick;      // counted down by panel_tick_leds
    int32_t flags;
    int32_t media;
    int32_t ejected;                                 // set by an eject, read by the drive check
    int32_t tracks = 0;                              // tracks of the converted temporary image when made
    std::bitset<FD_TRACK_MARKS> written = {};        // tracks a disk call wrote since the insertion
    uint32_t insertions = 0;                         // counted up by every insertion
    std::shared_ptr<OpenImage> held = {};            // the image file held for writing, until the eject
    std::shared_ptr<const DiskFile> temporary = {};  // a converted image's temporary file, open until the eject
    bool write_failure_told = false;                 // a failed write was said; cleared by one that succeeds
    FileStamp taken = {};  // the image file as read at the insertion, or as the drive last let go of its lock
};

extern FdMedia g_fd_media[FD_DRIVES];
extern FdMedia g_hd_media;  // only its state: the hard-disk LED

// Ejects drive: deletes its temporary image (written back into its ".DIM"
// first when a disk call wrote it), names it "no disk".
void panel_eject(int drive);
// Inserts file_name into drive (0-3). An empty name does nothing; a file
// that is not a regular file or does not open leaves the drive ejected. A
// name holding ".DIM" (any case) is converted to a plain temporary image
// first; a failed conversion leaves the drive ejected and no temporary
// file; one that could not be written back goes in write-protected (see
// panel_take_insert_notice). Answers why the image was not inserted, empty when it was (or the
// name was empty).
std::string panel_insert_image(std::string_view file_name, int drive);
// The same, but a file that cannot be inserted changes nothing: the drive
// keeps what it held. Answers why it was refused ("no file named" for an
// empty name).
std::string panel_replace_image(std::string_view file_name, int drive);
// "NAME: cannot be put in drive N: why", the words of every refusal.
std::string panel_refusal_text(std::string_view file_name, int drive, std::string_view why);
// Inserts the names of the four slots into their drives; answers each
// drive's panel_insert_image.
std::array<std::string, FD_DRIVES> panel_insert_all();
// The chooser's read-only box (FD_FLAG_WRITE_PROTECT): a write-protected
// drive lets go of its image's lock, since a reader holds up no other run.
// Taken off, the lock is taken again: a file that changed since the drive
// read it or let go (another writer meanwhile) is put in anew as an
// insertion puts it (a ".DIM" converted again; a write-protected drive has
// no writes of its own to lose), an unchanged one keeps what the drive
// holds. When another run holds it, or it no longer goes in, the drive
// stays write-protected with what it holds, said once: as an insertion
// says it, or "NAME: drive N stays write-protected: why".
void panel_set_write_protect(int drive, bool on);
// 1 once after an insertion (the inserted flag cleared), else 0.
int panel_take_media_changed(int drive);
// Counts each floppy slot's tick down by one where it is nonzero.
void panel_tick_leds();
// Every floppy slot marked inserted with tick, flags and media cleared, the
// hard-disk LED off; names and paths stay.
void panel_reset_media();
// At exit: deletes every temporary converted image, written back first
// when a disk call wrote it, and lets go of every image's lock.
void panel_close_media();
// From now on a run that ends another way than through panel_close_media
// still does what it does: every written ".DIM" back, no temporary image
// left. By exit() (a library ending the process) it runs at the exit; by
// an error in the program's own code (an exception nobody caught) it runs
// first, said on stderr, and the program then aborts.
void panel_close_media_at_any_end();
// What the last insertion said, once: a ".DIM" that could not be written
// back (a read-only file, or a folder that takes no new file in its place)
// goes in write-protected, "NAME: put in drive N write-protected: it
// cannot be written back (why)", and so does an image whose write lock
// another run holds, "NAME: put in drive N write-protected: another zolm
// is using it"; also told on stderr and in the log. An image put in
// writable is locked against other runs until its eject.
std::string panel_take_insert_notice();
// True once a written ".DIM" could not be written back (its temporary
// image is kept); for the exit status.
bool panel_write_back_failed();
