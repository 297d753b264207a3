// Host drive edges: who is said to hold a file and when that is said again,
// the in-use probe of a file this user may only write, and other programs'
// locks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/confined_root.h"
#include "host/message_box.h"
#include "other_run.h"
#include "storage/drive_slots.h"
#include "storage/windrv.h"
#include "storage/windrv_internal.h"
#include "support/file_guards.h"
#include "support/kept_boxes.h"
#include "support/ordinary_user.h"
#include "windrv_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t MODE_WRITE = 1;
constexpr uint32_t IMAGE_BYTES = 8192;

class StorageHostDriveEdges : public HostDriveTest {
protected:
    void SetUp() override {
        HostDriveTest::SetUp();
        tmpdir_.emplace(base_);
        drives_.emplace();
    }
    void TearDown() override {
        drives_.reset();
        tmpdir_.reset();
        HostDriveTest::TearDown();
    }
    std::string said(const std::string& holder) const {
        return (root_ / "DISK.XDF").string() + ": not changed through the host drive: " + holder;
    }
    std::optional<TmpdirGuard> tmpdir_;
    std::optional<EmptyDrivesKeptBoxes> drives_;
};

// The refusal is said once per file and holder: the same file held next by
// another run, then by this run again, is said each time; after a power-on
// a holder said before is said again.
TEST_F(StorageHostDriveEdges, ARefusalIsSaidAgainForAnotherHolderAndAfterAPowerOn) {
    host_file("DISK.XDF", std::string(IMAGE_BYTES, '\x22'));
    const fs::path disk = root_ / "DISK.XDF";
    const std::string by_drive_0 = said("drive 0 holds it as its image");
    const std::string by_other = said("another zolm is using it");
    const std::string by_drive_1 = said("drive 1 holds it as its image");
    auto refused_twice = [&] {
        EXPECT_EQ(open("", "DISK.XDF", MODE_WRITE), WINDRV_IN_USE);
        put_name(NAMESTS, "", "DISK.XDF");
        EXPECT_EQ(run(WINDRV_CMD_DELETE, {0, NAMESTS}), WINDRV_IN_USE);
        host_message_box_flush();  // a box of the same text comes again as a box, not as a count
    };
    ASSERT_EQ(panel_insert_image(disk.string(), 0), "");
    refused_twice();
    panel_eject(0);
    {
        OtherRun other(disk);
        ASSERT_TRUE(other.holds());
        refused_twice();
    }
    ASSERT_EQ(panel_insert_image(disk.string(), 1), "");
    refused_twice();
    panel_eject(1);
    EXPECT_EQ(g_kept_boxes, (std::vector<std::string>{by_drive_0, by_other, by_drive_1}));
    windrv_power_on();
    OtherRun again(disk);
    ASSERT_TRUE(again.holds());
    refused_twice();
    EXPECT_EQ(g_kept_boxes, (std::vector<std::string>{by_drive_0, by_other, by_drive_1, by_other}));
}

// A file this user may write but not read (mode 0200), held by another
// run: the probe still finds the lock, so no road changes it. Root opens
// anything, so the roads are walked as an ordinary user.
TEST_F(StorageHostDriveEdges, AFileThisUserMayOnlyWriteIsStillSeenHeld) {
    host_file("DISK.XDF", std::string(IMAGE_BYTES, '\x22'));
    const fs::path disk = root_ / "DISK.XDF";
    fs::permissions(disk, fs::perms::owner_write);
    for (const fs::path& p : {base_, root_, disk}) give_to_ordinary_user(p);
    OtherRun other(disk);
    ASSERT_TRUE(other.holds());
    const std::string before = tree_digest(root_);
    EXPECT_TRUE(as_ordinary_user([&] {
        ASSERT_NE(::access(disk.c_str(), R_OK), 0) << "this user may read the file";
        ASSERT_EQ(::access(disk.c_str(), W_OK), 0) << "this user may not write the file";
        EXPECT_EQ(open("", "DISK.XDF", MODE_WRITE), WINDRV_IN_USE) << "opened for writing";
        put_name(NAMESTS, "", "DISK.XDF");
        EXPECT_EQ(run(WINDRV_CMD_DELETE, {0, NAMESTS}), WINDRV_IN_USE) << "deleted";
        put_name(NAMESTS2, "", "NEW.XDF");
        EXPECT_EQ(run(WINDRV_CMD_RENAME, {0, NAMESTS, NAMESTS2}), WINDRV_IN_USE) << "renamed";
        EXPECT_EQ(g_kept_boxes, std::vector<std::string>{said("another zolm is using it")});
    }));
    EXPECT_EQ(tree_digest(root_), before);
}

// Only a write lock on the whole file is a run holding it: other
// programs' locks leave the file to the guest.
TEST_F(StorageHostDriveEdges, OnlyAWholeFileWriteLockIsARunHoldingTheFile) {
    const struct {
        const char* what;
        short type;
        off_t start, length;  // length 0: to the end, whatever it grows to
        bool written;
    } cases[] = {
        {"another program's read lock on the whole file", F_RDLCK, 0, 0, true},
        {"another program's write lock on its first bytes", F_WRLCK, 0, 16, true},
        {"another program's write lock from its second byte on", F_WRLCK, 1, 0, true},
        {"a write lock on the whole file, as runs take it", F_WRLCK, 0, 0, false},
    };
    const std::string old_bytes(IMAGE_BYTES, '\x22'), guest_bytes(16, '\x5A');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host_file("DISK.XDF", old_bytes);
        UniqueFd other(::open((root_ / "DISK.XDF").c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(other);
        struct flock lock {};
        lock.l_type = c.type;
        lock.l_whence = SEEK_SET;
        lock.l_start = c.start;
        lock.l_len = c.length;
        ASSERT_EQ(::fcntl(other.get(), F_OFD_SETLK, &lock), 0) << std::strerror(errno);
        std::memcpy(ram(DATA), guest_bytes.data(), guest_bytes.size());
        if (c.written) {
            ASSERT_EQ(open("", "DISK.XDF", MODE_WRITE), WINDRV_OK);
            EXPECT_EQ(run(WINDRV_CMD_WRITE, {0, DATA, uint32_t(guest_bytes.size()), FCB}), int32_t(guest_bytes.size()));
            EXPECT_EQ(run(WINDRV_CMD_CLOSE, {0, 0, 0, FCB}), WINDRV_OK);
            EXPECT_EQ(host_read("DISK.XDF"), guest_bytes + old_bytes.substr(guest_bytes.size()));
            EXPECT_TRUE(g_kept_boxes.empty());
        } else {
            EXPECT_EQ(open("", "DISK.XDF", MODE_WRITE), WINDRV_IN_USE);
            EXPECT_EQ(host_read("DISK.XDF"), old_bytes);
            EXPECT_EQ(g_kept_boxes, std::vector<std::string>{said("another zolm is using it")});
        }
        g_kept_boxes.clear();
        windrv_power_on();
    }
}

}  // namespace
