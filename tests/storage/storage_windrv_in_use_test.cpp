// Host drive and disk images: a file a drive of this run or another run
// holds as its image, or a disk's temporary image (by any name), is not
// opened for writing, truncated, deleted, renamed over or given another
// attribute through the host drive; the command fails with the DOS
// "locked" error, said once a file. Reads stay free.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cpu_regs.h"
#include "host/message_box.h"
#include "other_run.h"
#include "storage/disk_iocs.h"
#include "storage/drive_slots.h"
#include "storage/windrv.h"
#include "support/kept_boxes.h"
#include "windrv_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t MODE_READ = 0, MODE_WRITE = 1, MODE_READ_WRITE = 2;
constexpr uint32_t FCB_MODE = 14;
constexpr uint32_t DIM_HEADER = 256, TRACK_BYTES = 8192;

std::vector<std::string>& g_boxes = g_kept_boxes;

// TMPDIR for the test (converted images are made there), put back however
// the test ends.
class TmpdirGuard {
public:
    explicit TmpdirGuard(const fs::path& dir) {
        if (const char* was = std::getenv("TMPDIR")) saved_ = std::make_unique<std::string>(was);
        setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TmpdirGuard() {
        if (saved_) setenv("TMPDIR", saved_->c_str(), 1);
        else unsetenv("TMPDIR");
    }

private:
    std::unique_ptr<std::string> saved_;
};

class StorageHostDriveInUse : public HostDriveTest {
protected:
    void SetUp() override {
        HostDriveTest::SetUp();
        tmpdir_ = std::make_unique<TmpdirGuard>(base_);
        drives_.emplace();
    }
    void TearDown() override {
        drives_.reset();
        tmpdir_.reset();
        HostDriveTest::TearDown();
    }
    // A type-0 ".DIM" of one track.
    static std::string dim_bytes() {
        std::string b(DIM_HEADER + TRACK_BYTES, '\x22');
        b.replace(0, DIM_HEADER, DIM_HEADER, '\0');
        b[1] = 1;
        return b;
    }
    struct Road {
        const char* what;
        std::function<int32_t()> run;
    };
    // Every road by which the host drive would change the file `name` in
    // folder `dir`, also reached as `link` (a hard link) and `sym` (a
    // symlink); `other` is another file there. FCB2 holds the file open.
    std::vector<Road> changing_roads(const std::string& dir, const std::string& name, const std::string& link,
                                     const std::string& sym, const std::string& other) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        return {
            {"open for writing", [=, this] { return open(dir, name, MODE_WRITE); }},
            {"open for reading and writing", [=, this] { return open(dir, lower, MODE_READ_WRITE); }},
            {"open by another link", [=, this] { return open(dir, link, MODE_WRITE); }},
            {"open by a symlink", [=, this] { return open(dir, sym, MODE_WRITE); }},
            {"create over it (truncate)", [=, this] { return create(dir, name, 0); }},
            {"create keeping it", [=, this] { return create(dir, name, 1); }},
            {"write",
             [=, this] {
                 return run(WINDRV_CMD_WRITE, {0, DATA, 16, FCB2});
             }},
            {"set its date",
             [=, this] {
                 ram(FCB2)[FCB_MODE] = MODE_WRITE;
                 return run(WINDRV_CMD_FILEDATE, {0, 0, 0, FCB2});
             }},
            {"set its attribute",
             [=, this] {
                 put_name(NAMESTS, dir, name);
                 return run(WINDRV_CMD_ATTRIBUTE, {0x01, NAMESTS});
             }},
            {"delete",
             [=, this] {
                 put_name(NAMESTS, dir, name);
                 return run(WINDRV_CMD_DELETE, {0, NAMESTS});
             }},
            {"rename from",
             [=, this] {
                 put_name(NAMESTS, dir, name);
                 put_name(NAMESTS2, dir, "NEW.DIM");
                 return run(WINDRV_CMD_RENAME, {0, NAMESTS, NAMESTS2});
             }},
            {"rename to",
             [=, this] {
                 put_name(NAMESTS, dir, other);
                 put_name(NAMESTS2, dir, name);
                 return run(WINDRV_CMD_RENAME, {0, NAMESTS, NAMESTS2});
             }},
        };
    }
    std::unique_ptr<TmpdirGuard> tmpdir_;
    std::optional<EmptyDrivesKeptBoxes> drives_;
};

// Every road by which the host drive would change the held file, each
// refused with the locked error and the file as it was; then the reads,
// and the refusal said once; once let go, the file is free again.
TEST_F(StorageHostDriveInUse, AHeldImageIsNotChangedAndSaidOnce) {
    const std::string image = dim_bytes();
    const std::string other_bytes(DIM_HEADER, '\x77');
    const struct Holder {
        const char* what;
        const char* said;
    } holders[] = {{"drive 0 of this run", "drive 0 holds it as its image"},
                   {"another run", "another zolm is using it"}};
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.what);
        for (const fs::directory_entry& e : fs::directory_iterator(root_)) fs::remove(e.path());
        host_file("DISK.DIM", image);
        host_file("OTHER.DIM", other_bytes);
        fs::create_hard_link(root_ / "DISK.DIM", root_ / "LINK.DIM");
        fs::create_symlink("DISK.DIM", root_ / "SYM.DIM");
        // Opened for writing before it was held: later writes go nowhere.
        ASSERT_EQ(open("", "DISK.DIM", MODE_READ_WRITE, FCB2), WINDRV_OK);
        std::unique_ptr<OtherRun> other;
        if (holder.said == std::string("another zolm is using it")) {
            other = std::make_unique<OtherRun>(root_ / "DISK.DIM");
            ASSERT_TRUE(other->holds());
        } else {
            ASSERT_EQ(panel_insert_image((root_ / "DISK.DIM").string(), 0), "");
        }
        g_boxes.clear();
        const std::string before = tree_digest(root_);
        const std::vector<Road> roads = changing_roads("", "DISK.DIM", "LINK.DIM", "SYM.DIM", "OTHER.DIM");
        for (const Road& road : roads) {
            SCOPED_TRACE(road.what);
            EXPECT_EQ(road.run(), WINDRV_IN_USE);
            EXPECT_EQ(tree_digest(root_), before);
        }
        // Reads are free; so is removing a symlink to it.
        ASSERT_EQ(open("", "DISK.DIM", MODE_READ), WINDRV_OK);
        EXPECT_EQ(run(WINDRV_CMD_READ, {0, DATA, uint32_t(image.size()), FCB}), int32_t(image.size()));
        EXPECT_EQ(bytes(DATA, image.size()), image);
        put_name(NAMESTS, "", "SYM.DIM");
        EXPECT_EQ(run(WINDRV_CMD_DELETE, {0, NAMESTS}), WINDRV_OK);
        EXPECT_EQ(g_boxes, std::vector<std::string>{(root_ / "DISK.DIM").string() +
                                                    ": not changed through the host drive: " + holder.said});
        // Let go, it takes the guest's copy.
        if (other) other->let_go();
        else panel_eject(0);
        EXPECT_EQ(create("", "DISK.DIM", 0), WINDRV_OK);
        EXPECT_EQ(run(WINDRV_CMD_WRITE, {0, DATA, 16, FCB}), 16);
        EXPECT_EQ(host_read("DISK.DIM"), image.substr(0, 16));
    }
}

// The guest copies a new ".DIM" over the one drive 0 holds, and drive 0
// writes its disk: the copy is refused, so the guest knows, and the
// drive's write is kept at the eject.
TEST_F(StorageHostDriveInUse, ACopyOverAHeldDimIsRefusedAndTheDrivesWriteKept) {
    constexpr uint32_t SECTOR_BYTES = 1024, SECOND_SECTOR = 0x03000002, DRIVE_0 = 0x9000;
    host_file("DISK.DIM", dim_bytes());
    ASSERT_EQ(panel_insert_image((root_ / "DISK.DIM").string(), 0), "");
    EXPECT_EQ(create("", "DISK.DIM", 0), WINDRV_IN_USE);
    cpu_d(1) = DRIVE_0;
    cpu_d(2) = SECOND_SECTOR;
    cpu_d(3) = SECTOR_BYTES;
    cpu_a(1) = DATA;
    std::fill_n(ram(DATA), SECTOR_BYTES, '\x5A');
    ASSERT_EQ(disk_iocs_b_write(), 0u);
    panel_eject(0);
    EXPECT_EQ(host_read("DISK.DIM").substr(DIM_HEADER + SECTOR_BYTES, SECTOR_BYTES), std::string(SECTOR_BYTES, '\x5A'));
}

// A converted ".DIM"'s temporary image in the unit folder is part of the
// disk: while drive 0 holds it, and once kept for a disk that could not go
// back, no road changes it, said once; reads stay free.
TEST_F(StorageHostDriveInUse, ADisksTemporaryImageIsNotChanged) {
    constexpr uint32_t FIRST_SECTOR = 0x03000001, DRIVE_0 = 0x9000, SECTOR_BYTES = 1024;
    fs::create_directory(root_ / "TMP");
    TmpdirGuard inside(root_ / "TMP");
    const fs::path dim = base_ / "DISK.DIM";
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "held");
        for (const fs::directory_entry& e : fs::directory_iterator(root_ / "TMP")) fs::remove(e.path());
        std::ofstream(dim, std::ios::binary) << dim_bytes();
        ASSERT_EQ(panel_insert_image(dim.string(), 0), "");
        const fs::path temporary = g_fd_media[0].path;
        ASSERT_EQ(temporary.parent_path(), root_ / "TMP");
        std::string said = "drive 0 holds it as its temporary image";
        if (kept) {
            // A disk write, then the image cut short behind the drive: the
            // eject cannot write it back and keeps it.
            cpu_d(1) = DRIVE_0;
            cpu_d(2) = FIRST_SECTOR;
            cpu_d(3) = SECTOR_BYTES;
            cpu_a(1) = DATA;
            ASSERT_EQ(disk_iocs_b_write(), 0u);
            fs::resize_file(temporary, TRACK_BYTES / 2);
            panel_eject(0);
            ASSERT_TRUE(fs::exists(temporary));
            said = "it keeps the disk of " + dim.string() + ", which could not be written back";
        }
        const std::string name = temporary.filename().string();
        fs::create_hard_link(temporary, root_ / "TMP" / "LINK");
        fs::create_symlink(name, root_ / "TMP" / "SYM");
        host_file("TMP/OTHER", "other");
        ASSERT_EQ(open("TMP", name, MODE_READ, FCB2), WINDRV_OK);
        g_boxes.clear();
        const std::string before = tree_digest(root_);
        for (const Road& road : changing_roads("TMP", name, "LINK", "SYM", "OTHER")) {
            SCOPED_TRACE(road.what);
            EXPECT_EQ(road.run(), WINDRV_IN_USE);
            EXPECT_EQ(tree_digest(root_), before);
        }
        const auto size = uint32_t(fs::file_size(temporary));
        ASSERT_EQ(open("TMP", name, MODE_READ), WINDRV_OK);
        EXPECT_EQ(run(WINDRV_CMD_READ, {0, DATA, 0xFFFFFFFF, FCB}), int32_t(size));
        put_name(NAMESTS, "TMP", name);
        EXPECT_EQ(run(WINDRV_CMD_ATTRIBUTE, {0xFF, NAMESTS}), WINDRV_OK);
        EXPECT_EQ(g_boxes,
                  std::vector<std::string>{temporary.string() + ": not changed through the host drive: " + said});
        run(WINDRV_CMD_CLOSE, {0, 0, 0, FCB});
        run(WINDRV_CMD_CLOSE, {0, 0, 0, FCB2});
        panel_eject(0);
    }
}

}  // namespace
