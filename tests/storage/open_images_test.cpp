// Two runs on one image: a run locks every image it may write, and an image
// another process holds goes in write-protected (floppies) or is not
// written (hard disks). The other run is a forked child.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/cpu_regs.h"
#include "host/message_box.h"
#include "host/paths.h"
#include "machine/machine.h"
#include "other_run.h"
#include "storage/dim_image.h"
#include "storage/disk_image.h"
#include "storage/disk_iocs.h"
#include "storage/drive_slots.h"
#include "support/file_guards.h"
#include "support/kept_boxes.h"
#include "support/machine_map.h"
#include "support/powered_on.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t BUF = 0x10000;
constexpr uint32_t TYPE0_BYTES = 154 * 8192;

std::vector<std::string>& g_boxes = g_kept_boxes;

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class StorageImageLocks : public PoweredOnMachine {
protected:
    void SetUp() override {
        PoweredOnMachine::SetUp();
        ASSERT_TRUE(machine_map_install());
        ASSERT_FALSE(root_.empty()) << "no folder of its own";
        tmpdir_.emplace(root_);  // converted images made here
        drives_.emplace();
    }
    fs::path image(const std::string& name, const std::string& bytes) {
        const fs::path p = root_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    uint32_t write_call(uint32_t call, uint32_t unit, uint32_t d2, uint8_t fill = 0x5A, uint32_t length = 1024) {
        cpu_d(1) = unit;
        cpu_d(2) = d2;
        cpu_d(3) = length;
        cpu_a(1) = BUF;
        std::fill_n(g_machine.main_ram + BUF, length, fill);
        return call == 0x4D ? disk_iocs_b_format() : disk_iocs_b_write();
    }
    // The 1024 bytes drive d reads at sector d2 (type 0), empty when refused.
    std::string read_sector(int d, uint32_t d2) {
        cpu_d(1) = 0x9000 | uint32_t(d) << 8;
        cpu_d(2) = d2;
        cpu_d(3) = 1024;
        cpu_a(1) = BUF;
        if (disk_iocs_b_read() >= 0x100) return {};
        return std::string(reinterpret_cast<const char*>(g_machine.main_ram + BUF), 1024);
    }

    // Gone in the reverse order: the drives, TMPDIR, the start folder, the folder.
    const TestFolder folder_{"zolm-image-locks"};
    const fs::path& root_ = folder_.path();
    const StartFolderGuard start_{root_};
    std::optional<TmpdirGuard> tmpdir_;
    std::optional<EmptyDrivesKeptBoxes> drives_;
};

// A raw image and a ".DIM" that another run holds go in write-protected and
// say so; the run's writes leave them as they were.
TEST_F(StorageImageLocks, AnImageAnotherRunHoldsGoesInWriteProtected) {
    std::string dim_bytes(256 + 8192, '\x22');
    dim_bytes.replace(0, 256, 256, '\0');
    dim_bytes[1] = 1;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"raw.xdf", std::string(TYPE0_BYTES, '\x11')}, {"disk.dim", dim_bytes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = image(c.name, c.bytes);
        OtherRun other(p);
        ASSERT_TRUE(other.holds());
        ASSERT_EQ(panel_insert_image(p.string(), 1), "");
        EXPECT_EQ(panel_take_insert_notice(),
                  p.string() + ": put in drive 1 write-protected: another zolm is using it");
        EXPECT_EQ(write_call(0x45, 0x9100, 0x03000002), DISK_REFUSED);
        panel_eject(1);
        EXPECT_TRUE(contents(p) == c.bytes);
        // Once the other run is gone, the image goes in writable.
        other.let_go();
        ASSERT_EQ(panel_insert_image(p.string(), 1), "");
        EXPECT_EQ(panel_take_insert_notice(), "");
        EXPECT_EQ(write_call(0x45, 0x9100, 0x03000002), 0u);
        panel_eject(1);
    }
}

// A run holds its images' locks from insertion to eject, one lock for an
// image in two drives; a read-only file takes none.
TEST_F(StorageImageLocks, InsertionLocksUntilTheLastEject) {
    const fs::path raw = image("raw.xdf", std::string(TYPE0_BYTES, '\x11'));
    const fs::path dim = image("disk.dim", std::string(256, '\0'));
    ASSERT_TRUE(lockable_elsewhere(raw));
    ASSERT_EQ(panel_insert_image(raw.string(), 0), "");
    ASSERT_EQ(panel_insert_image(raw.string(), 1), "");
    ASSERT_EQ(panel_insert_image(dim.string(), 2), "");
    EXPECT_EQ(panel_take_insert_notice(), "") << "the run's own lock shuts out none of its drives";
    EXPECT_FALSE(g_fd_media[1].media & FD_MEDIA_READ_ONLY);
    EXPECT_FALSE(lockable_elsewhere(raw));
    EXPECT_FALSE(lockable_elsewhere(dim));
    // A write's own descriptor closing does not lose the lock.
    EXPECT_EQ(write_call(0x45, 0x9000, 0x03000002), 0u);
    EXPECT_FALSE(lockable_elsewhere(raw));
    panel_eject(0);
    EXPECT_FALSE(lockable_elsewhere(raw)) << "drive 1 still holds it";
    panel_eject(1);
    EXPECT_TRUE(lockable_elsewhere(raw));
    panel_close_media();
    EXPECT_TRUE(lockable_elsewhere(dim));
}

// A drive write-protected on the panel holds no lock: a reader holds up no
// other run. Taken off while another run holds the image, it stays
// protected and says so.
TEST_F(StorageImageLocks, AWriteProtectedDriveHoldsNoLock) {
    const fs::path raw = image("raw.xdf", std::string(TYPE0_BYTES, '\x11'));
    ASSERT_EQ(panel_insert_image(raw.string(), 0), "");
    panel_set_write_protect(0, true);
    EXPECT_TRUE(lockable_elsewhere(raw));
    OtherRun other(raw);
    ASSERT_TRUE(other.holds());
    panel_set_write_protect(0, false);
    EXPECT_TRUE(g_fd_media[0].media & FD_MEDIA_READ_ONLY);
    EXPECT_EQ(panel_take_insert_notice(), raw.string() + ": put in drive 0 write-protected: another zolm is using it");
    EXPECT_EQ(write_call(0x45, 0x9000, 0x03000002), DISK_REFUSED);
}

// A hard-disk image another run holds is not written nor formatted, said
// once; the run's own first write locks it until exit.
TEST_F(StorageImageLocks, AHardDiskAnotherRunHoldsIsNotWritten) {
    const std::string bytes(64 * 256, '\x33');
    const fs::path hd0 = image("hd0.hdf", bytes);
    {
        OtherRun other(hd0);
        ASSERT_TRUE(other.holds());
        EXPECT_EQ(write_call(0x45, 0x8000, 8), DISK_HD_ERROR);
        EXPECT_EQ(write_call(0x4D, 0x8000, 8), DISK_HD_ERROR);
        EXPECT_TRUE(contents(hd0) == bytes);
        EXPECT_EQ(g_boxes, std::vector<std::string>{hd0.string() + ": not written: another zolm is using it"});
    }
    EXPECT_EQ(write_call(0x45, 0x8000, 8), 0u);
    EXPECT_EQ(contents(hd0)[8 * 256], '\x5A');
    EXPECT_FALSE(lockable_elsewhere(hd0));
    panel_close_media();
    EXPECT_TRUE(lockable_elsewhere(hd0));
}

// A ".DIM" of type 0 with track 0 present, filled with `fill`.
std::string dim_bytes(char fill) {
    std::string bytes(256, '\0');
    bytes[1] = 1;
    return bytes + std::string(8192, fill);
}

// The bytes of sector 2 of track 0 in a ".DIM" as above, and in a raw image.
constexpr size_t DIM_SECTOR_2 = 256 + 1024, RAW_SECTOR_2 = 1024, RAW_SECTOR_3 = 2048;
constexpr uint32_t SECTOR_2 = 0x03000002, SECTOR_3 = 0x03000003;

// Runs the test's body in `folder` as the current folder, then goes back.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(old_); }

private:
    fs::path old_;
};

// One file is one image in a run, whatever name reaches it: drives that
// hold it as it is share it and each write lands; a ".DIM" held converted
// is written by no other drive or hard-disk unit, which is said naming the
// drive that holds it.
TEST_F(StorageImageLocks, OneFileByAnyNameIsOneImageInARun) {
    const fs::path raw = image("raw.xdf", std::string(TYPE0_BYTES, '\x11'));
    const fs::path dim = image("disk.dim", dim_bytes('\x22'));
    fs::create_directory(root_ / "sub");
    fs::create_symlink(raw, root_ / "link.xdf");
    fs::create_symlink(dim, root_ / "link.dim");
    InFolder here(root_);
    const struct {
        const char* raw;
        const char* dim;
    } spellings[] = {{"raw.xdf", "disk.dim"},
                     {"./raw.xdf", "./disk.dim"},
                     {"sub/../raw.xdf", "sub/../disk.dim"},
                     {"link.xdf", "link.dim"}};
    for (const auto& c : spellings) {
        SCOPED_TRACE(c.raw);
        ASSERT_EQ(panel_insert_image(raw.string(), 0), "");
        ASSERT_EQ(panel_insert_image(c.raw, 1), "");
        EXPECT_EQ(panel_take_insert_notice(), "");
        const char mark = char(0x40 + (&c - spellings));
        EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_2, uint8_t(mark)), 0u);
        EXPECT_EQ(write_call(0x45, 0x9100, SECTOR_3, uint8_t(mark + 0x20)), 0u);
        EXPECT_EQ(read_sector(0, SECTOR_3), std::string(1024, char(mark + 0x20))) << "the drives share one file";
        panel_close_media();
        const std::string bytes = contents(raw);
        EXPECT_EQ(bytes[RAW_SECTOR_2], mark);
        EXPECT_EQ(bytes[RAW_SECTOR_3], char(mark + 0x20));

        ASSERT_EQ(panel_insert_image(dim.string(), 0), "");
        ASSERT_EQ(panel_insert_image(c.dim, 1), "");
        EXPECT_EQ(panel_take_insert_notice(),
                  std::string(c.dim) + ": put in drive 1 write-protected: it is in drive 0 already");
        EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_2, uint8_t(mark)), 0u);
        EXPECT_EQ(write_call(0x45, 0x9100, SECTOR_2, 0x7E), DISK_REFUSED);
        panel_close_media();
        EXPECT_EQ(contents(dim)[DIM_SECTOR_2], mark) << "drive 0's write was lost";
    }
    EXPECT_TRUE(g_boxes.empty());
}

// A hard-disk unit whose image is a floppy drive's file shares it, or is
// not written when the drive holds it converted; what is said is true.
TEST_F(StorageImageLocks, AHardDiskAndAFloppyOnOneFile) {
    const fs::path raw = image("raw.xdf", std::string(TYPE0_BYTES, '\x11'));
    const fs::path dim = image("disk.dim", dim_bytes('\x22'));
    fs::create_symlink(raw, root_ / "hd0.hdf");
    fs::create_symlink(dim, root_ / "hd1.hdf");
    ASSERT_EQ(panel_insert_image(raw.string(), 0), "");
    ASSERT_EQ(panel_insert_image(dim.string(), 1), "");
    EXPECT_EQ(write_call(0x45, 0x8000, 8, 0x61), 0u);  // record 8: byte 2048
    EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_2, 0x62), 0u);
    EXPECT_EQ(write_call(0x45, 0x8100, 8, 0x63), DISK_HD_ERROR);
    EXPECT_EQ(g_boxes,
              std::vector<std::string>{(root_ / "hd1.hdf").string() + ": not written: it is in drive 1 already"});
    panel_close_media();
    const std::string bytes = contents(raw);
    EXPECT_EQ(bytes[2048], '\x61');
    EXPECT_EQ(bytes[RAW_SECTOR_2], '\x62');
    EXPECT_TRUE(contents(dim) == dim_bytes('\x22'));
}

// A file put in the name's place between the open and the lock (another
// run's write-back landing) is the one read and locked, never the one the
// name no longer names.
std::string s_moved_name, s_newer;
int s_moves;
int open_then_move(const char* path, int flags) {
    const int fd = ::open(path, flags);
    if (s_moves > 0 && s_moved_name == path) {
        --s_moves;
        std::rename(s_newer.c_str(), path);
    }
    return fd;
}

TEST_F(StorageImageLocks, AFileMovedInAtTheOpenIsTheOneTaken) {
    const struct {
        const char* name;
        std::string older, newer;
        size_t sector_2;
    } cases[] = {{"raw.xdf", std::string(TYPE0_BYTES, '\x11'), std::string(TYPE0_BYTES, '\x77'), RAW_SECTOR_2},
                 {"disk.dim", dim_bytes('\x22'), dim_bytes('\x77'), DIM_SECTOR_2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = image(c.name, c.older);
        s_newer = image(std::string("newer-") + c.name, c.newer).string();
        s_moved_name = p.string();
        s_moves = 1;
        g_disk_open_fn = open_then_move;
        const std::string why = panel_insert_image(p.string(), 0);
        g_disk_open_fn = disk_open_host;
        ASSERT_EQ(why, "");
        EXPECT_EQ(s_moves, 0);
        EXPECT_EQ(read_sector(0, SECTOR_3), std::string(1024, '\x77'));
        EXPECT_FALSE(lockable_elsewhere(p)) << "the lock is on a file the name no longer names";
        EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_2), 0u);
        panel_close_media();
        EXPECT_EQ(contents(p)[c.sector_2], '\x5A');
    }
}

// "Read only" ticked on a drive whose ".DIM" a disk call wrote writes it
// back before the lock goes, so what another run writes meanwhile stays.
// Unticked, the image is taken again: once the run that held it has gone
// it takes writes; while it holds it, that is said.
TEST_F(StorageImageLocks, ReadOnlyTickedAndUntickedOnTheDrivesOwnImage) {
    const fs::path dim = image("disk.dim", dim_bytes('\x22'));
    ASSERT_EQ(panel_insert_image(dim.string(), 0), "");
    EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_2), 0u);
    panel_set_write_protect(0, true);
    EXPECT_EQ(contents(dim)[DIM_SECTOR_2], '\x5A') << "not written back before the lock went";
    EXPECT_TRUE(lockable_elsewhere(dim));
    image("disk.dim", dim_bytes('\x33'));  // another run's writes
    panel_close_media();
    EXPECT_TRUE(contents(dim) == dim_bytes('\x33'));

    for (const char* name : {"raw.xdf", "other.dim"}) {
        SCOPED_TRACE(name);
        const fs::path p =
            image(name, std::string(name).ends_with(".dim") ? dim_bytes('\x22') : std::string(TYPE0_BYTES, '\x11'));
        OtherRun other(p);
        ASSERT_TRUE(other.holds());
        ASSERT_EQ(panel_insert_image(p.string(), 0), "");
        EXPECT_NE(panel_take_insert_notice(), "");
        panel_set_write_protect(0, false);
        EXPECT_EQ(panel_take_insert_notice(),
                  p.string() + ": put in drive 0 write-protected: another zolm is using it");
        other.let_go();
        panel_set_write_protect(0, false);
        EXPECT_EQ(panel_take_insert_notice(), "");
        EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_2), 0u);
        EXPECT_FALSE(lockable_elsewhere(p));
        panel_close_media();
    }
}

// An image put in the name's place while the run holds the old one: the
// drive takes no more writes (said once), and the new file is left to
// whoever holds it.
TEST_F(StorageImageLocks, AnImageReplacedWhileHeldIsNotWritten) {
    const fs::path raw = image("raw.xdf", std::string(TYPE0_BYTES, '\x11'));
    ASSERT_EQ(panel_insert_image(raw.string(), 0), "");
    EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_2), 0u);
    const std::string newer(TYPE0_BYTES, '\x44');
    fs::rename(image("newer.xdf", newer), raw);
    EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_2), DISK_REFUSED);
    EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_3), DISK_REFUSED);
    EXPECT_EQ(g_boxes, std::vector<std::string>{raw.string() + ": drive 0 takes no more writes: its file was "
                                                               "removed or replaced since it went in"});
    EXPECT_TRUE(lockable_elsewhere(raw));
    panel_close_media();
    EXPECT_TRUE(contents(raw) == newer);
}

// A file without its owner's write bit goes in write-protected and is not
// written, also for root, said once.
TEST_F(StorageImageLocks, AnImageWithoutItsOwnersWriteBitIsNotWritten) {
    const std::string raw_bytes(TYPE0_BYTES, '\x11'), hd_bytes(64 * 256, '\x33');
    const fs::path raw = image("raw.xdf", raw_bytes), dim = image("disk.dim", dim_bytes('\x22'));
    const fs::path hd0 = image("hd0.hdf", hd_bytes);
    for (const fs::path& p : {raw, dim, hd0}) ::chmod(p.c_str(), 0444);
    ASSERT_EQ(panel_insert_image(raw.string(), 0), "");
    EXPECT_EQ(panel_take_insert_notice().rfind(
                  raw.string() + ": put in drive 0 write-protected: the file cannot be written: ", 0),
              0u);
    ASSERT_EQ(panel_insert_image(dim.string(), 1), "");
    EXPECT_EQ(
        panel_take_insert_notice().rfind(
            dim.string() + ": put in drive 1 write-protected: it cannot be written back (the file cannot be written: ",
            0),
        0u);
    EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_2), DISK_REFUSED);
    EXPECT_EQ(write_call(0x45, 0x9100, SECTOR_2), DISK_REFUSED);
    EXPECT_EQ(write_call(0x45, 0x8000, 8), DISK_HD_ERROR);
    EXPECT_EQ(write_call(0x45, 0x8000, 9), DISK_HD_ERROR);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].rfind(hd0.string() + ": not written: the file cannot be written: ", 0), 0u);
    panel_close_media();
    EXPECT_TRUE(contents(raw) == raw_bytes);
    EXPECT_TRUE(contents(dim) == dim_bytes('\x22'));
    EXPECT_TRUE(contents(hd0) == hd_bytes);
}

// A write that fails on the host (here past the file-size limit) leaves the
// image as it was, size and bytes, is said once naming the drive and the
// file, and the guest gets the error; a write of nothing changes no file.
TEST_F(StorageImageLocks, AWriteThatFailsOrWritesNothingLeavesTheImage) {
    const struct {
        const char* name;
        std::string bytes;
        uint32_t unit, d2, length;
        rlim_t limit;  // 0: none
        uint32_t status;
        const char* said;  // the start of the box after the name, empty for none
    } cases[] = {
        {"gap.xdf", std::string(8192, '\x11'), 0x9000, 0x030A0001, 1024, 65536, DISK_REFUSED,
         ": not written in drive 0: "},
        {"across.xdf", std::string(8192, '\x11'), 0x9000, 0x03000101, 1024, 8192 + 512, DISK_REFUSED,
         ": not written in drive 0: "},
        {"inside.dim", dim_bytes('\x22'), 0x9000, 0x03140001, 1024, 100000, DISK_REFUSED, ": not written in drive 0 ("},
        {"hd0.hdf", std::string(64 * 256, '\x33'), 0x8000, 100, 256, 20000, DISK_HD_ERROR,
         ": not written on hard-disk unit 0: "},
        {"nothing.xdf", std::string(8192, '\x11'), 0x9000, 0x03280001, 0, 0, 40, ""},
        {"nothing.dim", dim_bytes('\x22'), 0x9000, 0x03280001, 0, 0, 40, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_boxes.clear();
        const fs::path p = image(c.name, c.bytes);
        if (c.unit != 0x8000) { ASSERT_EQ(panel_insert_image(p.string(), 0), ""); }
        {
            std::optional<FileSizeLimitGuard> limit;
            if (c.limit) limit.emplace(c.limit);
            EXPECT_EQ(write_call(0x45, c.unit, c.d2, 0x5A, c.length), c.status);
            EXPECT_EQ(write_call(0x45, c.unit, c.d2, 0x5A, c.length), c.status);
        }
        panel_close_media();
        EXPECT_TRUE(contents(p) == c.bytes) << "size " << fs::file_size(p);
        if (*c.said) {
            ASSERT_EQ(g_boxes.size(), 1u) << "said once";
            EXPECT_EQ(g_boxes[0].rfind(p.string() + c.said, 0), 0u) << g_boxes[0];
            EXPECT_NE(g_boxes[0].find("File too large"), std::string::npos) << g_boxes[0];
        } else {
            EXPECT_TRUE(g_boxes.empty());
        }
        fs::remove(p);
    }
}

// A write-back puts its new file in the name's place already locked, and
// the run goes on holding the new file: no other run slips in between.
TEST_F(StorageImageLocks, AWriteBackLocksItsNewFileBeforeTheRename) {
    const fs::path dim = image("disk.dim", dim_bytes('\x22'));
    ASSERT_EQ(panel_insert_image(dim.string(), 0), "");
    EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_2), 0u);
    struct stat before {};
    ASSERT_EQ(::stat(dim.c_str(), &before), 0);
    ASSERT_EQ(dim_write_back(g_fd_media[0]), DimWriteBack::written);
    struct stat after {};
    ASSERT_EQ(::stat(dim.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "the write-back put a new file in place";
    EXPECT_EQ(contents(dim)[DIM_SECTOR_2], '\x5A');
    EXPECT_FALSE(lockable_elsewhere(dim)) << "the new file is not locked";
    // Written again, the drive writes the new file back, which it still holds.
    EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_3, 0x5B), 0u);
    panel_close_media();
    EXPECT_EQ(contents(dim)[DIM_SECTOR_2 + 1024], '\x5B');
    EXPECT_TRUE(lockable_elsewhere(dim));
}

// A ".DIM" a disk call wrote, put in again or chosen again by any spelling
// of its name, goes back first and is read again with the write in it.
TEST_F(StorageImageLocks, AWrittenDimPutInAgainByAnyNameKeepsTheWrite) {
    const fs::path dim = image("disk.dim", dim_bytes('\x22'));
    fs::create_directory(root_ / "sub");
    fs::create_symlink(dim, root_ / "link.dim");
    InFolder here(root_);
    const std::string spellings[] = {dim.string(), "disk.dim", "./disk.dim", "sub/../disk.dim", "link.dim"};
    std::string (*const puts[])(std::string_view, int) = {panel_insert_image, panel_replace_image};
    uint8_t mark = 0x40;
    for (const std::string& name : spellings)
        for (auto put : puts) {
            SCOPED_TRACE(name + (put == panel_insert_image ? " inserted" : " chosen"));
            ASSERT_EQ(panel_insert_image(dim.string(), 0), "");
            EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_2, ++mark), 0u);
            ASSERT_EQ(put(name, 0), "");
            EXPECT_EQ(panel_take_insert_notice(), "");
            EXPECT_EQ(read_sector(0, SECTOR_2), std::string(1024, char(mark)));
            EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_3, mark), 0u) << "the drive takes writes";
            panel_close_media();
            EXPECT_EQ(contents(dim)[DIM_SECTOR_2], char(mark));
            EXPECT_EQ(contents(dim)[DIM_SECTOR_2 + 1024], char(mark));
        }
}


// Runs body in a forked process: another program at the run's files.
void in_other_process(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
}

// Waits out a tick of the clock that stamps files, so that a file's change
// after this is told from how it stands now.
void past_the_clock_tick() {
    timespec tick{};
    ::clock_getres(CLOCK_REALTIME_COARSE, &tick);
    std::this_thread::sleep_for(std::chrono::nanoseconds(2 * tick.tv_nsec) + std::chrono::milliseconds(1));
}

ino_t inode(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A drive write-protected holds no lock, so another program may write its
// file meanwhile. Protection lifted, a file changed since it went in is
// taken as it is now (a media change for the guest), an unchanged one
// keeps what the drive holds (a ".DIM"'s temporary image stays the same
// file); a guest write and the eject then leave both writers' bytes. A
// file that no longer converts leaves the drive write-protected with its
// disk, said once.
TEST_F(StorageImageLocks, ProtectionLiftedTakesTheFileAsItIsNow) {
    enum class Other { none, in_place, replaced };
    const struct {
        const char* name;
        Other other;
    } cases[] = {{"raw.xdf", Other::none},  {"raw.xdf", Other::in_place},  {"raw.xdf", Other::replaced},
                 {"disk.dim", Other::none}, {"disk.dim", Other::in_place}, {"disk.dim", Other::replaced}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " changed " + std::to_string(int(c.other)));
        const bool dim = std::string(c.name).ends_with(".dim");
        const fs::path p = image(c.name, dim ? dim_bytes('\x22') : std::string(TYPE0_BYTES, '\x11'));
        const size_t sector_2 = dim ? DIM_SECTOR_2 : RAW_SECTOR_2, sector_3 = sector_2 + 1024;
        std::string expected = contents(p);
        past_the_clock_tick();
        ASSERT_EQ(panel_insert_image(p.string(), 0), "");
        panel_set_write_protect(0, true);
        EXPECT_TRUE(lockable_elsewhere(p));
        const std::string temporary = g_fd_media[0].path;
        const ino_t temporary_inode = inode(temporary);
        const std::string theirs(1024, '\x77');
        if (c.other != Other::none) expected.replace(sector_3, theirs.size(), theirs);
        if (c.other == Other::in_place)
            in_other_process([&] {
                const int fd = ::open(p.c_str(), O_WRONLY);
                if (fd < 0 || ::pwrite(fd, theirs.data(), theirs.size(), off_t(sector_3)) != 1024) ::_exit(1);
                ::close(fd);
            });
        if (c.other == Other::replaced)
            in_other_process([&] {
                std::ofstream(p.string() + ".new", std::ios::binary) << expected;
                std::rename((p.string() + ".new").c_str(), p.c_str());
            });
        panel_take_media_changed(0);
        panel_set_write_protect(0, false);
        EXPECT_EQ(panel_take_insert_notice(), "");
        EXPECT_EQ(panel_take_media_changed(0), c.other == Other::none ? 0 : 1);
        EXPECT_EQ(read_sector(0, SECTOR_3), expected.substr(sector_3, 1024)) << "the drive reads the file as it is";
        if (dim && c.other == Other::none) {
            EXPECT_EQ(g_fd_media[0].path, temporary) << "converted again";
            EXPECT_EQ(inode(temporary), temporary_inode);
        }
        EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_2), 0u);
        EXPECT_FALSE(lockable_elsewhere(p));
        panel_eject(0);
        expected.replace(sector_2, 1024, std::string(1024, '\x5A'));
        EXPECT_TRUE(contents(p) == expected);
        fs::remove(p);
    }

    const fs::path dim = image("disk.dim", dim_bytes('\x22'));
    ASSERT_EQ(panel_insert_image(dim.string(), 0), "");
    panel_set_write_protect(0, true);
    const std::string not_a_dim(300, '\x09');
    in_other_process([&] { std::ofstream(dim, std::ios::binary) << not_a_dim; });
    panel_set_write_protect(0, false);
    EXPECT_EQ(panel_take_insert_notice(),
              dim.string() + ": drive 0 stays write-protected: no .DIM image: media type 9 is not 0-3");
    EXPECT_EQ(read_sector(0, SECTOR_3), std::string(1024, '\x22')) << "the disk that went in stays";
    EXPECT_TRUE(g_fd_media[0].media & FD_MEDIA_READ_ONLY);
    EXPECT_EQ(write_call(0x45, 0x9000, SECTOR_2), DISK_REFUSED);
    panel_eject(0);
    EXPECT_TRUE(contents(dim) == not_a_dim);
}

}  // namespace
