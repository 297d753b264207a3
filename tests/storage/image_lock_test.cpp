// Two runs on one image: a run locks every image it may write, and an image
// another process holds goes in write-protected (floppies) or is not
// written (hard disks). The other run is a forked child.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/cpu_regs.h"
#include "host/message_box.h"
#include "host/paths.h"
#include "machine/machine.h"
#include "storage/disk_image.h"
#include "storage/disk_iocs.h"
#include "storage/drive_slots.h"
#include "support/machine_map.h"
#include "support/powered_on.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t BUF = 0x10000;
constexpr uint32_t TYPE0_BYTES = 154 * 8192;

std::vector<std::string> g_boxes;
MessageBoxAnswer keep_box(const char* text, const char*, MessageBoxKind) {
    g_boxes.emplace_back(text);
    return MB_ANSWER_OK;
}

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Whether another process could take a write lock on path now.
bool lockable_elsewhere(const fs::path& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.c_str(), O_RDWR);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        ::_exit(fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another run holding the write lock of an image until it is let go.
class OtherRun {
public:
    explicit OtherRun(const fs::path& path) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release_[1]);  // its end closing is the word to let go
            const int fd = ::open(path.c_str(), O_RDWR);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            char locked = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
            if (::write(ready[1], &locked, 1) != 1 || ::read(release_[0], &locked, 1) < 0) ::_exit(1);
            ::_exit(0);
        }
        char locked = 0;
        holds_ = ::read(ready[0], &locked, 1) == 1 && locked;
        ::close(ready[0]);
        ::close(ready[1]);
        ::close(release_[0]);
    }
    ~OtherRun() { let_go(); }
    bool holds() const { return holds_; }
    void let_go() {
        if (pid_ <= 0) return;
        ::close(release_[1]);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool holds_ = false;
};

class StorageImageLocks : public PoweredOnMachine {
protected:
    void SetUp() override {
        PoweredOnMachine::SetUp();
        ASSERT_TRUE(machine_map_install());
        std::string tmpl = (fs::temp_directory_path() / "zolm-image-locks-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        g_start_dir = root_.string();
        const char* tmpdir = std::getenv("TMPDIR");
        saved_tmpdir_ = tmpdir ? tmpdir : "";
        setenv("TMPDIR", root_.c_str(), 1);  // converted images made here
        for (FdMedia& slot : g_fd_media) slot = FdMedia{FD_NO_DISK, FD_NO_DISK, 0, 0, 0, 0, 0, 0};
        g_boxes.clear();
        g_message_box_backend = keep_box;
    }
    void TearDown() override {
        panel_close_media();
        for (FdMedia& slot : g_fd_media) slot = FdMedia{};
        g_message_box_backend = host_message_box_show;
        host_message_box_flush();
        g_start_dir = saved_start_;
        if (saved_tmpdir_.empty()) unsetenv("TMPDIR");
        else setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path image(const std::string& name, const std::string& bytes) {
        const fs::path p = root_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    uint32_t write_call(uint32_t call, uint32_t unit, uint32_t d2) {
        cpu_d(1) = unit;
        cpu_d(2) = d2;
        cpu_d(3) = 1024;
        cpu_a(1) = BUF;
        std::fill_n(g_machine.main_ram + BUF, 1024, 0x5A);
        return call == 0x4D ? disk_iocs_b_format() : disk_iocs_b_write();
    }

    fs::path root_;
    std::string saved_start_ = g_start_dir;
    std::string saved_tmpdir_;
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

}  // namespace
