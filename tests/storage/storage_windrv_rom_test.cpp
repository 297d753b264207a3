// The whole machine with a host drive: a test ROM finds the port and
// writes a file into the unit's folder through it, and leaves alone a file
// drive 0 holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/headless.h"
#include "host/message_box.h"
#include "storage/windrv_scan.h"
#include "support/rom_folder.h"

namespace fs = std::filesystem;

namespace {

// Guest RAM addresses that the test ROM writes to, read back from the RAM dump as big-endian
// words.
constexpr uint32_t RESULTS = 0x1100, MARK_DONE = 0x1004;

// Returns the whole file as raw bytes. A file that cannot be opened gives an empty string, so the
// checks below fail instead of crashing.
std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes from addr, most significant first, so bytes 12 34 56 78 give 0x12345678. A dump
// too short for addr+4 gives 0xDEADDEAD, so the check fails with a visible value rather than
// reading past the end.
uint32_t be32(const std::string& ram, uint32_t addr) {
    if (addr + 4 > ram.size()) return 0xDEADDEAD;
    auto b = [&](uint32_t i) { return uint32_t(uint8_t(ram[addr + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

TEST(StorageHostDriveRom, TheDriverReachesTheFolderThroughThePort) {
    RomFolder folder("windrv_port");
    ASSERT_TRUE(folder.ok());
    fs::path unit = folder.path() / "unit", dump = folder.path() / "ram.bin";
    fs::create_directory(unit);
    // On the virtual clock, 300 frames bound the run, and the ROM has to power the machine off
    // within them for powered_off to hold.
    std::vector<std::string> args = {"zolm",         "--headless",  "--virtual-clock", "--frames",    "300",
                                     "--host-drive", unit.string(), "--dump-ram",      dump.string(), "-n"};
    HeadlessOptions options = headless_parse_options(args);
    ASSERT_EQ(options.error, "");
    HeadlessResult result = headless_run(options);
    // Clearing the host-drive roots and rescanning takes this test's folder out of the drive state
    // before the next test runs.
    windrv_set_roots({});
    windrv_scan_drives();
    EXPECT_TRUE(result.powered_off);
    std::string ram = file_text(dump);
    EXPECT_EQ(be32(ram, MARK_DONE), 0x444F4E45u);
    // Word i lies at RESULTS + 4 * i, so result 4 is read at 0x1110.
    const uint32_t expect[] = {0x57, 1, 0, 0, 5, 0};
    for (uint32_t i = 0; i < std::size(expect); i++) EXPECT_EQ(be32(ram, RESULTS + 4 * i), expect[i]) << "result " << i;
    EXPECT_EQ(file_text(unit / "ROMTEST.TXT"), "HELLO");
}

std::vector<std::string> g_boxes;
MessageBoxAnswer keep_box(const char* text, const char*, MessageBoxKind) {
    g_boxes.emplace_back(text);
    return MB_ANSWER_OK;
}

// `--fd0 unit/DISK.DIM --host-drive unit`: the guest's copy over the disk
// in drive 0 is refused, said once, and the ".DIM" stays as it was.
TEST(StorageHostDriveRom, AFileDriveZeroHoldsIsLeftAlone) {
    // The image is a 256-byte zero header with byte 1 set to 1, then one 8192-byte track of 0x22
    // bytes, so any write would change bytes the final comparison sees.
    constexpr uint32_t DIM_HEADER = 256, TRACK_BYTES = 8192;
    RomFolder folder("windrv_held");
    ASSERT_TRUE(folder.ok());
    fs::path unit = folder.path() / "unit", dump = folder.path() / "ram.bin", dim = unit / "DISK.DIM";
    fs::create_directory(unit);
    std::string image(DIM_HEADER + TRACK_BYTES, '\x22');
    image.replace(0, DIM_HEADER, DIM_HEADER, '\0');
    image[1] = 1;
    std::ofstream(dim, std::ios::binary) << image;
    std::vector<std::string> args = {"zolm",        "--headless", "--virtual-clock", "--frames",
                                     "300",         "--fd0",      dim.string(),      "--host-drive",
                                     unit.string(), "--dump-ram", dump.string(),     "-n"};
    HeadlessOptions options = headless_parse_options(args);
    ASSERT_EQ(options.error, "");
    // The message box backend is swapped only around the run and put back before any check, so a
    // failing check cannot leave it in place.
    g_boxes.clear();
    g_message_box_backend = keep_box;
    HeadlessResult result = headless_run(options);
    g_message_box_backend = host_message_box_show;
    windrv_set_roots({});
    windrv_scan_drives();
    EXPECT_TRUE(result.powered_off);
    std::string ram = file_text(dump);
    EXPECT_EQ(be32(ram, MARK_DONE), 0x444F4E45u);
    const uint32_t expect[] = {uint32_t(-33), 0, 16, uint32_t(-33)};
    for (uint32_t i = 0; i < std::size(expect); i++) EXPECT_EQ(be32(ram, RESULTS + 4 * i), expect[i]) << "result " << i;
    EXPECT_TRUE(file_text(dim) == image);
    // The refusal must be reported exactly once, naming the image's full path.
    EXPECT_EQ(g_boxes, std::vector<std::string>{dim.string() +
                                                ": not changed through the host drive: drive 0 holds it as its image"});
}

}  // namespace
