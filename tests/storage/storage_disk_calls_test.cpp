// The disk calls' wrappers run through TRAP #15 (access LEDs, cycles, drive
// check and eject) and the guards of the workers, on images in a folder of
// the test's own.
#include <gtest/gtest.h>

#include <bitset>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "core/cpu_regs.h"
#include "failing_opens.h"
#include "firmware/disk_calls.h"
#include "host/paths.h"
#include "host/virus_question.h"
#include "machine/machine.h"
#include "machine/memory_map.h"
#include "machine/settings.h"
#include "machine/sram.h"
#include "machine/ui_notice.h"
#include "storage/disk_image.h"
#include "storage/disk_iocs.h"
#include "storage/drive_slots.h"
#include "storage/fdc.h"
#include "storage/virus_warning.h"
#include "support/file_guards.h"
#include "support/flat_bus.h"
#include "support/machine_map.h"
#include "support/powered_on.h"
#include "support/test_folder.h"
#include "support/watchdog.h"
#include "video/video_state.h"
#include "video/vram.h"

namespace fs = std::filesystem;

namespace {

// CODE is where trap() lays its one instruction and starts the CPU; BUF is the buffer address
// handed in A1 unless a case names another.
constexpr uint32_t CODE = 0x300000, BUF = 0x10000;
// 154 tracks of 8192 bytes, which is 1,261,568 bytes; with 1024-byte sectors, eight to a track,
// the last sector sits at C76 H1 R8, as the later cases use.
constexpr uint32_t TYPE0_BYTES = 154 * 8192;

// Counts the calls made to the hook below, so a case can tell whether a write asked the virus
// question at all.
int g_questions;
// What the hook answers; SetUp sets it to allow so writes go through unless a test says otherwise.
VirusAnswer g_answer;
VirusAnswer answer(const VirusQuestionText&) {
    ++g_questions;
    return g_answer;
}

// Each test gets a powered-on machine, a folder of its own set as the start folder, floppy slots
// reset, and the virus question routed to the counting hook. TearDown puts back the hook and the
// three settings captured in saved_.
class StorageDiskCalls : public PoweredOnMachine {
protected:
    void SetUp() override {
        PoweredOnMachine::SetUp();
        // Runs only after the base SetUp, on the machine it powered on.
        ASSERT_TRUE(machine_map_install());
        ASSERT_FALSE(root_.empty()) << "no folder of its own";
        // Every floppy slot gets the same filled value, so no image or flag from an earlier test
        // stays in a drive.
        for (FdMedia& slot : g_fd_media) slot = FdMedia{FD_NO_DISK, FD_NO_DISK, 0, 0, 0, 0, 0, 0};
        g_hd_media = FdMedia{};
        g_virus_question = answer;
        g_ui_notice = UiNotice{};
        g_questions = 0;
        g_answer = VirusAnswer::allow;
        // Cleared so an "allow, ask no more" left by another test cannot skip the question here.
        g_virus_warn_off = 0;
    }
    void TearDown() override {
        g_virus_question = host_virus_question_headless;
        g_settings.eject = saved_[0];
        g_settings.warnvirus = saved_[1];
        g_virus_warn_off = saved_[2];
        // The media are closed while the slots still hold them; the slots are cleared only after.
        panel_close_media();
        for (FdMedia& slot : g_fd_media) slot = FdMedia{};
    }
    // A plain image in drive d (type 0 unless media says otherwise).
    std::string insert(int d, uint32_t bytes = TYPE0_BYTES, bool must_go_in = true) {
        // The image is named by drive, so a second insert into the same drive overwrites the file
        // that drive used before.
        fs::path p = root_ / ("fd" + std::to_string(d) + ".xdf");
        // Filled with $11 so the tests can tell bytes never written from bytes a call wrote.
        std::ofstream(p, std::ios::binary) << std::string(bytes, '\x11');
        // An empty string means the image went in; must_go_in is false only where a test injects a
        // failing open and expects a refusal.
        const std::string why = panel_insert_image(p.string(), d);
        if (must_go_in) { EXPECT_EQ(why, ""); }
        g_fd_media[d].ejected = 0;  // as a drive that held nothing before
        return p.string();
    }
    // A ".DIM" put in drive d, its temporary image made in the test's folder.
    std::string insert_dim(const fs::path& dim, int d) {
        // The guard lasts only through the insertion, so the converted image is made under root_
        // and removed with the folder.
        const TmpdirGuard tmpdir(root_);
        return panel_insert_image(dim.string(), d);
    }
    // Runs the call by TRAP #15 and returns the cycles the instruction took.
    uint32_t trap(uint32_t call, uint32_t unit, uint32_t d2 = 0x03000001, uint32_t d3 = 0, uint32_t a1 = BUF) {
        // The CPU restarts at CODE on each call, so every case runs the same single instruction
        // from a clean state.
        cpu_test_reset(CODE, 0x8000);
        // The bytes go high first, so the word at CODE reads $4E4F.
        g_machine.main_ram[CODE] = 0x4E;  // TRAP #15
        g_machine.main_ram[CODE + 1] = 0x4F;
        // D0 carries the call number, D1 the unit word, D2 the position, D3 the length and A1 the
        // buffer. These are the same registers the workers read when a test calls them directly.
        cpu_d(0) = call;
        cpu_d(1) = unit;
        cpu_d(2) = d2;
        cpu_d(3) = d3;
        cpu_a(1) = a1;
        // One instruction is stepped, and its cycle count is returned for the cases to check.
        return cpu_test_step();
    }

    // folder_ must stay declared before root_ and start_, which are built from it in declaration
    // order.
    const TestFolder folder_{"zolm-disk-calls"};
    const fs::path& root_ = folder_.path();
    const StartFolderGuard start_{root_};
    // Captured when the fixture is built, before SetUp changes these globals, so TearDown restores
    // the values from before the test.
    int saved_[3] = {g_settings.eject, g_settings.warnvirus, g_virus_warn_off};
};

// Each call's cycle count is 78 plus an amount that depends on the call: 400 for a seek, 1000 for
// a transfer, 8000 for a hard-disk format. A call that lights a drive sets its state to 20 for a
// floppy or 6 for the hard disk. The panel is told only when the drive was not already lit (states
// 12 and 3 here).
TEST_F(StorageDiskCalls, AccessLedsCyclesAndFixedStatuses) {
    insert(1);
    std::ofstream(root_ / "hd0.hdf", std::ios::binary) << std::string(16 * 256, '\0');
    struct Case {
        const char* what;
        uint32_t call, unit, d3;
        int32_t state_before;  // of FD1 (floppy units) or the HD LED
        uint32_t cycles, d0;
        int32_t state_after;
        bool lit;  // the panel told to show the LED at once
    } cases[] = {
        {"seek FD1 from idle", 0x40, 0x9100, 0, 1, 478, 0x21000000, 20, 1},
        {"seek FD1 while lit", 0x40, 0x9100, 0, 12, 478, 0x21000000, 20, 0},
        {"verify", 0x41, 0x9100, 1024, 1, 1078, 0x01000800, 20, 1},
        {"read", 0x46, 0x9100, 1024, 1, 1078, 0x00000000, 20, 1},
        {"write", 0x45, 0x9100, 0, 1, 1078, 0x00000000, 20, 1},
        {"position only", 0x42, 0x9100, 0, 1, 78, 0, 20, 1},
        {"drive sense leaves the LED", 0x44, 0x9100, 0, 1, 78, 0x20000000, 1, 0},
        {"assign", 0x48, 0x9100, 0, 1, 78, 0, 1, 0},
        {"dskini", 0x43, 0x9100, 0, 1, 78, 0x20000000, 20, 1},
        {"writed", 0x49, 0x9100, 0, 1, 78, 0x08000000, 20, 1},
        {"badfmt", 0x4B, 0x9100, 0, 1, 78, 0xFFFFFFFF, 20, 1},
        {"HD seek from idle", 0x40, 0x8000, 0, 0, 478, 0, 6, 1},
        {"HD seek while lit", 0x40, 0x8000, 0, 3, 478, 0, 6, 0},
        {"HD format", 0x4D, 0x8000, 0, 1, 8078, 0, 6, 1},
        {"HD drive sense", 0x44, 0x8000, 0, 1, 78, 0x20000000, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The unit words here are $9100 for FD1 and $8000 for the hard disk.
        const bool floppy = c.unit >= 0x9000;
        (floppy ? g_fd_media[1] : g_hd_media).state = c.state_before;
        // Cleared before each case, so a notice left by the previous case cannot pass as this
        // one's.
        g_ui_notice.access_lit = false;
        // For the hard disk, D2 is the record number 2. For a floppy, $03000002 is C0 H0 R2.
        EXPECT_EQ(trap(c.call, c.unit, floppy ? 0x03000002 : 2, c.d3), c.cycles);
        EXPECT_EQ(cpu_d(0), c.d0);
        EXPECT_EQ((floppy ? g_fd_media[1] : g_hd_media).state, c.state_after);
        EXPECT_EQ(g_ui_notice.access_lit, c.lit);
    }
    // An empty drive and drives above 3 stay dark; drive 5 is not drive 1.
    g_fd_media[1].state = 1;
    // $9000 is FD0, still empty because only FD1 was inserted. $9500 names drive 5; FD1 set to 1
    // beforehand would change if drive 5 were taken as drive 1.
    for (uint32_t unit : {0x9000u, 0x9500u}) {
        trap(0x40, unit);
        EXPECT_EQ(g_fd_media[0].state, 0);
        EXPECT_EQ(g_fd_media[1].state, 1);
        EXPECT_FALSE(g_ui_notice.access_lit);
    }
    // A unit word that names no drive lights neither FD0 nor the hard disk.
    insert(0);
    // Zeroed so that a unit word wrongly taken as the hard disk would show as a changed state.
    g_hd_media.state = 0;
    // $0000 and $7100 lie below the hard-disk unit word and $A000 lies above the floppy range, so
    // none should reach a drive.
    for (uint32_t unit : {0x0000u, 0x7100u, 0xA000u}) {
        trap(0x40, unit);
        EXPECT_EQ(g_fd_media[0].state, FD_STATE_INSERTED);
        EXPECT_EQ(g_hd_media.state, 0);
        EXPECT_FALSE(g_ui_notice.access_lit);
    }
}

// Call $4E takes its op in D2; call $4F ejects. In D0, the flag bits come back ORed with a low
// value: an inhibited, full drive returns $42, which is the $40 flag plus 2. A drive after an
// eject returns 4. An eject by call $4F returns $FFFFFFFF, and it ignores the inhibit bit.
TEST_F(StorageDiskCalls, DriveCheckAndEject) {
    struct Case {
        const char* what;
        int eject_setting;
        uint32_t call, unit, d2;
        int32_t flags_before;
        bool ejected;
        int32_t flags_after;
        uint32_t d0;
    } cases[] = {
        {"op 1 ejects", 1, 0x4E, 0x9000, 1, 0, true, 0, 4},
        {"op 1 with EJECT 0", 0, 0x4E, 0x9000, 1, 0, false, 0, 2},
        {"op 1 while inhibited", 1, 0x4E, 0x9000, 1, 0x40, false, 0x40, 0x42},
        {"op $11: the wrapper ejects, the worker sees $11", 1, 0x4E, 0x9000, 0x11, 0, true, 0, 4},
        {"op 2 inhibits", 1, 0x4E, 0x9000, 2, 0, false, 0x40, 0x42},
        {"op 3 allows", 1, 0x4E, 0x9000, 3, 0x40, false, 0, 2},
        {"op 4 on a full drive clears the blink", 1, 0x4E, 0x9000, 4, 0x80, false, 0, 2},
        {"op 2 by a hard-disk unit word", 1, 0x4E, 0x8000, 2, 0, false, 0, 4},
        {"op 2 by drive 4", 1, 0x4E, 0x9400, 2, 0, false, 0, 4},
        {"op 1 by drive 4", 1, 0x4E, 0x9400, 1, 0, false, 0, 4},
        {"eject call ignores the inhibit", 1, 0x4F, 0x9000, 0, 0x40, true, 0x40, 0xFFFFFFFF},
        {"eject call with EJECT 0", 0, 0x4F, 0x9000, 0, 0, false, 0, 0xFFFFFFFF},
        {"eject call by drive 4", 1, 0x4F, 0x9400, 0, 0, false, 0, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drive 0 is re-inserted on every case, since an earlier case may have ejected it.
        insert(0);
        g_fd_media[0].flags = c.flags_before;
        g_settings.eject = c.eject_setting;
        g_ui_notice.media_changed = 0;
        // Every case, eject or not, costs the same 78 cycles.
        EXPECT_EQ(trap(c.call, c.unit, c.d2), 78u);
        EXPECT_EQ(cpu_d(0), c.d0);
        EXPECT_EQ(g_fd_media[0].state == FD_STATE_EMPTY, c.ejected);
        // Only an eject tells the panel, and only with drive 0's bit.
        EXPECT_EQ(g_ui_notice.media_changed, c.ejected ? ui_notice_drive_bit(0) : 0) << "the panel told";
        EXPECT_EQ(g_fd_media[0].flags, c.flags_after);
    }
    // Op 4 on an empty drive sets the blink bit.
    g_fd_media[2] = FdMedia{FD_NO_DISK, FD_NO_DISK, 0, 0, 0, 0, 0, 0};
    // Drive 2 was set back to the empty slot value. Its D0 of $84 is the blink bit $80 plus the 4
    // an empty drive returns.
    trap(0x4E, 0x9200, 4);
    EXPECT_EQ(cpu_d(0), 0x84u);
}

// Writes that would harm are refused before anything is written or asked.
TEST_F(StorageDiskCalls, GuardsOfTheWorkers) {
    // The hard-disk image is 64 records of 256 bytes; none of the refused calls below may change
    // its size.
    const std::string fd0 = insert(0);
    std::ofstream(root_ / "hd0.hdf", std::ios::binary) << std::string(64 * 256, '\0');
    // The workers are called directly here, not through TRAP #15, so the CPU is reset once and
    // only the registers are set per case.
    cpu_test_reset(CODE, 0x8000);
    struct Case {
        const char* what;
        // Points at the worker under test; the worker returns the status that goes into D0.
        uint32_t (*worker)();
        uint32_t unit, d2, d3, a1;
        uint32_t d0;
        int questions;
    } cases[] = {
        {"write-protected slot", disk_iocs_b_write, 0x9000, 0x03010101, 1024, BUF, DISK_REFUSED, 0},
        {"floppy write past cylinder 80 head 1", disk_iocs_b_write, 0x9000, 0x03500108, 2048, BUF, DISK_REFUSED, 0},
        {"floppy write of 4 GB", disk_iocs_b_write, 0x9000, 0x03000002, 0xFFFFFFFF, BUF, DISK_REFUSED, 0},
        {"HD write at record 2^23", disk_iocs_b_write, 0x8000, 0x800000, 256, BUF, DISK_HD_ERROR, 0},
        {"HD write at record $FFFFFFFF", disk_iocs_b_write, 0x8000, 0xFFFFFFFF, 256, BUF, DISK_HD_ERROR, 0},
        {"HD read at record 2^23", disk_iocs_b_read, 0x8000, 0x800000, 256, BUF, DISK_HD_ERROR, 0},
        {"HD format at record 2^23", disk_iocs_b_format, 0x8000, 0x800000, 0, BUF, DISK_HD_ERROR, 0},
        {"HD write of 4 GB from record 0", disk_iocs_b_write, 0x8000, 0, 0xFFFFFFFF, BUF, DISK_HD_ERROR, 0},
        {"read of 4 GB near the end of RAM", disk_iocs_b_read, 0x9000, 0x03000002, 0xFFFFFFFF, 0x3FFFF0, DISK_REFUSED,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the case named "write-protected slot" gets the protect flag; every other case
        // starts with the flags clear.
        g_fd_media[0].flags = std::string(c.what) == "write-protected slot" ? FD_FLAG_WRITE_PROTECT : 0;
        g_questions = 0;
        cpu_d(1) = c.unit;
        cpu_d(2) = c.d2;
        cpu_d(3) = c.d3;
        cpu_a(1) = c.a1;
        EXPECT_EQ(c.worker(), c.d0);
        // D2 is where a call returns its position, so an unchanged D2 shows the refusal came
        // before any transfer started.
        EXPECT_EQ(cpu_d(2), c.d2) << "a refused call changes no register";
        EXPECT_EQ(g_questions, c.questions);
    }
    // An image that grew would show that a refused write had reached the file before being turned
    // down.
    EXPECT_EQ(fs::file_size(fd0), TYPE0_BYTES) << "an image grew";
    EXPECT_EQ(fs::file_size(root_ / "hd0.hdf"), 64u * 256) << "an image grew";
    // None of the refusals may set the run's break flag.
    EXPECT_EQ(run_flags() & RUN_BREAK, 0u);
    // A hard-disk write to unit 0 does not break the run.
    g_fd_media[0].flags = 0;
    // Record 8 lies outside the boot areas, so no question is asked and the write goes through
    // with status 0.
    cpu_d(1) = 0x8000;
    cpu_d(2) = 8;
    cpu_d(3) = 256;
    cpu_a(1) = BUF;
    EXPECT_EQ(disk_iocs_b_write(), 0u);
    EXPECT_EQ(run_flags() & RUN_BREAK, 0u);
    // A floppy write marks the slot written (a converted image goes back).
    cpu_d(1) = 0x9000;
    cpu_d(2) = 0x03000002;
    cpu_d(3) = 1024;
    EXPECT_EQ(disk_iocs_b_write(), 0u);
    EXPECT_TRUE(g_fd_media[0].media & FD_MEDIA_WRITTEN);
}

// The last sector of the drive and of the image, and the last record a
// hard disk takes: each taken at the boundary, refused one past it, a
// refused one changing no image and no register.
TEST_F(StorageDiskCalls, TransfersAtTheLastSectorAndRecord) {
    insert(0);  // 154 tracks: the last sector is C76 H1 R8
    std::ofstream(root_ / "hd0.hdf", std::ios::binary) << std::string(64 * 256, '\0');
    constexpr uint32_t FD0 = 0x9000, HD0 = 0x8000;
    const struct {
        const char* what;
        uint32_t (*worker)();
        uint32_t unit, d2, d3, d0;
    } cases[] = {
        {"read of the image's last sector", disk_iocs_b_read, FD0, 0x034C0108, 1024, 76},
        {"read a byte past the image's end", disk_iocs_b_read, FD0, 0x034C0108, 1025, DISK_REFUSED},
        {"read of the sector after the image", disk_iocs_b_read, FD0, 0x034D0001, 1024, DISK_REFUSED},
        {"write of the drive's last sector", disk_iocs_b_write, FD0, 0x03500108, 1024, 80},
        {"write ending at the drive's last byte", disk_iocs_b_write, FD0, 0x03500107, 2048, 80},
        {"write a byte past the drive's end", disk_iocs_b_write, FD0, 0x03500108, 1025, DISK_REFUSED},
        {"sector 8 of 8 on cylinder 80", disk_iocs_b_read, FD0, 0x03500108, 1024, 80},
        {"sector 9 of 8", disk_iocs_b_read, FD0, 0x03500109, 1024, DISK_REFUSED},
        {"cylinder 81", disk_iocs_b_read, FD0, 0x03510001, 1024, DISK_REFUSED},
        {"read of the hard disk's last record", disk_iocs_b_read, HD0, 63, 256, 0},
        {"read a byte past the hard disk's end", disk_iocs_b_read, HD0, 63, 257, DISK_HD_ERROR},
        {"read of the record after the end", disk_iocs_b_read, HD0, 64, 256, DISK_HD_ERROR},
        {"write of record 2^23 - 1", disk_iocs_b_write, HD0, HD_RECORD_LIMIT - 1, 256, 0},
        {"write of record 2^23", disk_iocs_b_write, HD0, HD_RECORD_LIMIT, 256, DISK_HD_ERROR},
        {"write of 4096 bytes from record 2^23 - 1", disk_iocs_b_write, HD0, HD_RECORD_LIMIT - 1, 4096, DISK_HD_ERROR},
        {"write a byte past record 2^23 - 1", disk_iocs_b_write, HD0, HD_RECORD_LIMIT - 1, 257, DISK_HD_ERROR},
        {"write ending at record 2^23 - 1", disk_iocs_b_write, HD0, HD_RECORD_LIMIT - 2, 512, 0},
        {"read running past record 2^23 - 1", disk_iocs_b_read, HD0, HD_RECORD_LIMIT - 2, 768, DISK_HD_ERROR},
        {"format ending at record 2^23 - 1", disk_iocs_b_format, HD0, HD_RECORD_LIMIT - 33, 0, 0},
        {"format running past record 2^23 - 1", disk_iocs_b_format, HD0, HD_RECORD_LIMIT - 32, 0, DISK_HD_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sizes are taken before each case, because taken writes grow the images case by case and
        // a refused case is compared with the size just before it.
        const uintmax_t sizes[] = {fs::file_size(root_ / "fd0.xdf"), fs::file_size(root_ / "hd0.hdf")};
        cpu_d(1) = c.unit;
        cpu_d(2) = c.d2;
        cpu_d(3) = c.d3;
        cpu_a(1) = BUF;
        EXPECT_EQ(c.worker(), c.d0);
        // Only refused cases must leave D2 and both image sizes as they were.
        if (c.d0 == DISK_REFUSED || c.d0 == DISK_HD_ERROR) {
            EXPECT_EQ(cpu_d(2), c.d2);
            EXPECT_EQ(fs::file_size(root_ / "fd0.xdf"), sizes[0]);
            EXPECT_EQ(fs::file_size(root_ / "hd0.hdf"), sizes[1]);
        }
    }
    // The writes at C80 H1 grow the image from 154 tracks to 81 × 2 = 162 tracks, which is
    // 1,327,104 bytes.
    EXPECT_EQ(fs::file_size(root_ / "fd0.xdf"), 81u * 2 * 8192) << "the drive's last sector ends the image";
    // The write of record 2^23 - 1 leaves the image 2^23 × 256 bytes long.
    EXPECT_EQ(fs::file_size(root_ / "hd0.hdf"), uint64_t(HD_RECORD_LIMIT) * 256) << "record 2^23 - 1 ends the image";
}

// The virus question comes before a write that touches a boot area
// anywhere in its range (a floppy's sector 0, the hard disk's records 0-3
// and 33-36); refused, the write changes no byte.
TEST_F(StorageDiskCalls, TheVirusQuestionGuardsEveryRecordAWriteTouches) {
    // 256-byte records make D3 the record count times 256. Records 30 to 33 take 1024 bytes and
    // reach record 33, so the question is asked. 5120 bytes from record 20 runs through record 39.
    constexpr uint32_t FD0 = 0x9000, HD0 = 0x8000;
    const struct {
        const char* what;
        uint32_t unit, d2, d3;
        bool asked;
    } cases[] = {
        {"records 32-35", HD0, 32, 1024, true},
        {"records 30-33", HD0, 30, 1024, true},
        {"records 29-32", HD0, 29, 1024, false},
        {"record 36", HD0, 36, 256, true},
        {"records 37-40", HD0, 37, 1024, false},
        {"records 2-9", HD0, 2, 2048, true},
        {"records 4-7", HD0, 4, 1024, false},
        {"records 20-39 over the second boot area", HD0, 20, 5120, true},
        {"floppy sectors 1-4", FD0, 0x03000001, 4096, true},
        {"floppy sectors 2-5", FD0, 0x03000002, 4096, false},
    };
    // The question is switched on and always refused, so any case that asks must also leave its
    // image unchanged.
    g_settings.warnvirus = 1;
    g_answer = VirusAnswer::refuse;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both images are rewritten fresh for each case, so a write allowed in an earlier case
        // cannot mask a change in this one.
        const std::string fd0 = insert(0);
        const std::string hd_bytes(64 * 256, '\x33');
        std::ofstream(root_ / "hd0.hdf", std::ios::binary) << hd_bytes;
        g_questions = 0;
        // $5A differs from both image fills ($11 and $33), so any byte that was written shows in
        // the comparison.
        std::memset(g_machine.main_ram + BUF, 0x5A, c.d3);
        cpu_d(1) = c.unit;
        cpu_d(2) = c.d2;
        cpu_d(3) = c.d3;
        cpu_a(1) = BUF;
        const uint32_t status = disk_iocs_b_write();
        EXPECT_EQ(g_questions, c.asked ? 1 : 0);
        // A refusal returns DISK_REFUSED on a floppy and DISK_HD_ERROR on the hard disk.
        EXPECT_EQ(status == DISK_REFUSED || status == DISK_HD_ERROR, c.asked);
        std::ifstream in(c.unit == HD0 ? root_ / "hd0.hdf" : fs::path(fd0), std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        const bool unchanged = bytes == (c.unit == HD0 ? hd_bytes : std::string(TYPE0_BYTES, '\x11'));
        // Refused means unchanged and allowed means changed, so this one check covers both halves.
        EXPECT_EQ(unchanged, c.asked) << "a refused write changed the image, or an allowed one did not";
        panel_close_media();
    }
}

// The tracks a write marks for the write-back, and the $E5 gap before a
// write past the image's end, at their boundaries.
TEST_F(StorageDiskCalls, WriteMarksAndGapsAtTheirBoundaries) {
    const struct {
        const char* what;
        uint32_t d2, d3;
        std::bitset<FD_TRACK_MARKS> marks;  // tracks marked written
        uintmax_t size;                     // of the 8192-byte raw image after it
        size_t gap;                         // bytes of $E5 from 8192 on
    } cases[] = {
        {"ends at track 0's end", 0x03000008, 1024, 0b01, 8192, 0},
        {"a byte into track 1", 0x03000008, 1025, 0b11, 8193, 0},
        {"starts at the image's end", 0x03000101, 1024, 0b10, 9216, 0},
        {"starts a sector past it", 0x03000102, 1024, 0b10, 10240, 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        insert(0, 8192);
        cpu_d(1) = 0x9000;
        cpu_d(2) = c.d2;
        cpu_d(3) = c.d3;
        cpu_a(1) = BUF;
        std::memset(g_machine.main_ram + BUF, 0x22, c.d3);
        // A taken write here returns its cylinder, 0, so any status below $100 counts as taken.
        EXPECT_LT(disk_iocs_b_write(), 0x100u);
        EXPECT_EQ(g_fd_media[0].written, c.marks);
        const fs::path p = root_ / "fd0.xdf";
        EXPECT_EQ(fs::file_size(p), c.size);
        std::ifstream in(p, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        const std::string after_end = bytes.substr(std::min<size_t>(8192, bytes.size()));
        const size_t gap = after_end.find_first_not_of('\xE5');
        // npos means every byte after 8192 is $E5.
        EXPECT_EQ(gap == std::string::npos ? after_end.size() : gap, c.gap) << "the gap is filled as never written";
        // The eject closes drive 0, so the next case's insert starts from a fresh 8192-byte image.
        panel_eject(0);
    }
}

// A write past the end of a converted ".DIM" (here the last sector of track
// 159 of a type-0 disk of 154 tracks): the sectors before it were never
// written and read as $E5, and the track goes back into the ".DIM" so.
TEST_F(StorageDiskCalls, SectorsBeforeAWritePastTheImagesEndAreE5) {
    // A header byte at 1 + t marks track t as present (as the test below sets byte 1 for track 0).
    // An all-zero header of 256 bytes holds no track.
    const fs::path dim = root_ / "p.dim";
    std::ofstream(dim, std::ios::binary) << std::string(256, '\0');  // type 0, no track present
    ASSERT_EQ(insert_dim(dim, 0), "");
    std::memset(g_machine.main_ram + BUF, 0x5A, 1024);
    cpu_d(1) = 0x9000;
    // Track number is cylinder × 2 + head, so C79 H1 is track 79 × 2 + 1 = 159. Its status is the
    // cylinder, 79.
    cpu_d(2) = 0x034F0108;  // C79 H1 R8
    cpu_d(3) = 1024;
    cpu_a(1) = BUF;
    ASSERT_EQ(disk_iocs_b_write(), 79u);
    cpu_d(2) = 0x034F0101;  // R1 of the same track
    cpu_d(3) = 1024;
    // The read goes to BUF + 1024, past the $5A just written, so the $E5 it brings back cannot be
    // confused with the buffer's own bytes.
    cpu_a(1) = BUF + 1024;
    ASSERT_EQ(disk_iocs_b_read(), 79u);
    EXPECT_EQ(g_machine.main_ram[BUF + 1024], 0xE5);
    EXPECT_EQ(g_machine.main_ram[BUF + 2047], 0xE5);

    // The eject writes the converted image back into the ".DIM" file: one header followed by track
    // 159 alone.
    panel_eject(0);
    std::ifstream in(dim, std::ios::binary);
    const std::vector<uint8_t> back{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(back.size(), 256u + 8192u) << "track 159 alone";
    EXPECT_EQ(back[1 + 159], 1);
    EXPECT_EQ(std::count(back.begin() + 256, back.begin() + 256 + 7 * 1024, 0xE5), 7 * 1024) << "R1-R7";
    EXPECT_EQ(std::count(back.begin() + 256 + 7 * 1024, back.end(), 0x5A), 1024) << "R8";
}

// A write from a buffer it may not read from ($EB8000) is refused before
// anything changes: a raw image keeps its size and bytes, a ".DIM" is
// written back as it was (no gap filled, no track marked).
TEST_F(StorageDiskCalls, ARefusedWriteChangesNoImage) {
    // Chosen so that every write below has a source that the call may not read from.
    constexpr uint32_t NO_SOURCE = 0xEB8000;
    const std::string raw = insert(0, 8192);
    const fs::path dim = root_ / "t0.dim";
    std::string dim_bytes(256 + 8192, '\x22');
    dim_bytes.replace(0, 256, 256, '\0');
    // Byte 0 stays zero (type 0) and byte 1 marks track 0 as present, so the file is a header plus
    // one track of $22.
    dim_bytes[1] = 1;  // type 0, track 0 alone
    std::ofstream(dim, std::ios::binary) << dim_bytes;
    ASSERT_EQ(insert_dim(dim, 1), "");
    std::ofstream(root_ / "hd0.hdf", std::ios::binary) << std::string(64 * 256, '\x33');
    const struct {
        uint32_t unit, d2, d0;
    } cases[] = {
        {0x9000, 0x03280001, DISK_REFUSED}, {0x9000, 0x03000001, DISK_REFUSED}, {0x9100, 0x03280001, DISK_REFUSED},
        {0x8000, 0, DISK_HD_ERROR},         {0x8000, 40, DISK_HD_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.unit << " " << c.d2);
        cpu_d(1) = c.unit;
        cpu_d(2) = c.d2;
        cpu_d(3) = 1024;
        cpu_a(1) = NO_SOURCE;
        EXPECT_EQ(disk_iocs_b_write(), c.d0);
    }
    const auto contents = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    const auto same = [&](const fs::path& p, const std::string& bytes) {
        EXPECT_EQ(fs::file_size(p), bytes.size()) << p;
        EXPECT_TRUE(contents(p) == bytes) << p;
    };
    same(raw, std::string(8192, '\x11'));
    same(root_ / "hd0.hdf", std::string(64 * 256, '\x33'));
    // Neither slot may be marked written, or its ejection would write the image back.
    EXPECT_EQ(g_fd_media[0].media & FD_MEDIA_WRITTEN, 0);
    EXPECT_EQ(g_fd_media[1].media & FD_MEDIA_WRITTEN, 0);
    // Ejecting drive 1 writes the ".DIM" back, so its bytes can be compared with the file as it
    // was made.
    panel_eject(1);
    same(dim, dim_bytes);
}

// An image that does not open for reading empties its slot (gone, a folder
// or a FIFO in its place after its insertion, an error of the file system
// at its insertion); one that opens for reading only keeps its slot,
// refuses writes and is reported read-only.
TEST_F(StorageDiskCalls, FailedOpensEmptyTheSlotOnlyWhenUnreadable) {
    struct Case {
        const char* what;
        void (*replace)(const std::string& image);
        int error;  // of the failing file system, 0 for none
        bool writes_only;
        bool readable;
    } cases[] = {
        {"removed", [](const std::string& p) { fs::remove(p); }, 0, false, false},
        {"a folder in its place",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         0, false, false},
        {"a FIFO in its place",
         [](const std::string& p) {
             fs::remove(p);
             ::mkfifo(p.c_str(), 0600);
         },
         0, false, false},
        {"an I/O error", [](const std::string&) {}, EIO, false, false},
        {"a read-only file system", [](const std::string&) {}, EROFS, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is bounded to 20 seconds, so a call that blocks on the image, as an open of a
        // FIFO can, ends the test rather than hanging it.
        const Watchdog bound(std::chrono::seconds(20), std::string("the calls on an image ") + c.what);
        std::optional<FailingOpens> failing;
        // The failure is injected only for the cases that carry an error; emplace builds it in
        // place inside the optional.
        if (c.error) failing.emplace("/fd2.xdf", c.error, c.writes_only);
        // Under an injected error the insertion itself may be refused, so its empty-string check
        // is skipped.
        const std::string image = insert(2, TYPE0_BYTES, !c.error);
        c.replace(image);
        cpu_d(1) = 0x9200;
        cpu_d(2) = 0x03000002;
        cpu_d(3) = 16;
        cpu_a(1) = BUF;
        std::memset(g_machine.main_ram + BUF, 0x22, 16);
        // No case may take a write: either the slot empties or the image opens for reading only.
        EXPECT_EQ(disk_iocs_b_write(), DISK_REFUSED);
        EXPECT_EQ(cpu_d(2), 0x03000002u);
        EXPECT_EQ(disk_iocs_b_drvchk(), c.readable ? DISK_CHECK_READ_ONLY : DISK_CHECK_EMPTY);
        EXPECT_EQ(disk_iocs_b_drvsns(), c.readable ? DISK_MEDIUM : DISK_FLOPPY_EMPTY);
        EXPECT_EQ(g_fd_media[2].state, c.readable ? FD_STATE_INSERTED : FD_STATE_EMPTY);
        // The injected failure is removed before the image is read back and before the next case
        // inserts.
        failing.reset();
        if (c.readable) {
            std::ifstream in(image, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(TYPE0_BYTES, '\x11'))
                << "a read-only image was written";
        }
        std::error_code ec;
        // The error_code form keeps a missing path from throwing, and remove_all also clears the
        // folder case.
        fs::remove_all(image, ec);
    }
}

// Reads straight into VRAM mark its lines; SRAM is reached by the bus, so
// its write protection holds.
TEST_F(StorageDiskCalls, DirectReadsMarkVramAndSramGoesByTheBus) {
    insert(0);
    // The dirty marks are cleared first, so only this test's reads can have set them.
    std::memset(g_video.g_tvram_dirty_lines, 0, sizeof g_video.g_tvram_dirty_lines);
    std::memset(g_video.g_gvram_dirty_lines, 0, sizeof g_video.g_gvram_dirty_lines);
    struct Case {
        uint32_t a1;
        uint8_t* store;
    } cases[] = {{TVRAM_BASE + 0x1000, g_tvram + 0x1000}, {GVRAM_BASE + 0x4000, g_gvram + 0x4000}};
    for (const Case& c : cases) {
        cpu_d(1) = 0x9000;
        cpu_d(2) = 0x03000002;
        cpu_d(3) = 1024;
        cpu_a(1) = c.a1;
        EXPECT_EQ(disk_iocs_b_read(), 0u);
        // $11 is the image's fill, showing the sector went straight into the video store.
        EXPECT_EQ(c.store[0], 0x11);
    }
    EXPECT_EQ(g_video.g_tvram_dirty_lines[0x1000 >> 7], 1);
    EXPECT_EQ(g_video.g_tvram_dirty_lines[(0x1000 + 1023) >> 7], 1);
    EXPECT_EQ(g_video.g_tvram_dirty_lines[0], 0);
    // Both GVRAM indices are checked: 0x4000 >> 9 = 32 and 0x4000 >> 10 = 16.
    EXPECT_EQ(g_video.g_gvram_dirty_lines[0x4000 >> 9], 1);
    EXPECT_EQ(g_video.g_gvram_dirty_lines[0x4000 >> 10], 1);

    mem_map_set_sram_protect(0);
    const uint8_t before = g_sram[0x100];
    cpu_d(2) = 0x03000002;
    cpu_d(3) = 16;
    cpu_a(1) = SRAM_BASE + 0x100;
    EXPECT_EQ(disk_iocs_b_read(), 0u);
    // The read still returns 0, but the bytes going by the bus must leave the protected SRAM as it
    // was.
    EXPECT_EQ(g_sram[0x100], before) << "a protected SRAM was written";
}

TEST(StorageVirusWarning, KindsTimesAnswers) {
    // This is a plain test with no fixture, so it saves and restores these globals itself.
    const int saved[2] = {g_settings.warnvirus, g_virus_warn_off};
    const char* messages[] = {"フロッピーディスクのIPL領域の書き換えを検出しました",
                              "ハードディスクのIPL領域の書き換えを検出しました",
                              "SRAM内の起動設定の書き換えを検出しました"};
    struct Answer {
        VirusAnswer answer;
        int32_t result, warn_off;
    } answers[] = {
        {VirusAnswer::allow, 0, 0},  {VirusAnswer::allow_quiet, 0, 1}, {VirusAnswer::refuse, 1, 0},
        {VirusAnswer::escape, 1, 0}, {VirusAnswer::no_dialog, 0, 0},
    };
    // Static, because a lambda that converts to the hook's function pointer cannot capture.
    static std::string asked;
    g_virus_question = [](const VirusQuestionText& t) {
        asked = std::string(t.caption) + "|" + t.message;
        ++g_questions;
        return g_answer;
    };
    g_settings.warnvirus = 1;
    // Kinds 0 to 3 get the floppy message, kind 4 the hard-disk one, and any higher kind (5, 9)
    // the third.
    for (int32_t kind : {0, 2, 3, 4, 5, 9}) {
        for (const Answer& a : answers) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " answer " << int(a.answer));
            g_virus_warn_off = 0;
            g_answer = a.answer;
            g_questions = 0;
            EXPECT_EQ(disk_confirm_write(kind), a.result);
            EXPECT_EQ(g_virus_warn_off, a.warn_off);
            EXPECT_EQ(asked, std::string("X68000用Virusの警告|") + messages[kind <= 3 ? 0 : kind == 4 ? 1 : 2]);
            // After "allow, ask no more" the next write goes on without a question.
            EXPECT_EQ(disk_confirm_write(kind), a.warn_off ? 0 : a.result);
            // After allow_quiet, the second call is answered without a question, leaving one
            // question rather than two.
            EXPECT_EQ(g_questions, a.warn_off ? 1 : 2);
        }
    }
    g_settings.warnvirus = 0;
    g_virus_warn_off = 0;
    g_questions = 0;
    g_answer = VirusAnswer::refuse;
    // With the warning switched off, the write goes on and no question is asked, even though the
    // hook would refuse.
    EXPECT_EQ(disk_confirm_write(0), 0);
    EXPECT_EQ(g_questions, 0);
    // The headless hook is put back, since no TearDown does it here.
    g_virus_question = host_virus_question_headless;
    g_settings.warnvirus = saved[0];
    g_virus_warn_off = saved[1];
}

TEST(StorageControllerStubs, FloppyStatusTurnsAndAccessesCount) {
    fdc_power_on();
    const uint32_t status[] = {FDC_BUS.read_byte(0xE94001), FDC_BUS.read_byte(0xE94001), FDC_BUS.read_byte(0xE94001),
                               FDC_BUS.read_byte(0xE94001), FDC_BUS.read_byte(0xE94001)};
    // From power-on, the status read turns through $90, $C0, $D0 and $80, then starts again at
    // $90.
    EXPECT_EQ(std::vector<uint32_t>(status, status + 5), (std::vector<uint32_t>{0x90, 0xC0, 0xD0, 0x80, 0x90}));
    FDC_BUS.write_byte(0xE94003, 0x12);
    EXPECT_EQ(FDC_BUS.read_byte(0xE94003), 0x12u);
    EXPECT_EQ(FDC_BUS.read_byte(0xE94008), 0u);
    EXPECT_EQ(FDC_BUS.read_word(0xE95FFE), 0u);
    // Seven accesses are counted: the five status reads plus the write and the read of $E94003.
    // The reads at $E94008 and $E95FFE are not counted, and the last access stays $E94003.
    EXPECT_EQ(g_fdc.access_count, 7u);
    EXPECT_EQ(g_fdc.last_access, 0xE94003u);
}

}  // namespace
