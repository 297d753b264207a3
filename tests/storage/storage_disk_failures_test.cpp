// Writes that fail on the host, and images that go away or are replaced
// under a drive or hard-disk unit: the guest gets the error, the user is
// told once until a write there succeeds, and no write lands in a file the
// name no longer names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/cpu_regs.h"
#include "host/message_box.h"
#include "host/paths.h"
#include "machine/log_lines.h"
#include "machine/machine.h"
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
constexpr uint32_t FD0 = 0x9000, HD0 = 0x8000;
constexpr uint32_t HD_RECORDS = 64;
// Where a failed write was said to be, and the host's causes.
constexpr char IN_FD0[] = ": not written in drive 0: ", ON_HD0[] = ": not written on hard-disk unit 0: ";
constexpr char TOO_LARGE[] = "File too large", GONE[] = "No such file or directory", NO_FDS[] = "Too many open files";

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class StorageDiskFailures : public PoweredOnMachine {
protected:
    void SetUp() override {
        PoweredOnMachine::SetUp();
        ASSERT_TRUE(machine_map_install());
        ASSERT_FALSE(root_.empty()) << "no folder of its own";
        fs::create_directory(start_);
        drives_.emplace();
        first_line_ = g_log_lines.size();
    }
    fs::path image(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    uint32_t call(uint32_t (*worker)(), uint32_t unit, uint32_t d2, uint32_t length, uint8_t fill = 0x5A) {
        cpu_d(1) = unit;
        cpu_d(2) = d2;
        cpu_d(3) = length;
        cpu_a(1) = BUF;
        std::fill_n(g_machine.main_ram + BUF, length, fill);
        return worker();
    }
    // The lines said since the test began that contain `part`.
    std::vector<std::string> said(const std::string& part) const {
        std::vector<std::string> lines;
        for (size_t i = first_line_; i < g_log_lines.size(); ++i)
            if (g_log_lines[i].find(part) != std::string::npos) lines.push_back(g_log_lines[i]);
        return lines;
    }

    // Gone in the reverse order: the drives, the start folder, the folder.
    const TestFolder folder_{"zolm-disk-failures"};
    const fs::path& root_ = folder_.path();
    const fs::path start_ = root_ / "start";
    const StartFolderGuard start_guard_{start_};
    size_t first_line_ = 0;
    std::optional<EmptyDrivesKeptBoxes> drives_;
};

// How a case makes the host fail the call, until mended.
enum class Failure { file_size, image_removed, folder_moved, no_descriptors };

class Breakage {
public:
    Breakage(Failure failure, fs::path image, fs::path start) : failure_(failure), image_(image), start_(start) {}
    void make() {
        switch (failure_) {
        case Failure::file_size: limit_.emplace(FILE_SIZE_LIMIT); break;
        case Failure::image_removed: fs::rename(image_, aside(image_)); break;
        case Failure::folder_moved: fs::rename(start_, aside(start_)); break;
        case Failure::no_descriptors: descriptors_.emplace(); break;
        }
    }
    void mend() {
        limit_.reset();
        descriptors_.reset();
        if (failure_ == Failure::image_removed) fs::rename(aside(image_), image_);
        if (failure_ == Failure::folder_moved) fs::rename(aside(start_), start_);
    }
    static constexpr rlim_t FILE_SIZE_LIMIT = 20000;  // below every failing case's offset

private:
    static fs::path aside(const fs::path& p) { return p.string() + "-aside"; }
    Failure failure_;
    fs::path image_, start_;
    std::optional<FileSizeLimitGuard> limit_;
    std::optional<NoDescriptorsLeft> descriptors_;
};

// A failed write is said once, naming the file, the drive or unit and the
// cause, and said again after a write there succeeded; the guest gets the
// error each time. Hard-disk images that went away from their unit are
// said as floppy ones are, and a format the host fails gets the error; a
// drive left without descriptors is not shown empty.
TEST_F(StorageDiskFailures, AFailureIsSaidOnceThenAgainAfterASuccess) {
    const struct {
        const char* what;
        uint32_t (*worker)();
        uint32_t unit, d2, length;
        Failure failure;
        uint32_t ok, failed;  // statuses
        const char *where, *cause;
    } cases[] = {
        {"floppy write past the file-size limit", disk_iocs_b_write, FD0, 0x030A0001, 1024, Failure::file_size, 10,
         DISK_REFUSED, IN_FD0, TOO_LARGE},
        {"floppy write, no descriptor left", disk_iocs_b_write, FD0, 0x03000002, 1024, Failure::no_descriptors, 0,
         DISK_REFUSED, IN_FD0, NO_FDS},
        {"hard-disk write past the file-size limit", disk_iocs_b_write, HD0, 100, 256, Failure::file_size, 0,
         DISK_HD_ERROR, ON_HD0, TOO_LARGE},
        {"hard-disk write, its image removed", disk_iocs_b_write, HD0, 8, 256, Failure::image_removed, 0, DISK_HD_ERROR,
         ON_HD0, GONE},
        {"hard-disk write, the start folder moved", disk_iocs_b_write, HD0, 8, 256, Failure::folder_moved, 0,
         DISK_HD_ERROR, ON_HD0, GONE},
        {"hard-disk write, no descriptor left", disk_iocs_b_write, HD0, 8, 256, Failure::no_descriptors, 0,
         DISK_HD_ERROR, ON_HD0, NO_FDS},
        {"format past the file-size limit", disk_iocs_b_format, HD0, 100, 0, Failure::file_size, 0, DISK_HD_ERROR,
         ON_HD0, TOO_LARGE},
        {"format, the start folder moved", disk_iocs_b_format, HD0, 8, 0, Failure::folder_moved, 0, DISK_HD_ERROR,
         ON_HD0, GONE},
        {"format, no descriptor left", disk_iocs_b_format, HD0, 8, 0, Failure::no_descriptors, 0, DISK_HD_ERROR, ON_HD0,
         NO_FDS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = said(": not written").size();
        const fs::path p = c.unit == FD0 ? image(root_ / "fd0.xdf", std::string(8192, '\x11'))
                                         : image(start_ / "hd0.hdf", std::string(HD_RECORDS * 256, '\x33'));
        if (c.unit == FD0) { ASSERT_EQ(panel_insert_image(p.string(), 0), ""); }
        Breakage breakage(c.failure, p, start_);
        EXPECT_EQ(call(c.worker, c.unit, c.d2, c.length), c.ok) << "the drive or unit holds its image";
        breakage.make();
        EXPECT_EQ(call(c.worker, c.unit, c.d2, c.length), c.failed);
        EXPECT_EQ(call(c.worker, c.unit, c.d2, c.length), c.failed);
        breakage.mend();
        EXPECT_EQ(call(c.worker, c.unit, c.d2, c.length), c.ok);
        breakage.make();
        EXPECT_EQ(call(c.worker, c.unit, c.d2, c.length), c.failed);
        breakage.mend();
        const std::vector<std::string> lines = said(": not written");
        EXPECT_EQ(lines.size(), before + 2) << "said once, then again after the success";
        for (size_t i = before; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind(p.string() + c.where, 0), 0u) << lines[i];
            EXPECT_NE(lines[i].find(c.cause), std::string::npos) << lines[i];
        }
        panel_close_media();
        fs::remove(p);
    }
}

// A hard-disk image another file was put in place of (renamed over it)
// while the unit holds it: the write goes to the file now at the name, or
// is refused and said; never into the old, unlinked file.
TEST_F(StorageDiskFailures, AReplacedHardDiskImageTakesNoWriteIntoTheOldFile) {
    const struct {
        const char* what;
        fs::perms mode;
        uint32_t status;
    } cases[] = {
        {"a file that takes writes", fs::perms(0644), 0},
        {"a file its owner may not write", fs::perms(0444), DISK_HD_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = said(": not written").size();
        const fs::path hd0 = image(start_ / "hd0.hdf", std::string(HD_RECORDS * 256, '\x33'));
        EXPECT_EQ(call(disk_iocs_b_write, HD0, 8, 256), 0u);
        fs::create_hard_link(hd0, root_ / "old.hdf");  // the held file, once unlinked from its name
        const fs::path newer = image(root_ / "newer.hdf", std::string(HD_RECORDS * 256, '\x44'));
        fs::permissions(newer, c.mode);
        fs::rename(newer, hd0);
        EXPECT_EQ(call(disk_iocs_b_write, HD0, 9, 256, 0x5B), c.status);
        const std::string old_bytes = contents(root_ / "old.hdf"), new_bytes = contents(hd0);
        EXPECT_EQ(old_bytes.substr(9 * 256, 256), std::string(256, '\x33')) << "written into the old file";
        EXPECT_EQ(new_bytes.substr(9 * 256, 256), std::string(256, c.status == 0 ? '\x5B' : '\x44'));
        EXPECT_EQ(said(": not written").size(), before + (c.status == 0 ? 0 : 1)) << "a refusal goes unsaid";
        panel_close_media();
        fs::remove(hd0);
        fs::remove(root_ / "old.hdf");
    }
}

}  // namespace

// "hd0.hdf" that is a folder, with no "hd0.xdf": no image to make in its
// place, so a write or a format gets the error and the real cause is said,
// once.
TEST_F(StorageDiskFailures, AFolderAtTheHardDisksNameIsSaidOnce) {
    const fs::path hd0 = start_ / "hd0.hdf";
    fs::create_directory(hd0);
    const struct {
        const char* what;
        uint32_t (*worker)();
    } cases[] = {{"write", disk_iocs_b_write}, {"format", disk_iocs_b_format}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = said(": not written").size();
        EXPECT_EQ(call(c.worker, HD0, 8, 256), DISK_HD_ERROR);
        EXPECT_EQ(call(c.worker, HD0, 9, 256), DISK_HD_ERROR);
        const std::vector<std::string> lines = said(": not written");
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back(), hd0.string() + ON_HD0 + std::strerror(EISDIR));
        EXPECT_TRUE(fs::is_directory(hd0) && fs::is_empty(hd0));
        EXPECT_FALSE(fs::exists(start_ / "hd0.xdf"));
        panel_close_media();
        disk_release_hard_disks();
    }
}
