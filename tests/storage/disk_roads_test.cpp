// The roads by which a disk write fails or a ".DIM" goes back, walked from
// one fixture: what a failed write overwrote goes back, what was not
// written is not rewritten, what went back leaves nothing behind, a file
// the run does not hold is never written, locked or removed, and a disk
// that cannot go back is kept where the run says.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/cpu_regs.h"
#include "host/message_box.h"
#include "host/paths.h"
#include "machine/machine.h"
#include "storage/disk_image.h"
#include "storage/disk_iocs.h"
#include "storage/drive_slots.h"
#include "storage/open_images.h"
#include "support/file_guards.h"
#include "support/kept_boxes.h"
#include "support/machine_map.h"
#include "support/powered_on.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t BUF = 0x10000;
// Type 0 (1024-byte sectors, 8 a track): sector 2 of track 0 and sector 8,
// the last of track 0 (bytes 7168-8191 of the plain image).
constexpr uint32_t SECTOR_2 = 0x03000002, SECTOR_8 = 0x03000008;
constexpr size_t DIM_SECTOR_2 = 256 + 1024;
constexpr rlim_t INSIDE_SECTOR_8 = 7680;  // a limit halfway into sector 8

std::vector<std::string>& g_boxes = g_kept_boxes;

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

ino_t inode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A ".DIM" of type 0 with track 0 present, filled with fill.
std::string dim_bytes(char fill) {
    std::string bytes(256, '\0');
    bytes[1] = 1;
    return bytes + std::string(8192, fill);
}

// The path after "kept in " in what was said, empty when none.
std::string kept_path(const std::string& said) {
    const size_t at = said.find("kept in ");
    if (at == std::string::npos) return {};
    const size_t from = at + 8;
    return said.substr(from, said.find('\n', from) - from);
}

class StorageDiskRoads : public PoweredOnMachine {
public:
    void SetUp() override {
        PoweredOnMachine::SetUp();
        ASSERT_TRUE(machine_map_install());
        ASSERT_FALSE(root_.empty()) << "no folder of its own";
        fs::create_directory(tmp_);
        tmpdir_.emplace(tmp_);  // the converted images are made here
        drives_.emplace();
    }

    fs::path image(const std::string& name, const std::string& bytes) {
        const fs::path p = root_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    uint32_t write_call(uint32_t unit, uint32_t d2, uint8_t fill = 0x5A, uint32_t length = 1024) {
        cpu_d(1) = unit;
        cpu_d(2) = d2;
        cpu_d(3) = length;
        cpu_a(1) = BUF;
        std::fill_n(g_machine.main_ram + BUF, length, fill);
        return disk_iocs_b_write();
    }
    // The 1024 bytes drive 0 reads at d2, empty when refused.
    std::string read_sector(uint32_t d2) {
        cpu_d(1) = 0x9000;
        cpu_d(2) = d2;
        cpu_d(3) = 1024;
        cpu_a(1) = BUF;
        if (disk_iocs_b_read() >= 0x100) return {};
        return std::string(reinterpret_cast<const char*>(g_machine.main_ram + BUF), 1024);
    }
    // The files in the temporary images' folder.
    size_t temporaries() const { return size_t(std::distance(fs::directory_iterator(tmp_), fs::directory_iterator())); }
    // Files in the images' folder whose name holds part.
    size_t files_named(const std::string& part) const {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(root_))
            if (e.path().filename().string().find(part) != std::string::npos) ++n;
        return n;
    }

    // Gone in the reverse order: the drives, TMPDIR, the start folder, the folder.
    const TestFolder folder_{"zolm-disk-roads"};
    const fs::path& root_ = folder_.path();
    const fs::path tmp_ = root_ / "tmp";
    const StartFolderGuard start_{root_};
    std::optional<TmpdirGuard> tmpdir_;
    std::optional<EmptyDrivesKeptBoxes> drives_;
};

// Each road from a fresh set of drives; what a road leaves in the
// temporary folder it clears itself.
TEST_F(StorageDiskRoads, EachFailureRoadEndsAsItShould) {
    const struct {
        const char* what;
        void (*walk)(StorageDiskRoads&);
    } roads[] = {
        {"a failed write that overwrote bytes puts them back",
         [](StorageDiskRoads& t) {
             for (const char* name : {"over.xdf", "over.dim"}) {
                 SCOPED_TRACE(name);
                 const std::string bytes =
                     std::string_view(name).ends_with(".dim") ? dim_bytes('\x22') : std::string(8192, '\x11');
                 const fs::path p = t.image(name, bytes);
                 const ino_t ino = inode(p);
                 ASSERT_EQ(panel_insert_image(p.string(), 0), "");
                 const std::string before = t.read_sector(SECTOR_8);
                 {
                     // The first half of the sector is written, the second fails.
                     FileSizeLimitGuard limit(INSIDE_SECTOR_8);
                     EXPECT_EQ(t.write_call(0x9000, SECTOR_8), DISK_REFUSED);
                 }
                 EXPECT_EQ(t.read_sector(SECTOR_8), before) << "the overwritten half stayed";
                 panel_eject(0);
                 EXPECT_TRUE(contents(p) == bytes);
                 EXPECT_EQ(inode(p), ino) << "a failed write was written back";
                 EXPECT_EQ(g_boxes.size(), 1u) << "said once";
                 g_boxes.clear();
             }
         }},
        {"a write of nothing leaves a .DIM as it was at eject",
         [](StorageDiskRoads& t) {
             const fs::path p = t.image("nothing.dim", dim_bytes('\x22'));
             const auto stamp = fs::last_write_time(p) - std::chrono::hours(1);
             fs::last_write_time(p, stamp);
             const ino_t ino = inode(p);
             ASSERT_EQ(panel_insert_image(p.string(), 0), "");
             t.write_call(0x9000, SECTOR_2, 0x5A, 0);
             panel_eject(0);
             EXPECT_EQ(inode(p), ino) << "rewritten";
             EXPECT_EQ(fs::last_write_time(p), stamp) << "rewritten";
             EXPECT_TRUE(contents(p) == dim_bytes('\x22'));
             EXPECT_EQ(t.temporaries(), 0u);
         }},
        {"a .DIM written back leaves nothing to say and no temporary image",
         [](StorageDiskRoads& t) {
             for (const bool tick : {false, true}) {
                 SCOPED_TRACE(tick ? "Read only ticked" : "ejected");
                 const fs::path p = t.image("back.dim", dim_bytes('\x22'));
                 ASSERT_EQ(panel_insert_image(p.string(), 0), "");
                 EXPECT_EQ(t.write_call(0x9000, SECTOR_2), 0u);
                 testing::internal::CaptureStderr();
                 if (tick) panel_set_write_protect(0, true);
                 const ino_t ino = inode(p);
                 EXPECT_EQ(contents(p)[DIM_SECTOR_2], tick ? '\x5A' : '\x22');
                 panel_eject(0);
                 panel_close_media();
                 EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
                 EXPECT_TRUE(g_boxes.empty());
                 EXPECT_EQ(contents(p)[DIM_SECTOR_2], '\x5A');
                 if (tick) { EXPECT_EQ(inode(p), ino) << "written back twice"; }
                 EXPECT_EQ(t.temporaries(), 0u);
                 EXPECT_EQ(t.files_named(".tmp-"), 0u);
             }
         }},
        {"a write-back whose name names another file neither locks it nor replaces it",
         [](StorageDiskRoads& t) {
             for (const bool linked : {false, true}) {
                 SCOPED_TRACE(linked ? "three links" : "one link");
                 // Three: the held file still has two once its name is taken.
                 const fs::path p = t.image("moved.dim", dim_bytes('\x22')), link = t.root_ / "moved-link.dim";
                 if (linked) {
                     fs::create_hard_link(p, link);
                     fs::create_hard_link(p, t.root_ / "moved-link2.dim");
                 }
                 ASSERT_EQ(panel_insert_image(p.string(), 0), "");
                 EXPECT_EQ(t.write_call(0x9000, SECTOR_2), 0u);
                 fs::rename(t.image("other.dim", dim_bytes('\x77')), p);
                 const ino_t other = inode(p);
                 testing::internal::CaptureStderr();
                 panel_eject(0);
                 const std::string said = testing::internal::GetCapturedStderr();
                 EXPECT_EQ(inode(p), other) << "renamed over";
                 EXPECT_TRUE(contents(p) == dim_bytes('\x77'));
                 EXPECT_TRUE(lockable_elsewhere(p)) << "locked";
                 if (linked) { EXPECT_TRUE(contents(link) == dim_bytes('\x22')); }
                 EXPECT_NE(
                     said.find(p.string() + ": could not be written back from drive 0 (" + IMAGE_NAME_MOVED + ")"),
                     std::string::npos)
                     << said;
                 EXPECT_EQ(contents(kept_path(said)).substr(1024, 1024), std::string(1024, '\x5A')) << said;
                 fs::remove(link);
                 fs::remove(t.root_ / "moved-link2.dim");
                 for (const auto& e : fs::directory_iterator(t.tmp_)) fs::remove(e.path());
             }
         }},
        {"a drive whose image was replaced shows read-only",
         [](StorageDiskRoads& t) {
             for (const char* name : {"swap.xdf", "swap.dim"}) {
                 SCOPED_TRACE(name);
                 const bool dim = std::string_view(name).ends_with(".dim");
                 const fs::path p = t.image(name, dim ? dim_bytes('\x22') : std::string(8192, '\x11'));
                 ASSERT_EQ(panel_insert_image(p.string(), 0), "");
                 EXPECT_EQ(disk_probe_writable(0x9000), 0);
                 fs::rename(t.image("newer", contents(p)), p);
                 EXPECT_EQ(disk_probe_writable(0x9000), 1) << "the drive check's answer";
                 EXPECT_EQ(t.write_call(0x9000, SECTOR_2), DISK_REFUSED);
                 panel_eject(0);
                 g_boxes.clear();
             }
         }},
        {"a .DIM a hard-disk unit wrote, then put in a drive, goes in write-protected",
         [](StorageDiskRoads& t) {
             const fs::path p = t.image("shared.dim", dim_bytes('\x22'));
             fs::create_symlink(p, t.root_ / "hd0.hdf");
             EXPECT_EQ(t.write_call(0x8000, 8, 0x61, 256), 0u);  // record 8: bytes 2048-2303
             ASSERT_EQ(panel_insert_image(p.string(), 0), "");
             EXPECT_EQ(panel_take_insert_notice(),
                       p.string() + ": put in drive 0 write-protected: it is in hard-disk unit 0 already");
             EXPECT_EQ(t.write_call(0x9000, SECTOR_2, 0x62), DISK_REFUSED);
             panel_close_media();
             std::string expected = dim_bytes('\x22');
             expected.replace(2048, 256, 256, '\x61');
             EXPECT_TRUE(contents(p) == expected);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        road.walk(*this);
        panel_close_media();
        g_boxes.clear();
    }
}

// A hard-linked ".DIM" is written back in place, so every name keeps the
// disk; an immutable file or folder is said as the file system's refusal,
// its disk kept. A folder that takes no file stops only a write-back that
// needs one.
TEST_F(StorageDiskRoads, HardLinksAndImmutableFilesOnTheWriteBack) {
    enum class Immutable { none, file, folder };
    const struct {
        const char* what;
        bool linked;
        Immutable immutable;
        bool back;
    } cases[] = {
        {"one link", false, Immutable::none, true},
        {"two links", true, Immutable::none, true},
        {"one link, the file immutable", false, Immutable::file, false},
        {"two links, the file immutable", true, Immutable::file, false},
        {"one link, the folder immutable", false, Immutable::folder, false},
        {"two links, the folder immutable", true, Immutable::folder, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = root_ / ("f" + std::to_string(n++));
        fs::create_directory(folder);
        const fs::path p = folder / "d.dim", link = folder / "link.dim";
        std::ofstream(p, std::ios::binary) << dim_bytes('\x22');
        if (c.linked) fs::create_hard_link(p, link);
        const ino_t ino = inode(p);
        ASSERT_EQ(panel_insert_image(p.string(), 0), "");
        EXPECT_EQ(write_call(0x9000, SECTOR_2), 0u);
        const std::string disk = contents(g_fd_media[0].path);
        std::string said;
        {
            std::optional<ImmutableGuard> guard;
            if (c.immutable != Immutable::none) {
                guard.emplace(c.immutable == Immutable::file ? p : folder);
                if (!guard->set()) {
                    panel_close_media();
                    GTEST_SKIP() << "the file system or the user may not set the immutable flag here";
                }
            }
            testing::internal::CaptureStderr();
            panel_eject(0);
            said = testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(contents(p)[DIM_SECTOR_2], c.back ? '\x5A' : '\x22') << said;
        if (c.linked) {
            EXPECT_EQ(inode(p), ino) << "the links were parted";
            EXPECT_EQ(fs::hard_link_count(p), 2u);
            EXPECT_TRUE(contents(link) == contents(p));
        }
        EXPECT_EQ(files_named(".tmp-"), 0u);
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
        if (c.back) {
            EXPECT_EQ(said, "");
            EXPECT_EQ(temporaries(), 0u);
            continue;
        }
        EXPECT_NE(said.find(p.string() + ": could not be written back from drive 0 (" + std::strerror(EPERM) + ")"),
                  std::string::npos)
            << said;
        EXPECT_TRUE(contents(kept_path(said)) == disk) << said;
        EXPECT_TRUE(panel_write_back_failed());
        for (const auto& e : fs::directory_iterator(tmp_)) fs::remove(e.path());
    }
}

// A temporary image whose name a cleaner of the folder removed or gave to
// another file: a disk that cannot go back is copied out of the open file
// and kept where the run says (beside the ".DIM" when the folder is gone),
// and a file the run did not make is never removed.
TEST_F(StorageDiskRoads, ATemporaryImageRemovedIsKeptWhereItIsSaid) {
    const struct {
        const char* what;
        bool other_at_its_name;  // else nothing there
        bool folder_gone;
        bool back;  // the ".DIM" still named: the write-back succeeds
    } cases[] = {
        {"removed, not written back", false, false, false},
        {"another file at its name, not written back", true, false, false},
        {"the folder gone, not written back", false, true, false},
        {"another file at its name, written back", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(tmp_);
        const fs::path p = image("clean.dim", dim_bytes('\x22'));
        ASSERT_EQ(panel_insert_image(p.string(), 0), "");
        EXPECT_EQ(write_call(0x9000, SECTOR_2), 0u);
        const std::string temp = g_fd_media[0].path, disk = contents(temp);
        if (c.folder_gone) fs::remove_all(tmp_);
        else fs::remove(temp);
        if (c.other_at_its_name) std::ofstream(temp) << "not the run's";
        if (!c.back) fs::rename(image("other.dim", dim_bytes('\x77')), p);
        testing::internal::CaptureStderr();
        panel_eject(0);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.other_at_its_name) { EXPECT_EQ(contents(temp), "not the run's") << "removed or written"; }
        if (c.back) {
            EXPECT_EQ(said, "");
            EXPECT_EQ(contents(p)[DIM_SECTOR_2], '\x5A');
        } else {
            const std::string kept = kept_path(said);
            EXPECT_TRUE(contents(kept) == disk) << said;
            EXPECT_NE(kept, temp);
            EXPECT_EQ(fs::path(kept).parent_path(), c.folder_gone ? root_ : tmp_) << said;
            if (!kept.empty()) fs::remove(kept);
        }
        fs::remove(temp);
    }
}

// A run that ends by a library's exit() or by an error nobody caught
// (terminate) still writes its ".DIM" back and leaves no temporary image.
// The run is a forked child.
TEST_F(StorageDiskRoads, AnExitOrAnUncaughtErrorStillWritesTheDimBack) {
    for (const bool error : {false, true}) {
        SCOPED_TRACE(error ? "terminate" : "exit");
        const fs::path p = image("end.dim", dim_bytes('\x22')), err = root_ / "err";
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const struct rlimit no_core {};
            ::setrlimit(RLIMIT_CORE, &no_core);
            const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) ::_exit(2);
            panel_close_media_at_any_end();
            if (!panel_insert_image(p.string(), 0).empty() || write_call(0x9000, SECTOR_2) != 0) ::_exit(2);
            if (error) std::terminate();
            std::exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (error) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        EXPECT_EQ(contents(p)[DIM_SECTOR_2], '\x5A') << "not written back";
        EXPECT_EQ(temporaries(), 0u);
        EXPECT_EQ(contents(err), error ? "zolm: an error in the program ends the run\n" : "");
    }
}

// A file put in a drive by a slip of the keyboard (a document, no image
// extension, a size no disk has) goes in write-protected, said once with
// how to use it as a disk; the guest still reads it. A name with an image
// extension, or whole sectors a disk holds, goes in writable as before.
TEST_F(StorageDiskRoads, AFileThatMayBeNoDiskTakesNoWrites) {
    constexpr size_t DISK = 1327104;  // 81 cylinders, 2 heads, 8 sectors of 1024 bytes
    const std::string how =
        "); to use it as a disk, rename it with an image extension (.xdf, .dim, .2hd, .dup or .hdm)";
    const struct {
        const char* name;
        size_t bytes;
        const char* why;  // after "it may be no disk image (its name has no image extension, and "; null: writable
    } cases[] = {
        {"notes.txt", 17, "its 17 bytes are no whole number of 1024-byte sectors"},
        {"letter", 2000, "its 2000 bytes are no whole number of 1024-byte sectors"},
        {"movie.img", DISK + 1024, "its 1328128 bytes are more than a disk holds (1327104)"},
        {"game.xdf.bak", 1000, "its 1000 bytes are no whole number of 1024-byte sectors"},
        {"GAME.XDF", 17, nullptr},
        {"game.xd1", 17, nullptr},
        {"a.xd", 17, nullptr},
        {"a.2Hd", 17, nullptr},
        {"a.dup", 17, nullptr},
        {"a.HDM", 17, nullptr},
        {"disk.img", 8192, nullptr},
        {"empty", 0, nullptr},
        {"whole", DISK, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes(c.bytes, '\x11');
        const fs::path p = image(c.name, bytes);
        testing::internal::CaptureStderr();
        ASSERT_EQ(panel_insert_image(p.string(), 0), "");
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string notice = panel_take_insert_notice();
        if (!c.why) {
            EXPECT_EQ(said, "");
            EXPECT_EQ(notice, "");
            EXPECT_EQ(write_call(0x9000, SECTOR_2), 0u);
            EXPECT_EQ(fs::file_size(p), std::max<size_t>(c.bytes, 2048));
            panel_eject(0);
            continue;
        }
        const std::string text = p.string() +
                                 ": put in drive 0 write-protected: it may be no disk image (its name "
                                 "has no image extension, and " +
                                 c.why + how;
        EXPECT_EQ(notice, text);
        EXPECT_EQ(said, text + "\n") << "said once";
        EXPECT_EQ(write_call(0x9000, SECTOR_2), DISK_REFUSED);
        // Unticking "Read only" does not make it a disk.
        panel_set_write_protect(0, true);
        panel_set_write_protect(0, false);
        EXPECT_EQ(write_call(0x9000, SECTOR_2), DISK_REFUSED);
        if (c.bytes >= 1024) { EXPECT_EQ(read_sector(0x03000001), bytes.substr(0, 1024)) << "the guest reads it"; }
        panel_eject(0);
        EXPECT_TRUE(contents(p) == bytes) << "changed";
        g_boxes.clear();
    }
}

// A hard-linked ".DIM" that grows, on a file system with room for the
// growth but not for a whole copy beside it: the copy that could not be
// made gives its blocks back before the write in place, which then fits.
// On a small tmpfs of a mount namespace of the test's own (as root).
TEST_F(StorageDiskRoads, AHardLinkedDimThatGrowsOnANearlyFullFileSystemGoesBack) {
    if (::geteuid() != 0) GTEST_SKIP() << "no mount namespace of its own here (wants root)";
    constexpr uint32_t TRACK_1 = 0x03000101;  // cylinder 0, head 1, sector 1: the disk grows by a track
    constexpr size_t FREE = 12288;            // the growth and a page, not the 16640 bytes of a copy
    constexpr size_t GROWN = 256 + 2 * 8192;  // header, tracks 0 and 1
    enum { WRITTEN_BACK, NOT_WRITTEN_BACK, NO_SMALL_FILE_SYSTEM };
    const fs::path small = root_ / "small", err = root_ / "err";
    fs::create_directory(small);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) ::_exit(NO_SMALL_FILE_SYSTEM);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", small.c_str(), "tmpfs", 0, "size=1m") != 0)
            ::_exit(NO_SMALL_FILE_SYSTEM);
        const fs::path p = small / "d.dim";
        std::ofstream(p, std::ios::binary) << dim_bytes('\x22');
        fs::create_hard_link(p, small / "link.dim");
        struct statvfs vfs {};
        if (::statvfs(small.c_str(), &vfs) != 0) ::_exit(NO_SMALL_FILE_SYSTEM);
        std::ofstream(small / "filler", std::ios::binary) << std::string(vfs.f_bavail * vfs.f_frsize - FREE, '\0');
        if (::statvfs(small.c_str(), &vfs) != 0 || vfs.f_bavail * vfs.f_frsize != FREE) ::_exit(NO_SMALL_FILE_SYSTEM);
        if (!panel_insert_image(p.string(), 0).empty() || write_call(0x9000, TRACK_1) != 0) ::_exit(NOT_WRITTEN_BACK);
        panel_eject(0);
        const std::string back = contents(p);
        ::_exit(back.size() == GROWN && back[256 + 8192] == '\x5A' && contents(small / "link.dim") == back
                    ? WRITTEN_BACK
                    : NOT_WRITTEN_BACK);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_NE(WEXITSTATUS(status), NO_SMALL_FILE_SYSTEM) << "no small tmpfs of its own: " << contents(err);
    EXPECT_EQ(WEXITSTATUS(status), WRITTEN_BACK) << contents(err);
    EXPECT_EQ(temporaries(), 0u);
}

}  // namespace

// The temporary image removed and its folder gone, the ".DIM" in a folder
// other than the start folder: the copy is made beside the ".DIM".
TEST_F(StorageDiskRoads, ARemovedTemporaryImageIsKeptBesideADimOutsideTheStartFolder) {
    const fs::path disks = root_ / "disks", start = root_ / "start";
    fs::create_directory(disks);
    fs::create_directory(start);
    const StartFolderGuard elsewhere(start);
    const fs::path p = disks / "away.dim";
    std::ofstream(p, std::ios::binary) << dim_bytes('\x22');
    ASSERT_EQ(panel_insert_image(p.string(), 0), "");
    EXPECT_EQ(write_call(0x9000, SECTOR_2), 0u);
    const std::string disk = contents(g_fd_media[0].path);
    fs::remove_all(tmp_);
    fs::rename(image("other.dim", dim_bytes('\x77')), p);  // the write-back fails: its file was replaced
    testing::internal::CaptureStderr();
    panel_eject(0);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string kept = kept_path(said);
    EXPECT_EQ(fs::path(kept).parent_path(), disks) << said;
    EXPECT_TRUE(contents(kept) == disk) << said;
    EXPECT_TRUE(fs::is_empty(start));
}
