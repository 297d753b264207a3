#include "storage/drive_slots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <utility>

#include "host/paths.h"
#include "machine/log_lines.h"
#include "machine/ui_notice.h"
#include "storage/dim_image.h"
#include "storage/disk_image.h"
#include "storage/disk_iocs.h"
#include "storage/open_images.h"

FdMedia g_fd_media[FD_DRIVES];
FdMedia g_hd_media;

namespace {

bool s_write_back_failed;
std::string s_insert_notice;  // what the last insertion said, until taken

bool valid_drive(int drive) { return drive >= 0 && drive < FD_DRIVES; }

std::string upper_case(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

bool names_dim_image(std::string_view name) {
    // The file's own name decides: a folder "my.dimages" does not.
    return upper_case(name.substr(name.find_last_of('/') + 1)).find(".DIM") != std::string::npos;
}

// The image extensions the drive chooser lists (any case): ".xd*", ".dim",
// ".2hd", ".dup", ".hdm".
constexpr const char* IMAGE_EXTENSIONS_TEXT = ".xdf, .dim, .2hd, .dup or .hdm";
bool has_image_extension(std::string_view name) {
    const std::string base = upper_case(name.substr(name.find_last_of('/') + 1));
    const size_t dot = base.find_last_of('.');
    if (dot == std::string::npos) return false;
    const std::string_view ext = std::string_view(base).substr(dot);
    return ext.starts_with(".XD") || ext == ".DIM" || ext == ".2HD" || ext == ".DUP" || ext == ".HDM";
}

// Why the plain file open in fd is not taken for a disk, empty when it is:
// a name with an image extension is, and so is a size of whole sectors
// that a disk holds (empty included). Anything else may be a user's
// document put in by a slip: it takes no writes.
std::string not_a_disk(const std::string& name, int fd) {
    if (has_image_extension(name)) return {};
    struct stat st;
    if (::fstat(fd, &st) != 0) return std::strerror(errno);
    const FloppyGeometry& plain = FD_GEOMETRY[0];
    const uint64_t size = uint64_t(st.st_size), disk = floppy_disk_bytes(plain);
    std::string sizes;
    if (size > disk)
        sizes = "its " + std::to_string(size) + " bytes are more than a disk holds (" + std::to_string(disk) + ")";
    else if (size % plain.sector_bytes != 0)
        sizes = "its " + std::to_string(size) + " bytes are no whole number of " + std::to_string(plain.sector_bytes) +
                "-byte sectors";
    else return {};
    return "it may be no disk image (its name has no image extension, and " + sizes +
           "); to use it as a disk, rename it with an image extension (" + IMAGE_EXTENSIONS_TEXT + ")";
}

void tell(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    log_add_line(why);
}

// Where the disk of slot, which could not go back, is kept for the user:
// "kept in PATH", a path that is there, or that it is lost.
std::string kept_text(const FdMedia& slot) {
    std::string why;
    const std::string kept = dim_keep_temporary(slot, &why);
    if (kept.empty()) return "its temporary image could not be kept (" + why + "): the disk's contents are lost";
    return "the disk's contents are kept in " + kept;
}

// Writes a written converted image back into its ".DIM"; true when done
// (or nothing was to be written back). What could not be is told once the
// temporary image is let go (`final`), the temporary image then kept.
bool write_back(FdMedia& slot, bool final) {
    if (!(slot.media & FD_MEDIA_TEMPORARY) || !(slot.media & FD_MEDIA_WRITTEN)) return true;
    std::string why;
    const DimWriteBack back = dim_write_back(slot, &why);
    if (back == DimWriteBack::written) {
        slot.media &= ~FD_MEDIA_WRITTEN;
        return true;
    }
    if (!final) return false;
    const std::string from = " from drive " + std::to_string(&slot - g_fd_media);
    switch (back) {
    case DimWriteBack::written: break;
    case DimWriteBack::image_gone:
        tell(slot.name + ": not written back" + from + ", its temporary image is gone (" + why + "); " + slot.name +
             " is left as it was");
        break;
    case DimWriteBack::image_short:
        tell(slot.name + ": not written back" + from + ", its temporary image is shorter than the disk; " + slot.name +
             " is left as it was; " + kept_text(slot));
        break;
    case DimWriteBack::failed:
        tell(slot.name + ": could not be written back" + from + " (" + why + "); " + kept_text(slot));
        break;
    }
    s_write_back_failed = true;
    return false;
}

// A written image goes back into its ".DIM" first; one that cannot stays,
// and the run says where it is.
void delete_temporary(FdMedia& slot) {
    if (!(slot.media & FD_MEDIA_TEMPORARY)) return;
    if (write_back(slot, true)) dim_remove_temporary(slot);
    slot.media &= ~(FD_MEDIA_TEMPORARY | FD_MEDIA_WRITTEN);
}

void notify_panel(int drive) { g_ui_notice.media_changed |= ui_notice_drive_bit(drive); }

}  // namespace

void panel_eject(int drive) {
    if (!valid_drive(drive)) return;
    FdMedia& slot = g_fd_media[drive];
    delete_temporary(slot);
    slot.held.reset();
    slot.temporary.reset();
    slot.taken = {};
    slot.write_failure_told = false;
    slot.name = FD_NO_DISK;
    slot.path = slot.name;
    slot.state = FD_STATE_EMPTY;
    slot.inserted = 0;
    slot.flags &= ~FD_FLAGS_CLEARED_BY_EJECT;
    slot.ejected = 1;
    slot.tracks = 0;
    slot.written.reset();
    notify_panel(drive);
}

namespace {

// Why name cannot be an image, empty when it can be: only regular files
// are (a FIFO would block the open, a folder or device holds no sectors).
std::string not_an_image(const std::string& name) {
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "a folder, not a disk image";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    return {};
}

}  // namespace

namespace {

// Why the image `opening` opened cannot take the drive's writes, empty
// when it can: what the opening said, for a plain file that may be no disk
// why, and for a ".DIM" what cannot go back.
std::string protection_of(const std::string& name, bool dim, const ImageOpening& opening) {
    if (!dim) {
        std::string slip = not_a_disk(name, opening.read_fd());
        return slip.empty() ? opening.protect : slip;
    }
    // What cannot go back into the ".DIM" is refused like a write to a read-only image.
    if (opening.unwritable) return "it cannot be written back (" + opening.protect + ")";
    if (opening.protect.empty() && !regular_file_replaceable(name))
        return std::string("it cannot be written back (its folder takes no new file in its place: ") +
               std::strerror(errno) + ")";
    return opening.protect;
}

// The slot the image `opening` opened makes: held for writing, a ".DIM"
// converted into its temporary image from the descriptor the lock is on;
// read-only when it cannot be written (back) (protect says why). Answers
// why it cannot be made.
std::string make_slot(const std::string& name, bool dim, ImageOpening& opening, FdMedia& made, std::string& protect) {
    made.media = 0;
    made.name = name;
    made.path = name;
    // Stamped before it is read: a change while it is read is a change.
    if (!file_stamp_of(opening.read_fd(), made.taken)) return std::strerror(errno);
    if (dim) {
        std::FILE* in = disk_stream_from_start(opening.read_fd());
        if (!in) return std::strerror(errno);
        std::string why;
        const int converted = panel_convert_dim(in, made, &why);
        std::fclose(in);
        if (converted != 0) return why;
    }
    protect = protection_of(name, dim, opening);
    if (protect.empty()) made.held = std::move(opening.image);
    else made.media |= FD_MEDIA_READ_ONLY;
    return {};
}

// The slot file_name makes in `drive`, before anything is ejected: opened
// and held for writing (the lock taken on the descriptor it is read from),
// a ".DIM" converted; read-only when it cannot be written (back), another
// run holds it or another drive holds it converted (protect says why).
// Answers why it cannot be made.
std::string prepare_slot(const std::string& name, int drive, FdMedia& made, std::string& protect) {
    std::string why = not_an_image(name);
    if (!why.empty()) return why;
    const bool dim = names_dim_image(name);
    ImageOpening opening = open_image(name, {dim ? ImageUserKind::floppy_dim : ImageUserKind::floppy, drive});
    if (!opening.refused.empty()) return opening.refused;
    return make_slot(name, dim, opening, made, protect);
}

// The drive's image went in write-protected: said at once and kept for
// panel_take_insert_notice.
void say_protected(int drive, const std::string& protect) {
    const std::string text =
        g_fd_media[drive].name + ": put in drive " + std::to_string(drive) + " write-protected: " + protect;
    tell(text);
    s_insert_notice = text;
}

// The drive ejected, then holding what prepare_slot made; an image put in
// write-protected is said.
void put_in(int drive, const FdMedia& made, const std::string& protect) {
    panel_eject(drive);
    FdMedia& slot = g_fd_media[drive];
    slot.name = made.name;
    slot.path = made.path;
    slot.media = made.media;
    slot.tracks = made.tracks;
    slot.held = made.held;
    slot.temporary = made.temporary;
    slot.taken = made.taken;
    slot.state = FD_STATE_INSERTED;
    slot.inserted = 1;
    slot.insertions++;
    notify_panel(drive);
    if (!protect.empty()) say_protected(drive, protect);
}

// The drive holds a converted image of the same file: its written tracks
// must go back into it before it is read again.
bool holds_converted(int drive, const std::string& name) {
    const FdMedia& slot = g_fd_media[drive];
    std::error_code ec;
    return (slot.media & FD_MEDIA_TEMPORARY) && std::filesystem::equivalent(slot.name, name, ec);
}

}  // namespace

std::string panel_insert_image(std::string_view file_name, int drive) {
    if (file_name.empty() || !valid_drive(drive)) return {};
    s_insert_notice.clear();
    const std::string name(file_name);
    if (holds_converted(drive, name)) panel_eject(drive);
    FdMedia made{};
    std::string protect;
    std::string why = prepare_slot(name, drive, made, protect);
    if (!why.empty()) {
        panel_eject(drive);
        return why;
    }
    put_in(drive, made, protect);
    return {};
}

std::string panel_replace_image(std::string_view file_name, int drive) {
    if (!valid_drive(drive)) return {};
    const std::string name(file_name);
    if (name.empty()) return "no file named";
    s_insert_notice.clear();
    FdMedia made{};
    std::string protect;
    const bool same_file = holds_converted(drive, name);
    std::string why = same_file ? not_an_image(name) : prepare_slot(name, drive, made, protect);
    if (!why.empty()) return why;
    if (same_file) return panel_insert_image(name, drive);  // written back first, then converted again
    put_in(drive, made, protect);
    return {};
}

std::string panel_refusal_text(std::string_view file_name, int drive, std::string_view why) {
    return std::string(file_name) + ": cannot be put in drive " + std::to_string(drive) + ": " + std::string(why);
}

std::array<std::string, FD_DRIVES> panel_insert_all() {
    std::array<std::string, FD_DRIVES> why;
    for (int drive = 0; drive < FD_DRIVES; ++drive) {
        std::string name = g_fd_media[drive].name;  // insertion rewrites the slot
        why[size_t(drive)] = panel_insert_image(name, drive);
    }
    return why;
}

namespace {

// The drive, holding no lock, takes its image again (see
// panel_set_write_protect): the file opened and locked is compared with
// how the drive took it, and read anew from the locked descriptor when it
// changed.
void retake_image(int drive) {
    FdMedia& slot = g_fd_media[drive];
    const std::string name = slot.name;
    const bool dim = slot.media & FD_MEDIA_TEMPORARY;
    std::string why = not_an_image(name);
    ImageOpening opening;
    if (why.empty()) {
        opening = open_image(name, {dim ? ImageUserKind::floppy_dim : ImageUserKind::floppy, drive});
        why = opening.refused;
    }
    FileStamp now;
    if (why.empty() && file_stamp_of(opening.read_fd(), now) && file_unchanged(slot.taken, now)) {
        const std::string protect = protection_of(name, dim, opening);
        if (protect.empty()) {
            slot.held = std::move(opening.image);
            slot.media &= ~FD_MEDIA_READ_ONLY;
        } else {
            slot.media |= FD_MEDIA_READ_ONLY;
            say_protected(drive, protect);
        }
        return;
    }
    FdMedia made{};
    std::string protect;
    if (why.empty()) why = make_slot(name, dim, opening, made, protect);
    if (why.empty()) {
        put_in(drive, made, protect);
        return;
    }
    // The drive keeps the disk it holds, and takes no writes.
    slot.media |= FD_MEDIA_READ_ONLY;
    s_insert_notice = name + ": drive " + std::to_string(drive) + " stays write-protected: " + why;
    tell(s_insert_notice);
}

}  // namespace

void panel_set_write_protect(int drive, bool on) {
    if (!valid_drive(drive)) return;
    FdMedia& slot = g_fd_media[drive];
    if (on) {
        slot.flags |= FD_FLAG_WRITE_PROTECT;
        // What the drive wrote goes back before the lock goes; if it cannot,
        // the lock stays until the eject, which tries again. The file as let
        // go holds all the drive's writes: a change after that is another's.
        if (!write_back(slot, false)) return;
        if (slot.held && !file_stamp_of(slot.held->fd(), slot.taken)) slot.taken = {};
        slot.held.reset();
        return;
    }
    slot.flags &= ~FD_FLAG_WRITE_PROTECT;
    if (slot.state == FD_STATE_EMPTY || slot.held) return;
    s_insert_notice.clear();
    retake_image(drive);
}

int panel_take_media_changed(int drive) {
    if (!valid_drive(drive) || !g_fd_media[drive].inserted) return 0;
    g_fd_media[drive].inserted = 0;
    return 1;
}

void panel_tick_leds() {
    for (FdMedia& slot : g_fd_media)
        if (slot.tick) --slot.tick;
}

void panel_reset_media() {
    for (FdMedia& slot : g_fd_media) {
        delete_temporary(slot);
        slot.held.reset();
        slot.temporary.reset();
        slot.taken = {};
        slot.state = FD_STATE_INSERTED;
        slot.inserted = 1;
        slot.tick = 0;
        slot.flags = 0;
        slot.media = 0;
        slot.tracks = 0;
        slot.written.reset();
    }
    g_hd_media.state = FD_STATE_EMPTY;
}

void panel_close_media() {
    for (FdMedia& slot : g_fd_media) {
        delete_temporary(slot);
        slot.held.reset();
        slot.temporary.reset();
    }
    disk_release_hard_disks();
}

namespace {

[[noreturn]] void close_media_and_abort() {
    static std::atomic<bool> s_ending{false};
    if (!s_ending.exchange(true)) {
        std::fputs("zolm: an error in the program ends the run\n", stderr);
        panel_close_media();
    }
    std::abort();
}

}  // namespace

void panel_close_media_at_any_end() {
    std::set_terminate(close_media_and_abort);
    std::atexit(panel_close_media);
}

bool panel_write_back_failed() { return s_write_back_failed; }

std::string panel_take_insert_notice() { return std::exchange(s_insert_notice, {}); }
