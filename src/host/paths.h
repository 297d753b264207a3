// Host folders and whole-file writes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// The folder that was current when the program started and the folder of
// the executable, both without a trailing slash (except the root "/").
// Set by paths_init at program start.
extern std::string g_start_dir;
extern std::string g_exe_dir;

// Sets g_start_dir from the current folder and g_exe_dir from
// /proc/self/exe. A folder that cannot be found stays empty.
void paths_init();

// The current folder now; empty when the host cannot tell (it was removed).
std::string host_current_dir();

// folder + "/" + name. An empty folder gives name; an absolute name is
// taken as it stands.
std::string path_join(std::string_view folder, std::string_view name);

// Writes size bytes as the file path, whole or not at all: the data goes to
// "path.tmp-XXXXXX" in the same folder (the name cut short where it would
// pass the file system's limit), is flushed to the disk and then renamed
// over path. A path that is a symbolic link is written through: the file
// it leads to is replaced the same way, in its own folder, and the link
// stays. A file whose owner may not write it (no owner write bit) is not
// replaced (EACCES), whoever runs the program. On failure the temporary
// file is removed, an old file at path is untouched and errno tells the
// cause. A path that is a character device or a FIFO is written in place:
// a FIFO only while something reads it (ENXIO otherwise), and a write that
// takes nothing for g_write_stall_limit is given up (ETIMEDOUT), at once
// when an AC plug signal comes meanwhile (ECANCELED). Any other file that
// is not a regular one is refused (EPERM, EISDIR) and never replaced. The
// signals that end a run are held off while the temporary file exists, so
// none is left behind.
bool write_file_whole(const std::string& path, const void* data, size_t size);
// The same for a file that must stay a regular one (a disk image written
// back): a path that is anything else is refused (EPERM, EISDIR), never
// opened, so nothing blocks and nothing is written into a FIFO or device.
// The owner's write bit is not looked at: whether the image may be written
// was settled when it was inserted (opened for writing or not).
// before_rename, when given, runs on the new file's descriptor once it is
// written and synced: false (errno set) stops the write, the new file gone.
bool write_regular_file_whole(const std::string& path, const void* data, size_t size,
                              const std::function<bool(int fd)>& before_rename = {});

// The mkstemp pattern of a temporary file beside the file path names, as
// write_file_whole makes its new file: "name.tmp-XXXXXX" in path's folder.
std::string host_temp_name_beside(const std::string& path);

// Whether write_regular_file_whole could replace path now, tried as it
// writes: a temporary file is made beside the file path leads to and
// removed again, and the folder must let that file be renamed over (a
// sticky folder lets only root and the owners of the file or the folder).
// False (errno set) when not.
bool regular_file_replaceable(const std::string& path);
// How long a write to a FIFO or device may take nothing before it is given
// up; tests shorten or lengthen it.
inline constexpr std::chrono::milliseconds WRITE_STALL_LIMIT{3000};
extern std::chrono::milliseconds g_write_stall_limit;

// A file written as it goes (a log), under write_file_whole's rules: a
// regular file is emptied and written in place, unless its owner may not
// write it (EACCES, whoever runs the program); a character device or a
// FIFO is written in place and never blocks (a FIFO with no reader is
// refused, ENXIO; a write that takes nothing for g_write_stall_limit is
// given up, ETIMEDOUT); anything else is refused (EPERM, EISDIR). With
// SIGXFSZ ignored, a write past the file-size limit fails (EFBIG).
class LogFile {
public:
    LogFile() = default;
    ~LogFile() { close(); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // False (errno set) when the file cannot be had.
    bool open(const std::string& path);
    // All of it, or false (errno set).
    bool write(const void* data, size_t size);
    // False (errno set) when the close reported a failure.
    bool close();
    bool is_open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    bool special_ = false;
};

// Why a save of path failed, for a message, the one wording of every
// save: errno as write_file_whole or write_regular_file_whole sets it. EPERM
// is a file of a kind the save refuses only while path names one (a FIFO
// or a character device only a regular-only save refuses); otherwise the
// file system refused (an immutable file or folder): "Operation not
// permitted". Without a path, EPERM is always the latter.
std::string write_error_text(int err, const std::string& path = {});

// Opens path for reading when it is a regular file. A FIFO or a device
// never blocks the open; it is refused like a folder: nullptr, errno
// EISDIR or EPERM.
std::FILE* fopen_regular(const std::string& path);
// The same for a text file read by lines: a UTF-8 byte-order mark at its
// start (an editor's, invisible) is passed over.
std::FILE* fopen_regular_text(const std::string& path);

// What read_bounded_line does with a line longer than its limit.
enum class LongLine {
    Skip,  // its rest is read and dropped as it comes, never held
    Stop,  // nothing more is read: the caller refuses the file
};
// Reads one line (LF, CR LF or CR alone ends it) of at most limit bytes; a
// longer line sets too_long. False at the end of the file.
bool read_bounded_line(std::FILE* f, std::string& line, size_t limit, bool& too_long, LongLine longer = LongLine::Skip);
