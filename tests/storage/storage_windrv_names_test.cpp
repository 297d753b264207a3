// Host drive names and searches: Shift-JIS both ways, letters in either
// case, wildcards, LONGNAME, folders and the search ring.
#include <cstring>
#include <filesystem>

#include "machine/settings.h"
#include "storage/windrv.h"
#include "storage/windrv_internal.h"
#include "storage/windrv_names.h"
#include "windrv_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t FCB_NAME1 = 36, FCB_EXT = 44, FCB_NAME2 = 48;
constexpr uint32_t FILES_STATUS = 1, FILES_ATTRIBUTE = 21, FILES_SIZE = 26, FILES_NAME = 30, FILES_MATCH = 8;

// "テスト" and "日本語" in Shift-JIS; "ソ" ends in $5C, a '\' as second byte.
constexpr char TESUTO_SJIS[] = "\x83\x65\x83\x58\x83\x67";
constexpr char NIHONGO_SJIS[] = "\x93\xfa\x96\x7b\x8c\xea";
constexpr char SO_SJIS[] = "\x83\x5c";

using StorageHostDriveNames = HostDriveTest;
using StorageHostDriveSearch = HostDriveTest;
// More matches than a listing here holds: a walk that never ends stops there.
constexpr uint32_t WALK_BOUND = 16;

// The name field of the search buffer, up to its NUL.
std::string found_name(const uint8_t* buffer) {
    return std::string(reinterpret_cast<const char*>(buffer + FILES_NAME),
                       strnlen(reinterpret_cast<const char*>(buffer + FILES_NAME), 23));
}

TEST(StorageHostDriveWildcards, FollowTheDosRules) {
    const std::string long_name(255, 'a');
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        // clang-format off
        {"*", "readme.txt", true},    {"*.*", "README", true},      {"*.*", "a.b.c", true},
        {"*.TXT", "readme.txt", true}, {"*.TXT", "readme.doc", false}, {"A?C", "ABC", true},
        {"A??", "A", true},           {"A??.TXT", "A.TXT", true},   {"A?", "ABC", false},
        {"FOO.*", "FOO", true},       {"FOO.*", "FOO.C", true},     {"FOO.*", "FOOD", false},
        {"?.C", "\x83\x65.C", true},  {"??", "\x83\x65", true},     {"*\x83\x5c", "A\x83\x5c", true},
        {"\x83\x5c", "\x83\x7c", false}, {"*?*?*?*?*?*?*?*?*?*?*?*?*?*?", long_name.c_str(), true},
        // clang-format on
    };
    for (const Case& c : cases) EXPECT_EQ(windrv_wild_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    EXPECT_TRUE(windrv_name_fits("LongFileName12345.txt"));
    EXPECT_FALSE(windrv_name_fits("VeryLongFileName123456.txt"));
    EXPECT_FALSE(windrv_name_fits("a b"));
    EXPECT_FALSE(windrv_name_fits("name.text"));
    EXPECT_FALSE(windrv_name_is_legal("A[1].TXT"));
    EXPECT_TRUE(windrv_name_is_legal("\x83\x5b.TXT"));  // '[' only as a second byte
}

TEST_F(StorageHostDriveNames, ShiftJisNamesBothWays) {
    // A name the driver sends in Shift-JIS is UTF-8 on the host.
    EXPECT_EQ(create("", std::string(TESUTO_SJIS) + ".TXT", 1), WINDRV_OK);
    EXPECT_TRUE(fs::exists(root_ / "テスト.TXT"));
    put_namests(NAMESTS, "", SO_SJIS, "");
    EXPECT_EQ(run(WINDRV_CMD_MKDIR, {0, NAMESTS}), WINDRV_OK);
    EXPECT_TRUE(fs::is_directory(root_ / "ソ"));
    // A host name in UTF-8 is listed in Shift-JIS, in a folder named so.
    host_file("ソ/日本語.txt", "12345");
    put_namests(NAMESTS, SO_SJIS, "????????", "???");
    ASSERT_EQ(run(WINDRV_CMD_FILES, {0x20, NAMESTS, FILES}), WINDRV_OK);
    EXPECT_EQ(found_name(ram(FILES)), std::string(NIHONGO_SJIS) + ".txt");
    EXPECT_EQ(be32(FILES + FILES_SIZE), 5u);
    // A host name Shift-JIS cannot show is not listed.
    host_file("ソ/\xc3\xa9t\xc3\xa9.txt", "x");  // "été"
    EXPECT_EQ(run(WINDRV_CMD_NFILES, {0, 0, FILES}), WINDRV_NOT_FOUND);
    EXPECT_EQ(ram(FILES)[FILES_STATUS], 0);
}

TEST_F(StorageHostDriveNames, LettersMatchInEitherCaseAndNewNamesKeepTheirs) {
    host_file("ReadMe.Txt", "hello");
    EXPECT_EQ(open("", "README.TXT", 0), WINDRV_OK);
    EXPECT_EQ(run(WINDRV_CMD_READ, {0, DATA, 5, FCB}), 5);
    EXPECT_EQ(bytes(DATA, 5), "hello");
    EXPECT_EQ(bytes(FCB + FCB_NAME1, 8), "ReadMe  ");
    // Exact spelling first, then the first match in byte order.
    host_file("readme.txt", "lower");
    EXPECT_EQ(open("", "README.TXT", 0), WINDRV_OK);
    EXPECT_EQ(bytes(FCB + FCB_NAME1, 8), "ReadMe  ");
    EXPECT_EQ(open("", "readme.txt", 0), WINDRV_OK);
    EXPECT_EQ(bytes(FCB + FCB_NAME1, 8), "readme  ");
    // Folders too; a new name keeps the driver's spelling.
    fs::create_directory(root_ / "Sub");
    EXPECT_EQ(create("SUB", "New.Txt", 1), WINDRV_OK);
    EXPECT_TRUE(fs::exists(root_ / "Sub" / "New.Txt"));
}

TEST_F(StorageHostDriveNames, RenameNeverReplaces) {
    host_file("a.txt", "a");
    host_file("b.txt", "b");
    put_name(NAMESTS, "", "A.TXT");
    put_name(NAMESTS2, "", "B.TXT");
    EXPECT_EQ(run(WINDRV_CMD_RENAME, {0, NAMESTS, NAMESTS2}), WINDRV_FAIL);
    EXPECT_EQ(host_read("a.txt"), "a");
    EXPECT_EQ(host_read("b.txt"), "b");
    // A change of case only is a rename of the same file.
    put_name(NAMESTS2, "", "A.TXT");
    EXPECT_EQ(run(WINDRV_CMD_RENAME, {0, NAMESTS, NAMESTS2}), WINDRV_OK);
    EXPECT_TRUE(fs::exists(root_ / "A.TXT"));
    EXPECT_FALSE(fs::exists(root_ / "a.txt"));
    // Into a folder.
    fs::create_directory(root_ / "d");
    put_name(NAMESTS2, "D", "C.TXT");
    EXPECT_EQ(run(WINDRV_CMD_RENAME, {0, NAMESTS, NAMESTS2}), WINDRV_OK);
    EXPECT_EQ(host_read("d/C.TXT"), "a");
}

TEST_F(StorageHostDriveNames, FoldersAndDelete) {
    put_name(NAMESTS, "", "DIR");
    EXPECT_EQ(run(WINDRV_CMD_MKDIR, {0, NAMESTS}), WINDRV_OK);
    EXPECT_TRUE(fs::is_directory(root_ / "DIR"));  // no trailing '.'
    EXPECT_EQ(run(WINDRV_CMD_MKDIR, {0, NAMESTS}), WINDRV_FAIL);
    put_name(NAMESTS, "", "dir");
    EXPECT_EQ(run(WINDRV_CMD_MKDIR, {0, NAMESTS}), WINDRV_FAIL);
    put_namests(NAMESTS, "DIR", "", "");
    EXPECT_EQ(run(WINDRV_CMD_CHDIR, {0, NAMESTS}), WINDRV_OK);
    put_namests(NAMESTS, "NODIR", "", "");
    EXPECT_EQ(run(WINDRV_CMD_CHDIR, {0, NAMESTS}), WINDRV_NOT_FOUND);
    put_namests(NAMESTS, "", "", "");
    EXPECT_EQ(run(WINDRV_CMD_CHDIR, {0, NAMESTS}), WINDRV_OK);

    host_file("DIR/F.TXT", "f");
    put_name(NAMESTS, "", "DIR");
    EXPECT_EQ(run(WINDRV_CMD_RMDIR, {0, NAMESTS}), WINDRV_FAIL);   // not empty
    EXPECT_EQ(run(WINDRV_CMD_DELETE, {0, NAMESTS}), WINDRV_FAIL);  // a folder
    put_name(NAMESTS, "dir", "f.txt");
    EXPECT_EQ(run(WINDRV_CMD_DELETE, {0, NAMESTS}), WINDRV_OK);
    EXPECT_EQ(run(WINDRV_CMD_DELETE, {0, NAMESTS}), WINDRV_FAIL);
    put_name(NAMESTS, "", "DIR");
    EXPECT_EQ(run(WINDRV_CMD_RMDIR, {0, NAMESTS}), WINDRV_OK);
    EXPECT_FALSE(fs::exists(root_ / "DIR"));
}

TEST_F(StorageHostDriveNames, LongNameFieldsFollowTheSetting) {
    host_file("LongFileName12345.txt", "");
    for (int longname : {1, 0}) {
        g_settings.longname = longname;
        put_namests(NAMESTS, "", "LongFile", "txt", "Name12345");
        ASSERT_EQ(run(WINDRV_CMD_OPEN, {0, NAMESTS, 0, FCB}), WINDRV_OK);
        EXPECT_EQ(bytes(FCB + FCB_NAME1, 8), "LongFile");
        EXPECT_EQ(bytes(FCB + FCB_EXT, 3), "txt");
        EXPECT_EQ(bytes(FCB + FCB_NAME2, 10), longname ? std::string("Name12345 ") : std::string(10, '\0'));
        EXPECT_EQ(run(WINDRV_CMD_READ, {0, DATA, 0, FCB}), 0) << "the FCB finds its file";
    }
    // A name over 18.3 is listed as the host has it, cut to 23 bytes.
    host_file("VeryLongFileName123456.txt", "");
    put_namests(NAMESTS, "", "Very*", "???");
    ASSERT_EQ(run(WINDRV_CMD_FILES, {0x20, NAMESTS, FILES}), WINDRV_OK);
    EXPECT_EQ(found_name(ram(FILES)), "VeryLongFileName123456.");
}

TEST_F(StorageHostDriveSearch, ListsFoldersFilesAndDotsInOrder) {
    fs::create_directory(root_ / "sub");
    host_file("sub/b.txt", "bb");
    host_file("sub/A[1].TXT", "");
    fs::create_directory(root_ / "sub" / "dir");
    auto list = [&](const char* path, uint8_t attribute) {
        put_namests(NAMESTS, path, "????????", "???");
        std::vector<std::string> names;
        int32_t r = run(WINDRV_CMD_FILES, {attribute, NAMESTS, FILES});
        for (uint32_t n = 0; r == WINDRV_OK && n <= WALK_BOUND; n++) {
            EXPECT_EQ(be16(FILES + FILES_MATCH), 32 * n);
            names.push_back(found_name(ram(FILES)) + (ram(FILES)[FILES_ATTRIBUTE] & 0x10 ? "/" : ""));
            r = run(WINDRV_CMD_NFILES, {0, 0, FILES});
        }
        EXPECT_EQ(r, WINDRV_NOT_FOUND);
        return names;
    };
    EXPECT_EQ(list("sub", 0x30), (std::vector<std::string>{"./", "../", "b.txt", "dir/"}));
    EXPECT_EQ(list("sub", 0x20), (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(list("sub", 0x10), (std::vector<std::string>{"./", "../", "dir/"}));
    EXPECT_EQ(list("", 0x30), (std::vector<std::string>{"sub/"}));
    // The volume label is the unit folder's name.
    put_namests(NAMESTS, "", "????????", "???");
    EXPECT_EQ(run(WINDRV_CMD_FILES, {0x08, NAMESTS, FILES}), WINDRV_OK);
    EXPECT_EQ(found_name(ram(FILES)), "root");
}

TEST_F(StorageHostDriveSearch, OneListingPerSearchAndDeletingMatchesSkipsNone) {
    constexpr int FILES_IN_FOLDER = 300;
    for (int i = 0; i < FILES_IN_FOLDER; i++) host_file("F" + std::to_string(1000 + i) + ".DAT", "");
    put_namests(NAMESTS, "", "????????", "DAT");
    uint64_t before = g_windrv.listings;
    int seen = 0;
    for (int32_t r = run(WINDRV_CMD_FILES, {0x20, NAMESTS, FILES}); r == WINDRV_OK && seen <= FILES_IN_FOLDER;
         r = run(WINDRV_CMD_NFILES, {0, 0, FILES})) {
        // The driver deletes each match as it comes.
        std::string name = found_name(ram(FILES));
        EXPECT_EQ(name, "F" + std::to_string(1000 + seen) + ".DAT");
        put_name(NAMESTS2, "", name);
        EXPECT_EQ(run(WINDRV_CMD_DELETE, {0, NAMESTS2}), WINDRV_OK);
        seen++;
    }
    EXPECT_EQ(seen, FILES_IN_FOLDER);
    EXPECT_EQ(g_windrv.listings - before, 1u);
}

// The ring drops the search continued longest ago, not one in use, and a
// search keeps its matches while it has its entry.
TEST_F(StorageHostDriveSearch, TheRingKeeps128SearchesAndDropsTheOneLeftLongest) {
    host_file("A.TXT", "");
    host_file("B.TXT", "");
    host_file("C.TXT", "");
    put_namests(NAMESTS, "", "????????", "TXT");
    ASSERT_EQ(run(WINDRV_CMD_FILES, {0x20, NAMESTS, FILES}), WINDRV_OK);
    // 127 other searches: the first is still found, its matches kept.
    for (uint32_t i = 1; i < 128; i++) run(WINDRV_CMD_FILES, {0x20, NAMESTS, FILES + 64 * i});
    uint64_t before = g_windrv.listings;
    EXPECT_EQ(run(WINDRV_CMD_NFILES, {0, 0, FILES}), WINDRV_OK);
    EXPECT_EQ(found_name(ram(FILES)), "B.TXT");
    EXPECT_EQ(g_windrv.listings - before, 0u);
    // The 129th search takes the second search's entry: the first was
    // continued since.
    run(WINDRV_CMD_FILES, {0x20, NAMESTS, FILES + 64 * 128});
    EXPECT_EQ(run(WINDRV_CMD_NFILES, {0, 0, FILES + 64}), WINDRV_NOT_FOUND);
    EXPECT_EQ(run(WINDRV_CMD_NFILES, {0, 0, FILES}), WINDRV_OK);
    EXPECT_EQ(found_name(ram(FILES)), "C.TXT");
    EXPECT_EQ(run(WINDRV_CMD_NFILES, {0, 0, FILES + 64 * 2}), WINDRV_OK);
    EXPECT_EQ(found_name(ram(FILES + 64 * 2)), "B.TXT");
    // A new search with a buffer takes that buffer's entry: nothing else goes.
    for (int i = 0; i < 200; i++) run(WINDRV_CMD_FILES, {0x20, NAMESTS, FILES + 64 * 3});
    EXPECT_EQ(run(WINDRV_CMD_NFILES, {0, 0, FILES + 64 * 4}), WINDRV_OK);
}

// The listings kept are bounded in all (64 MiB, some 700,000 short names):
// 128 searches of 6,000 files each pass it, and those continued longest ago
// give theirs up first (the bound decides, not a count); such a search
// lists again, once, and goes on.
TEST_F(StorageHostDriveSearch, KeptListingsAreBoundedAndTheLeastUsedGoFirst) {
    constexpr int FILES_IN_FOLDER = 6000;
    constexpr uint32_t BUFFERS = 0x20000;
    for (int i = 0; i < FILES_IN_FOLDER; i++) host_file("F" + std::to_string(10000 + i) + ".DAT", "");
    put_namests(NAMESTS, "", "????????", "DAT");
    for (uint32_t i = 0; i < WINDRV_SEARCHES; i++)
        ASSERT_EQ(run(WINDRV_CMD_FILES, {0x20, NAMESTS, BUFFERS + 64 * i}), WINDRV_OK);
    uint64_t before = g_windrv.listings;
    EXPECT_EQ(run(WINDRV_CMD_NFILES, {0, 0, BUFFERS + 64 * (WINDRV_SEARCHES - 1)}), WINDRV_OK);
    EXPECT_EQ(run(WINDRV_CMD_NFILES, {0, 0, BUFFERS + 64 * (WINDRV_SEARCHES - 100)}), WINDRV_OK);
    EXPECT_EQ(g_windrv.listings - before, 0u) << "the newest hundred keep their listings";
    EXPECT_EQ(run(WINDRV_CMD_NFILES, {0, 0, BUFFERS}), WINDRV_OK);
    EXPECT_EQ(g_windrv.listings - before, 1u) << "the oldest lists again";
    EXPECT_EQ(found_name(ram(BUFFERS)), "F10001.DAT");
    // The listing made again is kept: a walk that deletes each match from
    // then on lists no more and finds them all.
    int next = 1;
    for (int32_t r = WINDRV_OK; r == WINDRV_OK && next < FILES_IN_FOLDER; r = run(WINDRV_CMD_NFILES, {0, 0, BUFFERS})) {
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

// A walk that other searches come between keeps its place however many
// there are: deleting each match as it comes (one other search a step), or
// listing only (four a step, more than the ring holds in all).
TEST_F(StorageHostDriveSearch, AWalkKeepsItsPlaceBetweenOtherSearches) {
    constexpr int FILES_IN_WALK = 40;
    constexpr uint32_t OTHER_BUFFERS = 0x20000;
    fs::create_directory(root_ / "walk");
    fs::create_directory(root_ / "other");
    host_file("other/X.TXT", "");
    const struct {
        int others;
        bool deletes;
    } cases[] = {{1, true}, {4, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.others) + (c.deletes ? " others, deleting" : " others, listing"));
        for (int i = 0; i < FILES_IN_WALK; i++) host_file("walk/W" + std::to_string(1000 + i) + ".DAT", "");
        uint32_t other = 0;
        int seen = 0;
        put_namests(NAMESTS, "walk", "????????", "DAT");
        for (int32_t r = run(WINDRV_CMD_FILES, {0x20, NAMESTS, FILES}); r == WINDRV_OK && seen <= FILES_IN_WALK;
             r = run(WINDRV_CMD_NFILES, {0, 0, FILES})) {
            std::string name = found_name(ram(FILES));
            EXPECT_EQ(name, "W" + std::to_string(1000 + seen) + ".DAT");
            seen++;
            for (int k = 0; k < c.others; k++) {
                put_namests(NAMESTS2, "other", "????????", "???");
                EXPECT_EQ(run(WINDRV_CMD_FILES, {0x20, NAMESTS2, OTHER_BUFFERS + 64 * other++}), WINDRV_OK);
            }
            put_name(NAMESTS2, "walk", name);
            if (c.deletes) { EXPECT_EQ(run(WINDRV_CMD_DELETE, {0, NAMESTS2}), WINDRV_OK); }
        }
        EXPECT_EQ(seen, FILES_IN_WALK);
        if (c.deletes) { EXPECT_TRUE(fs::is_empty(root_ / "walk")); }
        for (const fs::directory_entry& e : fs::directory_iterator(root_ / "walk")) fs::remove(e.path());
    }
}

// A walk listed again, for its kept names are used up (a few kept at a
// time) or gone (dropped at each step), goes on after the last name it
// handed out: every match once, in order, deleting each or not; and a
// folder is listed once for each part, not for each step.
TEST_F(StorageHostDriveSearch, AWalkListedAgainGoesOnAfterItsLastName) {
    constexpr int FILES_IN_WALK = 50;
    constexpr size_t FEW = 16;
    struct WindowGuard {
        ~WindowGuard() { windrv_set_search_window(0); }
    } window_guard;
    fs::create_directory(root_ / "walk");
    const struct Case {
        const char* what;
        size_t window;
        bool dropped, deletes;
        uint64_t listings;
    } cases[] = {
        {"a few kept", FEW, false, false, 4},
        {"a few kept, deleting", FEW, false, true, 4},
        {"dropped", 0, true, false, FILES_IN_WALK + 1},
        {"dropped, deleting", 0, true, true, FILES_IN_WALK + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windrv_set_search_window(c.window);
        for (int i = 0; i < FILES_IN_WALK; i++) host_file("walk/W" + std::to_string(1000 + i) + ".DAT", "");
        const uint64_t before = g_windrv.listings;
        int seen = 0;
        put_namests(NAMESTS, "walk", "????????", "DAT");
        for (int32_t r = run(WINDRV_CMD_FILES, {0x20, NAMESTS, FILES}); r == WINDRV_OK && seen <= FILES_IN_WALK;
             r = run(WINDRV_CMD_NFILES, {0, 0, FILES})) {
            const std::string name = found_name(ram(FILES));
            EXPECT_EQ(name, "W" + std::to_string(1000 + seen) + ".DAT");
            seen++;
            put_name(NAMESTS2, "walk", name);
            if (c.deletes) { EXPECT_EQ(run(WINDRV_CMD_DELETE, {0, NAMESTS2}), WINDRV_OK); }
            if (c.dropped) windrv_drop_snapshots();
        }
        EXPECT_EQ(seen, FILES_IN_WALK);
        EXPECT_EQ(g_windrv.listings - before, c.listings);
        for (const fs::directory_entry& e : fs::directory_iterator(root_ / "walk")) fs::remove(e.path());
    }
}

// A walk of a folder far larger than the part a search keeps: the part
// after the kept one is made a share at each step, so no search-next reads
// more than a small share of the folder, and every match still comes once,
// in order, deleting each or not.
TEST_F(StorageHostDriveSearch, NoStepOfALongWalkReadsTheWholeFolder) {
    constexpr int FILES_IN_WALK = 1000;
    constexpr size_t FEW = 16;
    constexpr uint64_t SHARE = FILES_IN_WALK / 4;  // at most, read by one step
    struct WindowGuard {
        ~WindowGuard() { windrv_set_search_window(0); }
    } window_guard;
    windrv_set_search_window(FEW);
    fs::create_directory(root_ / "walk");
    for (const bool deletes : {false, true}) {
        SCOPED_TRACE(deletes ? "deleting" : "keeping");
        for (int i = 0; i < FILES_IN_WALK; i++) host_file("walk/L" + std::to_string(10000 + i) + ".DAT", "");
        put_namests(NAMESTS, "walk", "????????", "DAT");
        int seen = 0;
        uint64_t most = 0;
        for (int32_t r = run(WINDRV_CMD_FILES, {0x20, NAMESTS, FILES}); r == WINDRV_OK && seen <= FILES_IN_WALK;) {
            const std::string name = found_name(ram(FILES));
            EXPECT_EQ(name, "L" + std::to_string(10000 + seen) + ".DAT");
            seen++;
            put_name(NAMESTS2, "walk", name);
            if (deletes) { EXPECT_EQ(run(WINDRV_CMD_DELETE, {0, NAMESTS2}), WINDRV_OK); }
            const uint64_t before = g_windrv.names_read;
            r = run(WINDRV_CMD_NFILES, {0, 0, FILES});
            most = std::max(most, g_windrv.names_read - before);
        }
        EXPECT_EQ(seen, FILES_IN_WALK);
        EXPECT_LE(most, SHARE);
        for (const fs::directory_entry& e : fs::directory_iterator(root_ / "walk")) fs::remove(e.path());
    }
}

}  // namespace
