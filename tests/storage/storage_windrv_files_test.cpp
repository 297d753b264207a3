// The host drive's port and its file commands on a temporary folder.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "machine/settings.h"
#include "storage/windrv.h"
#include "storage/windrv_internal.h"
#include "storage/windrv_scan.h"
#include "video/vram.h"
#include "windrv_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t FCB_POSITION = 6, FCB_ATTRIBUTE = 47, FCB_NAME1 = 36, FCB_EXT = 44, FCB_NAME2 = 48;
constexpr uint32_t FCB_TIME = 58, FCB_DATE = 60, FCB_SIZE = 64;

using StorageHostDrivePort = HostDriveTest;
using StorageHostDriveFiles = HostDriveTest;

TEST_F(StorageHostDrivePort, AnswersAndRunsEachCommandOnce) {
    EXPECT_EQ(WINDRV_IO_BUS.read_byte(0xE9F123), WINDRV_PORT_ID);
    EXPECT_EQ(WINDRV_IO_BUS.peek_byte(0xE9FFFF), WINDRV_PORT_ID);
    EXPECT_EQ(WINDRV_IO_BUS.peek_byte(0xE9E000), 0xFFu);

    // $C4 renames as $44 does; $3F and $59 write nothing.
    host_file("a.txt", "x");
    put_name(NAMESTS, "", "a.txt");
    put_name(NAMESTS2, "", "b.txt");
    EXPECT_EQ(run(0xC4, {0, NAMESTS, NAMESTS2}), WINDRV_OK);
    EXPECT_TRUE(fs::exists(root_ / "b.txt"));
    EXPECT_EQ(run(0x3F, {0, 0, 0x12345678}), 0x12345678);
    EXPECT_EQ(run(0x59, {0, 0, 0x12345678}), 0x12345678);
    EXPECT_EQ(run(0x53, {0, 0, 0x12345678}), 0x12345678);
    EXPECT_EQ(run(0x56, {0, 0, 0x12345678}), 0);
    EXPECT_EQ(run(WINDRV_CMD_GETDPB, {}), WINDRV_FAIL);
    run(WINDRV_CMD_DRVCTRL, {0});
    EXPECT_EQ(ram(REQUEST)[13], 0x42);
}

TEST_F(StorageHostDrivePort, InitialiseReportsTheUnitsLeftBelowZ) {
    std::vector<std::string> five(5, root_.string());
    windrv_set_roots(five);
    windrv_scan_drives();
    struct Case {
        uint8_t first;
        uint8_t units;
    } cases[] = {{0, 5}, {24, 2}, {26, 0}, {200, 0}};
    for (const Case& c : cases) {
        ram(FCB)[0] = c.first;
        run(WINDRV_CMD_INIT, {0, 0, 0, FCB});
        EXPECT_EQ(ram(REQUEST)[13], c.units) << int(c.first);
    }
    windrv_set_roots({});
    windrv_scan_drives();
    ram(FCB)[0] = 0;
    run(WINDRV_CMD_INIT, {0, 0, 0, FCB});
    EXPECT_EQ(ram(REQUEST)[13], 0);
    // Without the unit, a command fails and the host is untouched.
    put_name(NAMESTS, "", "new");
    EXPECT_EQ(run(WINDRV_CMD_MKDIR, {0, NAMESTS}), WINDRV_FAIL);
    EXPECT_EQ(run(WINDRV_CMD_NFILES, {0, 0, FILES}), WINDRV_NOT_FOUND);
    EXPECT_FALSE(fs::exists(root_ / "new"));
}

TEST_F(StorageHostDriveFiles, CreateModesAsTheDriverAsks) {
    // Mode 0 creates nothing; mode 1 creates; mode 1 keeps; mode 0 truncates.
    EXPECT_EQ(create("", "NEW.TXT", 0), WINDRV_FAIL);
    EXPECT_FALSE(fs::exists(root_ / "NEW.TXT"));
    EXPECT_EQ(create("", "NEW.TXT", 1), WINDRV_OK);
    EXPECT_TRUE(fs::is_regular_file(root_ / "NEW.TXT"));
    host_file("NEW.TXT", "contents");
    EXPECT_EQ(create("", "NEW.TXT", 1), WINDRV_OK);
    EXPECT_EQ(host_read("NEW.TXT"), "contents");
    EXPECT_EQ(be32(FCB + FCB_SIZE), 8u);
    EXPECT_EQ(create("", "NEW.TXT", 0), WINDRV_OK);
    EXPECT_EQ(host_read("NEW.TXT"), "");
    EXPECT_EQ(ram(FCB)[FCB_ATTRIBUTE], 0x20);
    // A name without an extension: blank extension field.
    EXPECT_EQ(create("", "README", 1), WINDRV_OK);
    EXPECT_TRUE(fs::is_regular_file(root_ / "README"));
    EXPECT_EQ(bytes(FCB + FCB_NAME1, 8) + bytes(FCB + FCB_EXT, 3), "README     ");
}

TEST_F(StorageHostDriveFiles, ReadWriteSeekFollowThePosition) {
    host_file("DATA.BIN", "0123456789abcdefghij");
    ASSERT_EQ(open("", "DATA.BIN", 2), WINDRV_OK);
    EXPECT_EQ(be32(FCB + FCB_SIZE), 20u);

    // Length -1 reads from the position to the end.
    EXPECT_EQ(run(WINDRV_CMD_READ, {0, DATA, 4, FCB}), 4);
    EXPECT_EQ(bytes(DATA, 4), "0123");
    EXPECT_EQ(run(WINDRV_CMD_READ, {0, DATA, 0xFFFFFFFF, FCB}), 16);
    EXPECT_EQ(bytes(DATA, 16), "456789abcdefghij");
    EXPECT_EQ(be32(FCB + FCB_POSITION), 20u);

    EXPECT_EQ(run(WINDRV_CMD_SEEK, {2, 0, uint32_t(-10), FCB}), 10);
    EXPECT_EQ(run(WINDRV_CMD_SEEK, {1, 0, 5, FCB}), 15);

    // A write past the end grows the size; a write of 0 changes nothing.
    std::memcpy(ram(DATA), "XYZWVUTS", 8);
    EXPECT_EQ(run(WINDRV_CMD_WRITE, {0, DATA, 8, FCB}), 8);
    EXPECT_EQ(be32(FCB + FCB_SIZE), 23u);
    EXPECT_EQ(host_read("DATA.BIN"), "0123456789abcdeXYZWVUTS");
    EXPECT_EQ(run(WINDRV_CMD_WRITE, {0, DATA, 0, FCB}), 0);
    EXPECT_EQ(fs::file_size(root_ / "DATA.BIN"), 23u);
    EXPECT_EQ(run(WINDRV_CMD_WRITE, {0, DATA, 0x0FFFFFFF, FCB}), WINDRV_FAIL);

    // A closed block holds no file.
    EXPECT_EQ(run(WINDRV_CMD_CLOSE, {0, 0, 0, FCB}), WINDRV_OK);
    EXPECT_EQ(run(WINDRV_CMD_CLOSE, {0, 0, 0, FCB}), WINDRV_FAIL);
    EXPECT_EQ(run(WINDRV_CMD_READ, {0, DATA, 1, FCB}), WINDRV_FAIL);
}

// Every origin, each way; the position stays where a refused seek found it.
TEST_F(StorageHostDriveFiles, SeekStaysInsideTheFile) {
    host_file("DATA.BIN", std::string(100, 'd'));
    ASSERT_EQ(open("", "DATA.BIN", 0), WINDRV_OK);
    const struct Case {
        uint8_t origin;
        int32_t offset, result;
    } cases[] = {
        {0, 30, 30},
        {0, 100, 100},
        {0, 101, WINDRV_BAD_SEEK},
        {0, -1, WINDRV_BAD_SEEK},
        {1, -10, 20},
        {1, 70, 100},
        {1, 71, WINDRV_BAD_SEEK},
        {1, -31, WINDRV_BAD_SEEK},
        {2, -10, 90},
        {2, 0, 100},
        {2, 10, WINDRV_BAD_SEEK},
        {2, -101, WINDRV_BAD_SEEK},
        {2, INT32_MIN, WINDRV_BAD_SEEK},
        {3, 0, WINDRV_BAD_PARAMETER},
        {7, 10, WINDRV_BAD_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.origin) << ", " << c.offset);
        set_be32(FCB + FCB_POSITION, 30);
        EXPECT_EQ(run(WINDRV_CMD_SEEK, {c.origin, 0, uint32_t(c.offset), FCB}), c.result);
        EXPECT_EQ(be32(FCB + FCB_POSITION), c.result >= 0 ? uint32_t(c.result) : 30u);
    }
}

// A block is one open file, whatever names other open files bear: files
// that differ only in case, paths of one key, long names that share their
// first 8 bytes, and a file closed before.
TEST_F(StorageHostDriveFiles, EachBlockWritesItsOwnFile) {
    const struct Case {
        const char* what;
        uint8_t longname;
        const char *dir1, *name1, *dir2, *name2;
        bool close_first;
    } cases[] = {
        {"case", 1, "", "notes.txt", "", "NOTES.TXT", false},
        {"path key", 1, "A_", "X.TXT", "BX", "X.TXT", false},
        {"path key, closed", 1, "A_", "X.TXT", "BX", "X.TXT", true},
        {"8.3 fields", 0, "", "ABCDEFGH1.TXT", "", "ABCDEFGH2.TXT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::directory_entry& e : fs::directory_iterator(root_)) fs::remove_all(e.path());
        g_settings.longname = c.longname;
        const std::string rel1 = *c.dir1 ? std::string(c.dir1) + "/" + c.name1 : c.name1;
        const std::string rel2 = *c.dir2 ? std::string(c.dir2) + "/" + c.name2 : c.name2;
        if (*c.dir1) fs::create_directories(root_ / c.dir1);
        if (*c.dir2) fs::create_directories(root_ / c.dir2);
        host_file(rel1, "first file");
        host_file(rel2, "second file");
        ASSERT_EQ(open(c.dir1, c.name1, 0, FCB), WINDRV_OK);
        ASSERT_EQ(open(c.dir2, c.name2, 2, FCB2), WINDRV_OK);
        if (c.close_first) { EXPECT_EQ(run(WINDRV_CMD_CLOSE, {0, 0, 0, FCB}), WINDRV_OK); }
        std::memcpy(ram(DATA), "NEW", 3);
        EXPECT_EQ(run(WINDRV_CMD_WRITE, {0, DATA, 3, FCB2}), 3);
        EXPECT_EQ(host_read(rel1), "first file");
        EXPECT_EQ(host_read(rel2), "NEWond file");
        std::memset(ram(DATA), 0, 5);
        EXPECT_EQ(run(WINDRV_CMD_READ, {0, DATA, 5, FCB}), c.close_first ? WINDRV_FAIL : 5);
        EXPECT_EQ(bytes(DATA, 5), c.close_first ? std::string(5, '\0') : "first");
        run(WINDRV_CMD_CLOSE, {0, 0, 0, FCB});
        run(WINDRV_CMD_CLOSE, {0, 0, 0, FCB2});
    }
    g_settings.longname = 1;
}

TEST_F(StorageHostDriveFiles, TextVramBuffersGoThroughTheBus) {
    host_file("V.BIN", "\x12\x34\x56\x78");
    ASSERT_EQ(open("", "V.BIN", 2), WINDRV_OK);
    EXPECT_EQ(run(WINDRV_CMD_READ, {0, TVRAM_BASE + 0x80, 4, FCB}), 4);
    EXPECT_EQ(g_tvram[0x80], 0x12);
    EXPECT_EQ(g_tvram[0x83], 0x78);
    g_tvram[0x100] = 'v';
    ASSERT_EQ(run(WINDRV_CMD_SEEK, {0, 0, 0, FCB}), 0);
    EXPECT_EQ(run(WINDRV_CMD_WRITE, {0, TVRAM_BASE + 0x100, 1, FCB}), 1);
    EXPECT_EQ(host_read("V.BIN"), "v\x34\x56\x78");
}

// 64 files open: a 65th open or create is refused with the DOS error for
// too many open files, and touches no file; every open file stays usable.
// A block opened again keeps its one entry.
TEST_F(StorageHostDriveFiles, NoOpenFileIsDroppedForA65th) {
    constexpr uint32_t BLOCKS = 0x20000, BLOCK_STEP = 0x80;
    auto block = [](unsigned i) { return BLOCKS + i * BLOCK_STEP; };
    auto name = [](unsigned i) { return "F" + std::to_string(i) + ".TXT"; };
    for (unsigned i = 0; i <= WINDRV_OPEN_FILES; i++) host_file(name(i), "old");
    for (int again = 0; again < 2; again++)
        for (unsigned i = 0; i < WINDRV_OPEN_FILES; i++) ASSERT_EQ(open("", name(i), 2, block(i)), WINDRV_OK);
    const std::string extra = name(WINDRV_OPEN_FILES);
    EXPECT_EQ(open("", extra, 0, FCB), WINDRV_TOO_MANY_OPEN);
    EXPECT_EQ(create("", extra, 0, FCB), WINDRV_TOO_MANY_OPEN);
    EXPECT_EQ(create("", "NEW.TXT", 1, FCB), WINDRV_TOO_MANY_OPEN);
    EXPECT_EQ(host_read(extra), "old");
    EXPECT_FALSE(fs::exists(root_ / "NEW.TXT"));
    for (unsigned i = 0; i < WINDRV_OPEN_FILES; i++) {
        std::memcpy(ram(DATA), "new", 3);
        EXPECT_EQ(run(WINDRV_CMD_WRITE, {0, DATA, 3, block(i)}), 3) << i;
    }
    EXPECT_EQ(host_read(name(0)), "new");
    EXPECT_EQ(run(WINDRV_CMD_CLOSE, {0, 0, 0, block(0)}), WINDRV_OK);
    EXPECT_EQ(open("", extra, 0, FCB), WINDRV_OK);
    // Initialise empties the table.
    run(WINDRV_CMD_INIT, {0, 0, 0, FCB2});
    EXPECT_EQ(run(WINDRV_CMD_READ, {0, DATA, 1, FCB}), WINDRV_FAIL);
    EXPECT_EQ(run(WINDRV_CMD_READ, {0, DATA, 1, block(1)}), WINDRV_FAIL);
}

TEST_F(StorageHostDriveFiles, OpenForWritingRefusesReadOnlyFiles) {
    host_file("RO.TXT", "r");
    fs::permissions(root_ / "RO.TXT", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(open("", "RO.TXT", 1), WINDRV_NOT_FOUND);
    EXPECT_EQ(open("", "RO.TXT", 0), WINDRV_OK);
    EXPECT_EQ(ram(FCB)[FCB_ATTRIBUTE], 0x21);
    EXPECT_EQ(open("", "MISSING.TXT", 0), WINDRV_NOT_FOUND);
    fs::create_directory(root_ / "DIR");
    EXPECT_EQ(open("", "DIR", 0), WINDRV_NOT_FOUND);
}

TEST_F(StorageHostDriveFiles, FileDateReadsAndSetsLocalDosTime) {
    host_file("T.TXT", "t");
    // 2001-02-03 04:05:06 UTC.
    timespec times[2] = {{981173106, 0}, {981173106, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root_ / "T.TXT").c_str(), times, 0), 0);
    ASSERT_EQ(open("", "T.TXT", 0), WINDRV_OK);
    const uint16_t time = (4 << 11) | (5 << 5) | 3, date = (21 << 9) | (2 << 5) | 3;
    EXPECT_EQ(be16(FCB + FCB_TIME), time);
    EXPECT_EQ(be16(FCB + FCB_DATE), date);
    ram(FCB + FCB_TIME)[0] = ram(FCB + FCB_TIME)[1] = 0;
    EXPECT_EQ(run(WINDRV_CMD_FILEDATE, {0, 0, 0, FCB}), WINDRV_OK);
    EXPECT_EQ(be16(FCB + FCB_TIME), time);

    // Mode 1 sets the file's time: 2010-12-31 23:59:58.
    ram(FCB)[14] = 1;
    ram(FCB + FCB_TIME)[0] = 0xBF, ram(FCB + FCB_TIME)[1] = 0x7D;
    ram(FCB + FCB_DATE)[0] = (30 << 1) | 1, ram(FCB + FCB_DATE)[1] = (12 << 5 | 31) & 0xFF;
    EXPECT_EQ(run(WINDRV_CMD_FILEDATE, {0, 0, 0, FCB}), WINDRV_OK);
    struct stat st;
    ASSERT_EQ(stat((root_ / "T.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1293839998);
    // Bad fields (month 13) are refused and change nothing.
    ram(FCB + FCB_DATE)[1] = (13 << 5 | 1) & 0xFF;
    EXPECT_EQ(run(WINDRV_CMD_FILEDATE, {0, 0, 0, FCB}), WINDRV_FAIL);
    ASSERT_EQ(stat((root_ / "T.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1293839998);
    // Years before 1980 read as 1980-01-01 00:00.
    timespec old[2] = {{0, 0}, {0, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root_ / "T.TXT").c_str(), old, 0), 0);
    ram(FCB)[14] = 0;
    EXPECT_EQ(run(WINDRV_CMD_FILEDATE, {0, 0, 0, FCB}), WINDRV_OK);
    EXPECT_EQ(be16(FCB + FCB_TIME), 0);
    EXPECT_EQ(be16(FCB + FCB_DATE), (1 << 5) | 1);
}

TEST_F(StorageHostDriveFiles, AttributeGetsAndSetsReadOnly) {
    host_file("A.TXT", "a");
    put_name(NAMESTS, "", "A.TXT");
    EXPECT_EQ(run(WINDRV_CMD_ATTRIBUTE, {0xFF, NAMESTS}), WINDRV_OK);
    EXPECT_EQ(ram(REQUEST)[13], 0);
    EXPECT_EQ(run(WINDRV_CMD_ATTRIBUTE, {0x01 | 0x02, NAMESTS}), WINDRV_OK);
    EXPECT_EQ(fs::status(root_ / "A.TXT").permissions() & fs::perms::all &
                  (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
              fs::perms::none);
    EXPECT_EQ(run(WINDRV_CMD_ATTRIBUTE, {0xFF, NAMESTS}), WINDRV_OK);
    EXPECT_EQ(ram(REQUEST)[13], 0x01);
    EXPECT_EQ(run(WINDRV_CMD_ATTRIBUTE, {0x20, NAMESTS}), WINDRV_OK);
    EXPECT_NE(fs::status(root_ / "A.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
    fs::create_directory(root_ / "D");
    put_name(NAMESTS, "", "D");
    EXPECT_EQ(run(WINDRV_CMD_ATTRIBUTE, {0xFF, NAMESTS}), WINDRV_NOT_FOUND);
}

// A file created read-only is read-only on the host, and its block still
// writes it; an attribute the host does not take is a failure, not 0.
TEST_F(StorageHostDriveFiles, AttributesAreWhatTheHostFileHas) {
    constexpr uint8_t READ_ONLY_FILE = 0x21;
    const auto no_write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (uint32_t mode : {1u, 0u}) {
        SCOPED_TRACE(mode);
        if (mode == 0) host_file("RO.TXT", "old");
        put_name(NAMESTS, "", "RO.TXT");
        ASSERT_EQ(run(WINDRV_CMD_CREATE, {READ_ONLY_FILE, NAMESTS, mode, FCB}), WINDRV_OK);
        EXPECT_EQ(ram(FCB)[FCB_ATTRIBUTE], READ_ONLY_FILE);
        EXPECT_EQ(fs::status(root_ / "RO.TXT").permissions() & no_write, fs::perms::none);
        std::memcpy(ram(DATA), "abc", 3);
        EXPECT_EQ(run(WINDRV_CMD_WRITE, {0, DATA, 3, FCB}), 3);
        EXPECT_EQ(host_read("RO.TXT"), "abc");
        run(WINDRV_CMD_CLOSE, {0, 0, 0, FCB});
        fs::remove(root_ / "RO.TXT");
    }

    // The superuser changes any mode but an immutable file's; anyone else
    // opens no file without permissions.
    host_file("FIXED.TXT", "f");
    const fs::path fixed = root_ / "FIXED.TXT";
    const bool superuser = geteuid() == 0;
    auto immutable = [&](bool on) {
        UniqueFd fd(::open(fixed.c_str(), O_RDONLY | O_CLOEXEC));
        int flags = 0;
        if (!fd || ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        return ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0;
    };
    if (superuser) ASSERT_TRUE(immutable(true));
    else fs::permissions(fixed, fs::perms::none);
    put_name(NAMESTS, "", "FIXED.TXT");
    EXPECT_EQ(run(WINDRV_CMD_ATTRIBUTE, {0x01, NAMESTS}), WINDRV_FAIL);
    if (superuser) {
        EXPECT_NE(fs::status(fixed).permissions() & fs::perms::owner_write, fs::perms::none);
        EXPECT_TRUE(immutable(false));  // the folder goes at the end of the test
    }
}

// The four words tell the disk's size as a guest computes it (clusters x
// sectors per cluster x bytes per sector) within one cluster, however large
// the disk: the cluster grows, in sectors and then in sector size, to keep
// the count within 65535. The free bytes returned stop at $7FFFFFFF.
TEST(StorageHostDriveFreeSpace, TheWordsTellTheWholeDisk) {
    constexpr uint64_t MiB = uint64_t(1) << 20, GiB = uint64_t(1) << 30, TiB = uint64_t(1) << 40;
    const struct {
        uint64_t total, free;
        WinDrvFreeSpace want;
    } cases[] = {
        {0, 0, {0, 0, 1, 512, 0}},
        {100 * MiB, 50 * MiB, {25600, 51200, 4, 512, int32_t(50 * MiB)}},
        {2 * GiB, GiB, {16384, 32768, 128, 512, int32_t(GiB)}},
        {270'000'000'000, 74'000'000'000, {17642, 64373, 8192, 512, INT32_MAX}},
        {TiB, 0, {0, 32768, 32768, 1024, 0}},
        {100 * TiB, 100 * TiB, {65535, 65535, 32768, 32768, INT32_MAX}},  // past 64 TiB: shown as 64 TiB
        // 65,535 clusters of one sector still fit; one more doubles the cluster.
        {65535 * 512, 65535 * 512, {65535, 65535, 1, 512, 65535 * 512}},
        {65535 * 512, 65534 * 512, {65534, 65535, 1, 512, 65534 * 512}},
        {65536 * 512, 65536 * 512, {32768, 32768, 2, 512, 65536 * 512}},
        {65536 * 512, 65535 * 512, {32767, 32768, 2, 512, 65534 * 512}},
        {65536 * 512, 65537 * 512, {32768, 32768, 2, 512, 65536 * 512}},  // more free than the disk holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        const WinDrvFreeSpace got = windrv_free_space(c.total, c.free);
        EXPECT_EQ(got.free_clusters, c.want.free_clusters);
        EXPECT_EQ(got.total_clusters, c.want.total_clusters);
        EXPECT_EQ(got.cluster_sectors, c.want.cluster_sectors);
        EXPECT_EQ(got.sector_bytes, c.want.sector_bytes);
        EXPECT_EQ(got.result, c.want.result);
    }
}

// Through the port, on the test's own folder: the words the host's figures
// give, the size within one cluster.
TEST_F(StorageHostDriveFiles, FreeSpaceFitsTheDriversWords) {
    uint32_t buffer = 0x2000;
    int32_t free_bytes = run(WINDRV_CMD_DSKFRE, {0, buffer});
    struct statvfs fs_info;
    ASSERT_EQ(statvfs(root_.c_str(), &fs_info), 0);
    const uint64_t disk = uint64_t(fs_info.f_blocks) * fs_info.f_frsize;
    uint64_t free = be16(buffer), total = be16(buffer + 2), cluster = be16(buffer + 4), sector = be16(buffer + 6);
    EXPECT_TRUE(cluster >= 1 && (cluster & (cluster - 1)) == 0) << cluster;
    EXPECT_TRUE(sector >= 512 && (sector & (sector - 1)) == 0) << sector;
    EXPECT_LE(free, total);
    EXPECT_LE(total * cluster * sector, disk);
    EXPECT_GT((total + 1) * cluster * sector, disk);
    EXPECT_EQ(uint64_t(free_bytes), std::min<uint64_t>(free * cluster * sector, INT32_MAX));
}

}  // namespace
