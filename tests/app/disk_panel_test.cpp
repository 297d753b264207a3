// Disk panel LEDs from the machine state and the slots, the refresh that
// the devices' notice brings, the chooser's "Read only" box and its answer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/disk_panel.h"
#include "core/cpu_regs.h"
#include "host/message_box.h"
#include "machine/machine.h"
#include "machine/mfp.h"
#include "machine/rtc.h"
#include "machine/settings.h"
#include "machine/ui_notice.h"
#include "storage/disk_iocs.h"
#include "storage/open_images.h"
#include "support/machine_map.h"
#include "support/ordinary_user.h"
#include "support/powered_on.h"
#include "support/slot_folder.h"
#include "video/crtc.h"

namespace {

// Fixture that gives the LED code a small RAM of its own and clears every floppy slot, the hard
// disk, the notice fields and the registers the LEDs are read from, so each test starts with dark,
// empty drives.
class DiskPanelLeds : public PoweredOnMachine {
protected:
    // Main RAM for these tests: 0x1000 bytes, enough to hold the byte at 0x810 that
    // LedsFollowTheMachineAndTheSlots sets.
    std::vector<uint8_t> ram = std::vector<uint8_t>(0x1000);
    // The machine's own RAM pointer and size, kept here so TearDown can put them back for later
    // tests.
    uint8_t* saved_ram = nullptr;
    uint32_t saved_size = 0;
    // The base SetUp runs first so that g_machine already has its RAM when the pointer and size
    // are saved and swapped.
    void SetUp() override {
        PoweredOnMachine::SetUp();
        saved_ram = g_machine.main_ram;
        saved_size = g_machine.main_ram_size;
        g_machine.main_ram = ram.data();
        g_machine.main_ram_size = static_cast<uint32_t>(ram.size());
        for (FdMedia& s : g_fd_media) s = FdMedia{};
        g_hd_media = FdMedia{};
        // Zeroed so a test can see the exact value panel_update_leds arms it to: 2 after a red LED
        // and 16 otherwise, as the test below checks.
        g_ui_notice.panel_refresh_countdown = 0;
        g_ui_notice.media_changed = 0;
        g_ui_notice.access_lit = false;
        g_machine.frame.frame_counter = 0;
        g_mfp.regs[MFP_GPIP] = 0;
        g_crtc.regs[CRTC_MODE] = 0;
        g_rtc.regs[1] = 0;
    }
    // Puts the RAM back and clears the notice fields a test may have raised, so no pending change
    // leaks into the next test.
    void TearDown() override {
        g_machine.main_ram = saved_ram;
        g_machine.main_ram_size = saved_size;
        g_ui_notice.media_changed = 0;
        g_ui_notice.access_lit = false;
    }
};

TEST_F(DiskPanelLeds, LedsFollowTheMachineAndTheSlots) {
    PanelLeds leds;
    // With no main RAM the update marks the whole set invalid rather than reading a null pointer.
    g_machine.main_ram = nullptr;
    panel_update_leds(leds);
    EXPECT_FALSE(leds.valid) << "nothing before the machine has main RAM";
    g_machine.main_ram = ram.data();

    ram[0x810] = 0x05;         // IOCS work area with KEY 0
    // 20 is a count that each panel_update_leds lowers by one, so this pass reads 20, lights drive
    // 0 red and leaves 19, as checked below.
    g_fd_media[0].state = 20;  // an access
    g_fd_media[1].state = FD_STATE_INSERTED;
    g_fd_media[1].flags = FD_FLAG_EJECT_INHIBIT;
    g_fd_media[2].flags = FD_FLAG_BLINK_EMPTY;  // empty, blinking
    // The frame counter picks the blink phase: at 0x20 the blinking empty drive 2 reads green, and
    // at 0x10 below the blinking power LED reads off.
    g_machine.frame.frame_counter = 0x20;
    // Like the floppy state, the hard disk count drops by one per update (6 to 5) and shows red
    // while it runs.
    g_hd_media.state = 6;
    g_crtc.regs[CRTC_MODE] = CRTC_MODE_HIGH_RES;
    g_rtc.regs[1] = 1;
    panel_update_leds(leds);
    ASSERT_TRUE(leds.valid);
    EXPECT_EQ(leds.key[0], LED_GREEN);
    EXPECT_EQ(leds.key[1], LED_OFF);
    EXPECT_EQ(leds.key[2], LED_GREEN);
    EXPECT_EQ(leds.drive[0], LED_RED);
    EXPECT_EQ(g_fd_media[0].state, 19);
    EXPECT_EQ(leds.drive[1], LED_GREEN);
    EXPECT_EQ(leds.drive[2], LED_GREEN);
    EXPECT_EQ(leds.drive[3], LED_OFF);
    EXPECT_EQ(leds.eject[0], LED_GREEN);
    EXPECT_EQ(leds.eject[1], LED_OFF) << "eject inhibited";
    EXPECT_EQ(leds.eject[2], LED_OFF) << "empty";
    EXPECT_EQ(leds.hard_disk, LED_RED);
    EXPECT_EQ(g_hd_media.state, 5);
    EXPECT_EQ(leds.high_res, LED_RED);
    EXPECT_EQ(leds.timer, LED_OFF);
    EXPECT_EQ(leds.power, LED_GREEN);
    EXPECT_EQ(g_ui_notice.panel_refresh_countdown, 2) << "red re-arms the refresh";

    // Second pass: only key 1 and the MFP key LED byte are set, and the key 0 LED goes off.
    g_settings.key = 1;
    g_mfp.regs[MFP_KEY_LED] = 0x40;
    g_mfp.regs[MFP_GPIP] = 0x04;  // power switch: the LED blinks
    g_machine.frame.frame_counter = 0x10;
    g_fd_media[0].state = FD_STATE_INSERTED;
    g_hd_media.state = 0;
    g_ui_notice.panel_refresh_countdown = 0;
    g_fd_media[2].flags = 0;
    panel_update_leds(leds);
    EXPECT_EQ(leds.key[6], LED_GREEN);
    EXPECT_EQ(leds.key[0], LED_OFF);
    EXPECT_EQ(leds.power, LED_OFF);
    // With no red LED left, the refresh countdown is armed to 16 instead of 2.
    EXPECT_EQ(g_ui_notice.panel_refresh_countdown, 16);
}

TEST_F(DiskPanelLeds, TheNoticeRefreshesTheAttachedPanel) {
    DiskPanel panel;
    int focus = 0;
    panel.focus_main = [&] { ++focus; };
    g_fd_media[0].state = FD_STATE_INSERTED;
    // Before panel_attach_slots the panel takes no notice at all, so its LEDs stay invalid.
    panel_eject(0);
    EXPECT_FALSE(panel_take_notice(panel));
    EXPECT_FALSE(panel.leds.valid) << "not attached: the notice is dropped";
    panel_eject(1);
    // Attaching discards the notice the eject of drive 1 raised before it; only later changes
    // count.
    panel_attach_slots(panel);
    EXPECT_FALSE(panel_take_notice(panel)) << "what came before the attach is dropped";

    g_fd_media[0].state = FD_STATE_INSERTED;
    panel_eject(0);  // the software eject of the disk calls is this one
    // A taken notice refreshes the LEDs, and because it came from an eject the panel's focus_main
    // callback is called once.
    EXPECT_TRUE(panel_take_notice(panel));
    EXPECT_TRUE(panel.leds.valid);
    EXPECT_EQ(panel.leds.eject[0], LED_OFF);
    EXPECT_EQ(focus, 1) << "an eject gives the focus back";
    EXPECT_FALSE(panel_take_notice(panel)) << "taken once";

    // An access that lights a drive raises the notice through access_lit, without an eject, so the
    // LEDs refresh but focus_main is not called.
    g_fd_media[1].state = 20;  // an access lit drive 1
    g_ui_notice.access_lit = true;
    EXPECT_TRUE(panel_take_notice(panel));
    EXPECT_EQ(panel.leds.drive[1], LED_RED);
    EXPECT_EQ(focus, 1) << "a lit LED leaves the focus";
    panel_close(panel);
    EXPECT_FALSE(panel.attached);
}

using DiskPanelChoice = SlotFolder;

// Choosing the file already in the drive only changes its write protection: no new insertion and
// no media change for the guest.
TEST_F(DiskPanelChoice, ChoosingTheSameFileOnlySetsWriteProtection) {
    DiskPanel panel;
    std::string a = image("a.xdf");
    panel_insert_image(a, 0);
    // Clears the media-changed count the insert raised, so the check below measures only what
    // panel_apply_choice did.
    panel_take_media_changed(0);
    panel.chooser_drive = 0;
    panel_apply_choice(panel, a, true);
    EXPECT_EQ(g_fd_media[0].flags & FD_FLAG_WRITE_PROTECT, FD_FLAG_WRITE_PROTECT);
    EXPECT_EQ(panel_take_media_changed(0), 0) << "not re-inserted";
    EXPECT_EQ(panel.chooser_drive, -1);

    std::string b = image("b.xdf");
    panel.chooser_drive = 0;
    // A different file is a real insertion: the name changes, protection follows the chooser's
    // false, and the media change is counted once.
    panel_apply_choice(panel, b, false);
    EXPECT_EQ(g_fd_media[0].name, b);
    EXPECT_EQ(g_fd_media[0].flags & FD_FLAG_WRITE_PROTECT, 0);
    EXPECT_EQ(panel_take_media_changed(0), 1);
    EXPECT_EQ(g_ui_notice.media_changed, 0u) << "the panel took its own notice";
}

// The boxes a test saw, as "caption: text".
std::vector<std::string> g_boxes;
// Message box backend that records each box and answers OK, so the tests run without a window and
// can compare the exact text.
MessageBoxAnswer record_box(const char* text, const char* caption, MessageBoxKind) {
    g_boxes.push_back(std::string(caption) + ": " + text);
    return MB_ANSWER_OK;
}

TEST_F(DiskPanelChoice, ARefusedImageIsToldAndTheDiskThatWasInStays) {
    // A good ".DIM": type 0, no track present (a blank disk).
    const std::string good = (dir / "good.dim").string();
    // 256 zero bytes make the ".DIM" header the comment above describes.
    std::ofstream(good, std::ios::binary) << std::string(256, '\0');
    const std::string short_dim = (dir / "bad.dim").string();
    // One byte, shorter than the 256-byte header, which gives the first refusal text below.
    std::ofstream(short_dim, std::ios::binary) << "x";
    const struct {
        std::string chosen, box;
    } cases[] = {
        {short_dim,
         "FD0: " + short_dim + ": cannot be put in drive 0: no .DIM image: the header is shorter than 256 bytes"},
        {(dir / "gone.xdf").string(),
         "FD0: " + (dir / "gone.xdf").string() + ": cannot be put in drive 0: No such file or directory"},
        {dir.string(), "FD0: " + dir.string() + ": cannot be put in drive 0: a folder, not a disk image"},
    };
    // The backend in place before the test, put back after the loop.
    const MessageBoxBackend before = g_message_box_backend;
    g_message_box_backend = record_box;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Each case starts from the good image freshly put in, so the checks compare against a
        // known drive.
        ASSERT_EQ(panel_insert_image(good, 0), "");
        // Protection is set so the test can see that a refusal keeps it, instead of taking the
        // chooser's false.
        g_fd_media[0].flags |= FD_FLAG_WRITE_PROTECT;
        // The converted temporary image; a refused choice must neither replace it nor delete it.
        const std::string temporary = g_fd_media[0].path;
        panel_take_media_changed(0);
        DiskPanel panel;
        int focus = 0;
        panel.focus_main = [&] { ++focus; };
        panel.chooser_drive = 0;
        g_boxes.clear();
        panel_apply_choice(panel, c.chosen, false);
        EXPECT_EQ(g_fd_media[0].name, good) << "the disk that was in stays";
        EXPECT_EQ(g_fd_media[0].path, temporary);
        EXPECT_TRUE(std::filesystem::exists(temporary)) << "its converted image too";
        EXPECT_EQ(g_fd_media[0].state, FD_STATE_INSERTED);
        EXPECT_EQ(g_fd_media[0].flags & FD_FLAG_WRITE_PROTECT, FD_FLAG_WRITE_PROTECT) << "a refusal changes nothing";
        EXPECT_EQ(panel_take_media_changed(0), 0);
        EXPECT_EQ(focus, 1);
        // The refusal is held in the panel and shown only by panel_tell_refusal; a second call
        // shows nothing.
        EXPECT_TRUE(g_boxes.empty()) << "told after the frame, not in it";
        panel_tell_refusal(panel);
        EXPECT_EQ(g_boxes, std::vector<std::string>{c.box});
        panel_tell_refusal(panel);
        EXPECT_EQ(g_boxes.size(), 1u) << "told once";
        host_message_box_flush();
        // Empties the drive so the next case inserts into an empty slot.
        panel_eject(0);
    }
    g_message_box_backend = before;
}

TEST_F(DiskPanelChoice, AnEmptyDriveOffersNoNameAndAFullOneItsOwn) {
    DiskPanel panel;
    panel_eject(1);
    panel_choose_image(panel, 1);
    // An empty drive offers an empty name to the chooser, not the panel's "no disk" label, with
    // the name field selected for typing.
    EXPECT_EQ(panel.chooser.name, "") << "not \"no disk\"";
    EXPECT_TRUE(panel.chooser.select_name);
    file_chooser_cancel(panel.chooser);
    // Cancelling without a drawn frame leaves chooser_drive set, so it is cleared by hand before
    // the next choice.
    panel.chooser_drive = -1;
    const std::string a = image("a.xdf");
    panel_insert_image(a, 1);
    panel_choose_image(panel, 1);
    // For a full drive the chooser is split into the image's folder and its file name.
    EXPECT_EQ(panel.chooser.name, "a.xdf");
    EXPECT_EQ(panel.chooser.folder, dir.string());
}

// The chooser opens with "Read only" as the drive stands, and OK alone
// keeps the drive as it was: a protection is never lifted unasked.
TEST_F(DiskPanelChoice, TheChooserOpensAsTheDriveStands) {
    const std::string a = image("a.xdf");
    const struct {
        const char* name;
        // Runs after the insert to give the drive the state each case names.
        void (*set_up)(int drive);
        bool ticked;
    } cases[] = {
        {"writable", [](int) {}, false},
        {"marked read-only in the chooser", [](int d) { panel_set_write_protect(d, true); }, true},
        {"put in write-protected", [](int d) { g_fd_media[d].media |= FD_MEDIA_READ_ONLY; }, true},
        {"empty after a protected image",
         [](int d) {
             // Both kinds of protection, then an eject: the empty drive's chooser must open
             // unticked, so nothing carries over from the old image.
             panel_set_write_protect(d, true);
             g_fd_media[d].media |= FD_MEDIA_READ_ONLY;
             panel_eject(d);
         },
         false},
    };
    // One panel serves all cases, so a state left by one case would show in the next.
    DiskPanel panel;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int drive = 3;
        ASSERT_EQ(panel_insert_image(a, drive), "");
        c.set_up(drive);
        // Whether either protection stood before the chooser opened; after OK the write-protect
        // flag must equal it, so a read-only medium turns into the flag and a writable drive stays
        // writable.
        const bool refused_before =
            (g_fd_media[drive].flags & FD_FLAG_WRITE_PROTECT) || (g_fd_media[drive].media & FD_MEDIA_READ_ONLY);
        panel_choose_image(panel, drive);
        EXPECT_EQ(panel.chooser.read_only, c.ticked);
        // An empty drive has nothing to accept, so its chooser is cancelled instead.
        if (g_fd_media[drive].state != FD_STATE_EMPTY) {
            ASSERT_TRUE(file_chooser_accept(panel.chooser));
            ASSERT_EQ(panel.chooser.path, a);
            panel_apply_choice(panel, panel.chooser.path, panel.chooser.read_only);
            EXPECT_EQ(bool(g_fd_media[drive].flags & FD_FLAG_WRITE_PROTECT), refused_before) << "OK alone";
        } else {
            file_chooser_cancel(panel.chooser);
            panel.chooser_drive = -1;
        }
        panel_eject(drive);
    }
}

// A ".DIM" chosen in a folder that takes no new file goes in
// write-protected, and the box after the chooser says so. Run as an
// ordinary user, whom the folder's permission bits stop.
TEST_F(DiskPanelChoice, ADiskPutInWriteProtectedIsTold) {
    // shut holds the image and will deny new files; tmp is where converted images go through
    // TMPDIR.
    const std::filesystem::path shut = dir / "shut", tmp = dir / "tmp";
    std::filesystem::create_directories(shut);
    std::filesystem::create_directories(tmp);
    const std::string dim = (shut / "d.dim").string();
    std::ofstream(dim, std::ios::binary) << std::string(256, '\0');  // type 0, a blank disk
    // Ownership goes to the ordinary user so that user can read the image and write in tmp.
    for (const std::filesystem::path& p : {shut, tmp, std::filesystem::path(dim)}) give_to_ordinary_user(p);
    ::chmod(shut.c_str(), 0555);
    // Runs as the ordinary user, for whom mode 0555 on shut forbids creating a file there.
    const auto choose = [&] {
        ::setenv("TMPDIR", tmp.c_str(), 1);
        g_message_box_backend = record_box;
        g_boxes.clear();
        DiskPanel panel;
        panel.chooser_drive = 2;
        // The image still goes in, read-only, and the reason is held for panel_tell_refusal.
        panel_apply_choice(panel, dim, false);
        EXPECT_EQ(g_fd_media[2].name, dim);
        EXPECT_TRUE(g_fd_media[2].media & FD_MEDIA_READ_ONLY);
        panel_tell_refusal(panel);
        EXPECT_EQ(g_boxes, std::vector<std::string>{"FD2: " + dim +
                                                    ": put in drive 2 write-protected: it cannot be written back (its "
                                                    "folder takes no new file in its place: Permission denied)"});
        host_message_box_flush();
        panel_eject(2);
    };
    EXPECT_TRUE(as_ordinary_user(choose));
    ::chmod(shut.c_str(), 0755);
}

// A ".DIM" a disk call wrote, chosen again in the chooser by any spelling
// of its name, "Read only" unticked: the write goes back before the disk
// is read again, and stays.
TEST_F(DiskPanelChoice, AWrittenDimChosenAgainByAnyNameKeepsTheWrite) {
    namespace fs = std::filesystem;
    // Converted images are made in tmp inside the test folder, through TMPDIR.
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    fs::create_directories(dir / "sub");
    // The TMPDIR in force before the test, put back or unset at its end.
    const char* had = std::getenv("TMPDIR");
    const std::string old_tmpdir = had ? had : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const std::string dim = (dir / "w.dim").string();
    fs::create_symlink(dim, dir / "link.dim");
    // Four spellings of one file: plain, through sub/.., through a symlink and through "./"; each
    // must be taken as the image already in drive 0.
    const std::string spellings[] = {dim, (dir / "sub" / ".." / "w.dim").string(), (dir / "link.dim").string(),
                                     (dir / "." / "w.dim").string()};
    // Raised by one each pass, so each pass writes a byte that differs from the earlier passes and
    // from the zero header.
    char mark = 0x40;
    for (const std::string& name : spellings) {
        SCOPED_TRACE(name);
        // The ".DIM" is rewritten blank each pass, so only this pass's write can show in it.
        std::ofstream(dim, std::ios::binary) << std::string(256, '\0');  // type 0, a blank disk
        ASSERT_EQ(panel_insert_image(dim, 0), "");
        {  // a disk call's write to track 0
            // Writes the mark at offset 0 of the converted image, track 0, as a disk call would.
            std::fstream io(g_fd_media[0].path, std::ios::binary | std::ios::in | std::ios::out);
            io.put(++mark);
        }
        // Marks the image as written with track 0 dirty, as the disk code records a write.
        g_fd_media[0].media |= FD_MEDIA_WRITTEN;
        g_fd_media[0].written.set(0);
        DiskPanel panel;
        panel_choose_image(panel, 0);
        // Choosing the same file by another spelling must write the change back before the ".DIM"
        // is read again.
        panel_apply_choice(panel, name, false);
        EXPECT_EQ(panel.refusal, "");
        std::ifstream temp(g_fd_media[0].path, std::ios::binary);
        EXPECT_EQ(temp.get(), mark) << "the disk read again lost the write";
        // Closing writes back once more; the mark must then sit at offset 256, right after the
        // header.
        panel_close_media();
        std::ifstream back(dim, std::ios::binary);
        back.seekg(256);
        EXPECT_EQ(back.get(), mark);
    }
    if (had) ::setenv("TMPDIR", old_tmpdir.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

// A document chosen by a slip goes in write-protected, said once: one
// line on stderr and one box after the chooser.
TEST_F(DiskPanelChoice, AFileThatMayBeNoDiskIsToldOnce) {
    // A text file the chooser may be given by mistake.
    const std::string notes = (dir / "notes.txt").string();
    std::ofstream(notes) << "seventeen bytes.\n";
    g_message_box_backend = record_box;
    g_boxes.clear();
    DiskPanel panel;
    panel.chooser_drive = 1;
    // Stderr is captured so the number of lines said can be counted.
    testing::internal::CaptureStderr();
    panel_apply_choice(panel, notes, false);
    const std::string said = testing::internal::GetCapturedStderr();
    panel_tell_refusal(panel);
    host_message_box_flush();
    EXPECT_TRUE(g_fd_media[1].media & FD_MEDIA_READ_ONLY);
    const std::string text = notes + ": put in drive 1 write-protected: it may be no disk image";
    EXPECT_TRUE(said.starts_with(text)) << said;
    // One newline means the warning was said once, not again when the box was told.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_TRUE(g_boxes[0].starts_with("FD1: " + text)) << g_boxes[0];
    panel_eject(1);
}

// Drives a disk call wrote to: the machine's memory map for the calls.
class DiskPanelGuestWrites : public SlotFolder {
protected:
    // Powers on before the slot folder is made, then installs the memory map the disk calls use,
    // then records boxes.
    void SetUp() override {
        power_on_with_defaults();
        SlotFolder::SetUp();
        ASSERT_TRUE(machine_map_install());
        g_message_box_backend = record_box;
        g_boxes.clear();
    }
    // Closes the media before the backend is restored, so boxes raised by closing are recorded and
    // flushed here.
    void TearDown() override {
        panel_close_media();
        host_message_box_flush();
        g_message_box_backend = backend_;
        SlotFolder::TearDown();
    }
    // Taken when the fixture is built, before SetUp replaces the backend.
    const MessageBoxBackend backend_ = g_message_box_backend;
    // A raw image of one track, its time in the past so that a write shows in it.
    std::string raw_image(const std::string& name, char fill) {
        const std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << std::string(TRACK_BYTES, fill);
        const struct timespec long_ago[2] = {{LONG_AGO, 0}, {LONG_AGO, 0}};
        // Access and change times set far back, so a write made now moves the file's time visibly.
        EXPECT_EQ(::utimensat(AT_FDCWD, p.c_str(), long_ago, 0), 0);
        return p;
    }
    // The guest reads sector 2 of drive 0, or writes it with fill; the call's status.
    static uint32_t guest_call(uint32_t (*worker)()) {
        // Sets the registers the disk call reads: drive, sector, byte count and the buffer address
        // in main RAM; the tests expect status 0 on success.
        cpu_d(1) = DRIVE_0;
        cpu_d(2) = SECTOR_2;
        cpu_d(3) = SECTOR_BYTES;
        cpu_a(1) = BUFFER;
        return worker();
    }
    static uint32_t guest_read() { return guest_call(disk_iocs_b_read); }
    static uint32_t guest_write(uint8_t fill) {
        // Fills the guest buffer first, so a write puts fill into the sector.
        std::fill_n(g_machine.main_ram + BUFFER, SECTOR_BYTES, fill);
        return guest_call(disk_iocs_b_write);
    }
    // Waits, a second at most, until the coarse clock has passed the file's
    // times: a write within the tick a file is looked at in counts as a
    // change, as another program's could hide there.
    static void let_the_tick_pass(const std::string& p) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        const auto after = [](const timespec& a, const timespec& b) {
            return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
        };
        // At most TICK_WAITS × TICK_WAIT_US = 200 × 5 ms, one second.
        for (int i = 0; i < TICK_WAITS; i++) {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
            // Both the modification and the status change time must be strictly behind the coarse
            // clock.
            if (after(now, st.st_mtim) && after(now, st.st_ctim)) return;
            ::usleep(TICK_WAIT_US);
        }
        FAIL() << "the clock did not pass the file's times";
    }
    static char sector_2_byte(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        // Offset 1024 is the first byte of sector 2 when sectors are 1024 bytes and counted from
        // 1.
        in.seekg(SECTOR_BYTES);
        return char(in.get());
    }
    static constexpr uint32_t DRIVE_0 = 0x9000, SECTOR_2 = 0x03000002, SECTOR_BYTES = 1024, BUFFER = 0x10000;
    static constexpr size_t TRACK_BYTES = 8192;
    static constexpr time_t LONG_AGO = 1000000000;
    static constexpr int TICK_WAITS = 200, TICK_WAIT_US = 5000;
};

// After the guest wrote the image, "Read only" ticked and then unticked on
// the file as the drive left it: the same disk, no disk change for the
// guest, and writable again.
TEST_F(DiskPanelGuestWrites, ReadOnlyTickedAndUntickedOnTheUnchangedFileIsNoDiskChange) {
    // A one-track image filled with 0x11.
    const std::string a = raw_image("a.xdf", '\x11');
    ASSERT_EQ(panel_insert_image(a, 0), "");
    panel_take_media_changed(0);
    // The insertion count, which must not change through either choice.
    const uint32_t insertions = g_fd_media[0].insertions;
    ASSERT_EQ(guest_write(0x5A), 0u);
    // Waits so the drive's own write falls in an earlier tick than the choices below.
    let_the_tick_pass(a);
    DiskPanel panel;
    // Ticked first, then unticked, on the same unchanged file.
    for (const bool read_only : {true, false}) {
        SCOPED_TRACE(read_only ? "ticked" : "unticked");
        panel_choose_image(panel, 0);
        panel_apply_choice(panel, a, read_only);
        EXPECT_EQ(panel.refusal, "");
        EXPECT_EQ(panel_take_media_changed(0), 0) << "a disk change";
        EXPECT_EQ(g_fd_media[0].insertions, insertions) << "put in again";
        EXPECT_EQ(bool(g_fd_media[0].flags & FD_FLAG_WRITE_PROTECT), read_only);
    }
    // Unticking must leave the drive writable: a later guest write succeeds and reaches the file.
    EXPECT_EQ(guest_write(0x5B), 0u) << "not writable again";
    EXPECT_EQ(sector_2_byte(a), '\x5B');
}

// The drive's image replaced by another file at its name, whether a disk
// call found it or none came yet: its chooser opens with "Read only"
// ticked, and OK alone writes nothing into the file now at the name.
TEST_F(DiskPanelGuestWrites, ADriveWhoseImageWasReplacedOpensItsChooserReadOnly) {
    const struct {
        const char* what;
        uint32_t (*found_by)();
    } cases[] = {{"found by a read", guest_read},
                 {"found by a write", [] { return guest_write(0x5C); }},
                 {"not found before", [] { return 0u; }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass builds a.xdf again and writes it through the guest.
        const std::string a = raw_image("a.xdf", '\x11');
        ASSERT_EQ(panel_insert_image(a, 0), "");
        ASSERT_EQ(guest_write(0x5A), 0u);
        // Another file, filled with 0x22 and dated long ago, now stands at the image's name.
        std::filesystem::rename(raw_image("b.xdf", '\x22'), a);
        c.found_by();
        DiskPanel panel;
        panel_choose_image(panel, 0);
        // The chooser opens ticked because the file at the name is not the drive's image.
        EXPECT_TRUE(panel.chooser.read_only);
        ASSERT_TRUE(file_chooser_accept(panel.chooser));
        panel_apply_choice(panel, panel.chooser.path, panel.chooser.read_only);
        // OK alone leaves the drive refusing writes, so the guest write returns a nonzero status.
        EXPECT_NE(guest_write(0x5B), 0u) << "written";
        // The file now at the name keeps its own 0x22.
        EXPECT_EQ(sector_2_byte(a), '\x22');
        panel_eject(0);
        host_message_box_flush();
        // One box, after the eject and the flush, says the drive took no more writes.
        EXPECT_EQ(g_boxes,
                  std::vector<std::string>{"FD0: " + a + ": drive 0 takes no more writes: " + IMAGE_NAME_MOVED});
        g_boxes.clear();
    }
}

}  // namespace
