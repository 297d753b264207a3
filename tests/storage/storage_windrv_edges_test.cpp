// Host drive edges: who is said to hold a file and when that is said again,
// the in-use probe of a file this user may only write, other programs'
// locks, the free-space words at the cluster count's edge, and a search
// whose listing was made again.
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
constexpr uint32_t FILES_NAME = 30;
constexpr uint32_t IMAGE_BYTES = 8192;

std::string found_name(const uint8_t* buffer) {
    const char* name = reinterpret_cast<const char*>(buffer + FILES_NAME);
    return std::string(name, strnlen(name, 23));
}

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
        host_message_box_flush();  // a box said again reaches the user again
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

// At the edge of the words' cluster count: 65,535 clusters of one sector
// still fit; one more doubles the cluster.
TEST(StorageHostDriveFreeSpace, TheCountStopsAt65535Clusters) {
    constexpr uint64_t SECTOR = 512, LAST_COUNT = 65535;
    const struct {
        uint64_t total, free;
        WinDrvFreeSpace want;
    } cases[] = {
        {LAST_COUNT * SECTOR, LAST_COUNT * SECTOR, {65535, 65535, 1, 512, int32_t(LAST_COUNT * SECTOR)}},
        {LAST_COUNT * SECTOR, (LAST_COUNT - 1) * SECTOR, {65534, 65535, 1, 512, int32_t((LAST_COUNT - 1) * SECTOR)}},
        {(LAST_COUNT + 1) * SECTOR, (LAST_COUNT + 1) * SECTOR, {32768, 32768, 2, 512, int32_t(65536 * SECTOR)}},
        {(LAST_COUNT + 1) * SECTOR, LAST_COUNT * SECTOR, {32767, 32768, 2, 512, int32_t(65534 * SECTOR)}},
        {(LAST_COUNT + 1) * SECTOR, (LAST_COUNT + 2) * SECTOR, {32768, 32768, 2, 512, int32_t(65536 * SECTOR)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " bytes, " + std::to_string(c.free) + " free");
        const WinDrvFreeSpace got = windrv_free_space(c.total, c.free);
        EXPECT_EQ(got.free_clusters, c.want.free_clusters);
        EXPECT_EQ(got.total_clusters, c.want.total_clusters);
        EXPECT_EQ(got.cluster_sectors, c.want.cluster_sectors);
        EXPECT_EQ(got.sector_bytes, c.want.sector_bytes);
        EXPECT_EQ(got.result, c.want.result);
    }
}

// A search whose listing went for the bound lists again once and keeps
// that listing: a walk that deletes each match from then on finds them all.
TEST_F(StorageHostDriveEdges, AListingMadeAgainIsKeptForTheRestOfTheWalk) {
    constexpr int FILES_IN_FOLDER = 6000;
    constexpr uint32_t BUFFERS = 0x20000;
    for (int i = 0; i < FILES_IN_FOLDER; i++) host_file("F" + std::to_string(10000 + i) + ".DAT", "");
    put_namests(NAMESTS, "", "????????", "DAT");
    for (uint32_t i = 0; i < WINDRV_SEARCHES; i++)
        ASSERT_EQ(run(WINDRV_CMD_FILES, {0x20, NAMESTS, BUFFERS + 64 * i}), WINDRV_OK);
    const uint64_t before = g_windrv.listings;
    int next = 1;
    for (int32_t r = run(WINDRV_CMD_NFILES, {0, 0, BUFFERS}); r == WINDRV_OK && next < FILES_IN_FOLDER;
         r = run(WINDRV_CMD_NFILES, {0, 0, BUFFERS})) {
        const std::string name = found_name(ram(BUFFERS));
        ASSERT_EQ(name, "F" + std::to_string(10000 + next) + ".DAT");
        put_name(NAMESTS2, "", name);
        ASSERT_EQ(run(WINDRV_CMD_DELETE, {0, NAMESTS2}), WINDRV_OK);
        next++;
    }
    EXPECT_EQ(next, FILES_IN_FOLDER);
    EXPECT_EQ(g_windrv.listings - before, 1u) << "listed again more than once";
    EXPECT_EQ(run(WINDRV_CMD_NFILES, {0, 0, BUFFERS}), WINDRV_NOT_FOUND);
}

}  // namespace
