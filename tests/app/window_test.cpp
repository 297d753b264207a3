// The program in its window under a virtual X server (xvfb-run), driven by
// xdotool: the debugger opened at start reads "exit", "reset" starts the
// demo ROM, the disk panel shows the statistics, "power" switches it off
// and the program ends with status 0, the configuration written and the
// window's picture area the picture the machine made.
#include <gtest/gtest.h>

#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/script_runs.h"
#include "support/test_folder.h"
#include "support/wav_header.h"
#include "support/xvfb_run.h"

namespace fs = std::filesystem;

namespace {

const fs::path SESSION_SCRIPT = fs::path(__FILE__).parent_path() / "window_session.sh";
const fs::path PANEL_SCRIPT = fs::path(__FILE__).parent_path() / "window_panel.sh";
const fs::path SIDE_SCRIPT = fs::path(__FILE__).parent_path() / "window_side.sh";
const fs::path HOVER_SCRIPT = fs::path(__FILE__).parent_path() / "window_hover.sh";
const fs::path PROMPT_SCRIPT = fs::path(__FILE__).parent_path() / "window_prompt.sh";
const fs::path FRAMES_SCRIPT = fs::path(__FILE__).parent_path() / "window_frames.sh";

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(uint32_t x, uint32_t y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

bool read_png(const fs::path& path, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    out.width = image.width;
    out.height = image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

// A binary PPM ("P6", 255 the largest value), as window_side.sh writes it.
bool read_ppm(const fs::path& path, Picture& out) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    if (!(in >> magic >> out.width >> out.height >> max) || magic != "P6" || max != 255) return false;
    in.get();
    out.rgb.resize(size_t(out.width) * out.height * 3);
    return bool(in.read(reinterpret_cast<char*>(out.rgb.data()), std::streamsize(out.rgb.size())));
}

// The settings file as the end wrote it. The session (window_panel.sh, or
// window_session.sh with ZOLM_SETTING=1; FRAME=1 given) turned "55f/s" off
// after the debugger's "exit" had saved the file: only the save at the end
// holds FRAME:0.
void expect_saved_at_the_end(const fs::path& cfg) {
    const std::string text = file_text(cfg);
    EXPECT_TRUE(text.starts_with("ZOLM option setting.\n")) << text;
    EXPECT_NE(text.find("\nFRAME:0\n"), std::string::npos) << "the change made after the debugger's exit:\n" << text;
    EXPECT_TRUE(text.ends_with("\nEND:\n")) << text;
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_program("xvfb-run") || !have_program("xdotool"))
            GTEST_SKIP() << "xvfb-run and xdotool are needed (scripts/deps.sh installs them)";
        ASSERT_FALSE(root_.empty()) << "no folder of its own";
    }
    // Runs window_session.sh on the demo ROM with the zolm arguments args;
    // env goes before it. The session's exit status.
    int session(const std::string& args, const std::string& env = "", const fs::path& script = SESSION_SCRIPT,
                const std::string& screen = "1280x1024") {
        fs::copy_file(fs::path(ZOLM_TEST_ROM_DIR) / "demo.rom", root_ / "iplrom.dat",
                      fs::copy_options::overwrite_existing);
        std::string cmd = env + " ASAN_OPTIONS=detect_leaks=0 timeout 120 " + xvfb_run(screen) + " '" +
                          script.string() + "' '" + ZOLM_BINARY + "' '" + root_.string() + "' " + args + " 2>'" +
                          (root_ / "session.txt").string() + "'";
        return std::system(cmd.c_str());
    }
    const TestFolder folder_{"zolm-window"};
    const fs::path& root_ = folder_.path();
};

TEST_F(Window, ResetRunsTheDemoAndPowerEndsTheProgram) {
    int rc = session("--set FRAME=1 --window-shot window.png --screenshot picture.png", "ZOLM_SETTING=1");
    const std::string err = file_text(root_ / "err.txt");
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << err;
    EXPECT_EQ(file_text(root_ / "status.txt"), "0\n") << err;


    const std::string out = file_text(root_ / "out.txt");
    EXPECT_TRUE(out.starts_with("-- ZOLM DEBUGGER -- \n")) << out;
    EXPECT_NE(out.find("MHz\n"), std::string::npos) << "the run's statistics line: " << out;

    expect_saved_at_the_end(root_ / "X68.CFG");

    // The window shows the picture scaled to its client area, nearest dot.
    Picture window, picture;
    ASSERT_TRUE(read_png(root_ / "window.png", window));
    ASSERT_TRUE(read_png(root_ / "picture.png", picture));
    ASSERT_GT(picture.width, 0u);
    ASSERT_GT(window.width, 0u);
    uint32_t wrong = 0;
    for (uint32_t y = 0; y < window.height; y++)
        for (uint32_t x = 0; x < window.width; x++) {
            const uint8_t* w = window.at(x, y);
            const uint8_t* p = picture.at(x * picture.width / window.width, y * picture.height / window.height);
            if (w[0] != p[0] || w[1] != p[1] || w[2] != p[2]) wrong++;
        }
    EXPECT_EQ(wrong, 0u) << window.width << "x" << window.height << " against " << picture.width << "x"
                         << picture.height;
}

TEST_F(Window, SigtermIsTheAcPlug) {
    int rc = session("--set FRAME=1", "ZOLM_SESSION=sigterm ZOLM_SETTING=1");
    const std::string err = file_text(root_ / "err.txt");
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << err;
    EXPECT_EQ(file_text(root_ / "status.txt"), "0\n") << err;
    expect_saved_at_the_end(root_ / "X68.CFG");
}

// The default flow: the debugger's "g" runs the machine to the frame
// limit, "exit" ends the session, then AC plug ends the program. Every
// output asked for holds that run: main RAM with the demo's frame count,
// its 256 x 256 picture of 16 bars in both shots, and the frames' sound.
TEST_F(Window, OutputsOfADebuggerSessionHoldTheRun) {
    int rc = session("-n --frames 60 --window-shot ws.png --screenshot ss.png --dump-ram ram.bin --wav w.wav",
                     "ZOLM_SESSION=sigterm ZOLM_INPUT='g\\nexit\\n' ZOLM_AFTER=access.dat");
    const std::string err = file_text(root_ / "err.txt");
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << err;
    EXPECT_EQ(file_text(root_ / "status.txt"), "0\n") << err;

    const std::string ram = file_text(root_ / "ram.bin");
    ASSERT_EQ(ram.size(), 0x400000u) << err;
    EXPECT_EQ(ram.substr(0x1000, 4), "ZOLM") << "the demo ran";
    uint32_t frames = 0;
    for (size_t i = 0x1004; i < 0x1008; i++) frames = frames << 8 | uint8_t(ram[i]);
    EXPECT_GT(frames, 30u) << "the guest's frame count";
    EXPECT_LE(frames, 60u) << "the run stopped at the frame limit";

    Picture shot, window;
    ASSERT_TRUE(read_png(root_ / "ss.png", shot));
    ASSERT_TRUE(read_png(root_ / "ws.png", window));
    EXPECT_EQ(shot.width, 256u);
    EXPECT_EQ(shot.height, 256u);
    EXPECT_TRUE(window.width == shot.width && window.height == shot.height && window.rgb == shot.rgb)
        << "the window shows the picture dot for dot";
    std::set<uint32_t> bar_colours;
    for (uint32_t x = 0; x < shot.width && shot.height > 100; x++) {
        const uint8_t* p = shot.at(x, 100);
        bar_colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
    EXPECT_EQ(bar_colours.size(), 16u) << "the colour bars";

    // The sound of 60 frames of about 18 ms.
    const std::string wav_text = file_text(root_ / "w.wav");
    const std::vector<uint8_t> wav(wav_text.begin(), wav_text.end());
    expect_mixer_wav_header(wav);
    const double seconds = double(wav.size() - 44) / 4 / 44100;
    EXPECT_GT(seconds, 0.8);
    EXPECT_LT(seconds, 1.5);
}

// SIGTERM while the disk panel's file chooser is open over a run from
// "reset": the run stops and the program ends, the chooser left open.
TEST_F(Window, SigtermEndsTheProgramWhileTheChooserIsOpen) {
    int rc = session("--set FRAME=1", "ZOLM_SESSION=chooser ZOLM_SETTING=1");
    const std::string err = file_text(root_ / "err.txt");
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << err;
    EXPECT_EQ(file_text(root_ / "status.txt"), "0\n") << err;
    expect_saved_at_the_end(root_ / "X68.CFG");
}

TEST_F(Window, WithPerformThePanelCaptionShowsTheMeasuredTimes) {
    // A stop-watch text that is not "0.0mS": the caption of a started counter.
    int rc = session("--set PERFORM=1", "ZOLM_CAPTION='^X68000 \\(.*[^0-9]([1-9][0-9]*\\.[0-9]|0\\.[1-9])mS'");
    const std::string err = file_text(root_ / "err.txt");
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << err;
    EXPECT_EQ(file_text(root_ / "status.txt"), "0\n") << err;
}

// "全画面拡大" asks for a window larger than most of the screen: it is
// placed so that all of it lies on the 1280 x 1024 screen.
TEST_F(Window, AFullScreenSizedPictureStaysOnTheScreen) {
    int rc = session("--set CRT=3 --window-shot window.png");
    const std::string err = file_text(root_ / "err.txt");
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << err;
    const std::string geometry = file_text(root_ / "geometry.txt");
    int x = -1, y = -1, w = 0, h = 0;
    const size_t at = geometry.find("Position: "), size = geometry.find("Geometry: ");
    ASSERT_NE(at, std::string::npos) << geometry;
    ASSERT_NE(size, std::string::npos) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Position: %d,%d", &x, &y), 2) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + size, "Geometry: %dx%d", &w, &h), 2) << geometry;
    EXPECT_GT(w, 1024) << geometry;  // the picture's size asked for
    EXPECT_GE(x, 0) << geometry;
    EXPECT_GE(y, 0) << geometry;
    EXPECT_LE(x + w, 1280) << geometry;
    EXPECT_LE(y + h, 1024) << geometry;
}

TEST_F(Window, AClickIntoThePanelLeavesTheKeysWithTheMachineAndItsCloseBoxIsAcPlug) {
    int rc = session("--set FRAME=1", "", PANEL_SCRIPT);
    const std::string err = file_text(root_ / "err.txt");
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << err;
    EXPECT_EQ(file_text(root_ / "focus.txt"), "main\n") << "the keyboard went back to the main window";
    EXPECT_EQ(file_text(root_ / "status.txt"), "0\n") << err;
    expect_saved_at_the_end(root_ / "X68.CFG");
}

// The places window_side.sh wrote to a file: each window on the 1280 x
// 1024 screen, none covering another. The main window's place.
SDL_Rect expect_apart_on_the_screen(const std::string& text) {
    std::istringstream places(text);
    std::vector<std::pair<std::string, SDL_Rect>> windows;
    std::string name;
    SDL_Rect r{};
    while (places >> name >> r.x >> r.y >> r.w >> r.h) windows.push_back({name, r});
    EXPECT_EQ(windows.size(), 3u) << text;
    if (windows.size() != 3u) return {};
    for (size_t i = 0; i < windows.size(); ++i) {
        const SDL_Rect& a = windows[i].second;
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= 1280 && a.y + a.h <= 1024) << windows[i].first;
        for (size_t j = i + 1; j < windows.size(); ++j) {
            const SDL_Rect& b = windows[j].second;
            const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << windows[i].first << " and " << windows[j].first << ":\n" << text;
        }
    }
    return windows[0].second;
}

// The main window opens at the size its menu bar and picture take: the X
// server never gives it another on the way (rows it grows by show the
// window manager's background until drawn). The disk panel and the debug
// information stand beside it, on the screen, none covering another.
TEST_F(Window, TheMainWindowOpensAtItsSizeAndTheSideWindowsStandBesideIt) {
    int rc = session("", "", SIDE_SCRIPT);
    const std::string err = file_text(root_ / "err.txt");
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << err;
    expect_apart_on_the_screen(file_text(root_ / "places.txt"));
    const std::string main = file_text(root_ / "main_id.txt");
    std::istringstream sizes(file_text(root_ / "sizes.txt"));
    std::string line;
    std::set<std::string> seen;
    while (std::getline(sizes, line))
        if (line.starts_with(main.substr(0, main.find('\n')) + " ")) seen.insert(line);
    EXPECT_EQ(seen.size(), 1u) << "the main window's sizes:\n" << sizes.str();
}

// A new picture size gives the main window another size: the side windows
// move to stand beside it again, wherever they were.
TEST_F(Window, TheSideWindowsMoveBesideTheMainWindowWhenItsSizeChanges) {
    int rc = session("", "ZOLM_SESSION=resize", SIDE_SCRIPT);
    const std::string err = file_text(root_ / "err.txt");
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << err;
    const SDL_Rect before = expect_apart_on_the_screen(file_text(root_ / "places.txt"));
    const SDL_Rect after = expect_apart_on_the_screen(file_text(root_ / "places_resized.txt"));
    EXPECT_TRUE(before.w != after.w || before.h != after.h) << "the demo's picture has another size";
}

// A chosen image refused: while its box waits, the panel behind it is drawn
// whole, as it was before its chooser opened, not left with pieces of the
// chooser.
TEST_F(Window, ThePanelIsDrawnWholeBehindARefusalBox) {
    std::ofstream(root_ / "bad.DIM") << "short";
    int rc = session("", "ZOLM_SESSION=refusal", SIDE_SCRIPT);
    const std::string err = file_text(root_ / "err.txt");
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << err;
    Picture before;
    ASSERT_TRUE(read_ppm(root_ / "panel.ppm", before));
    // Behind the box, and after the box was moved over it and away.
    for (const char* name : {"panel_box.ppm", "panel_uncovered.ppm"}) {
        SCOPED_TRACE(name);
        Picture behind;
        ASSERT_TRUE(read_ppm(root_ / name, behind));
        ASSERT_EQ(behind.width, before.width);
        ASSERT_EQ(behind.height, before.height);
        uint32_t differ = 0;
        for (uint32_t y = 0; y < before.height; y++)
            for (uint32_t x = 0; x < before.width; x++)
                if (std::memcmp(before.at(x, y), behind.at(x, y), 3) != 0) differ++;
        // The keyboard's mark on a button may differ; a chooser's piece covers more.
        EXPECT_LT(differ, before.width * before.height / 20) << differ << " of " << before.width * before.height;
    }
}

// The frames window_frames.sh wrote: main, panel and debug, by name.
std::vector<std::pair<std::string, SDL_Rect>> frames_of(const std::string& text) {
    std::istringstream lines(text);
    std::vector<std::pair<std::string, SDL_Rect>> frames;
    std::string name;
    SDL_Rect r{};
    int title = 0;
    while (lines >> name >> r.x >> r.y >> r.w >> r.h >> title) frames.push_back({name, r});
    return frames;
}

bool whole_on(const SDL_Rect& a, int screen_w, int screen_h) {
    return a.x >= 0 && a.y >= 0 && a.x + a.w <= screen_w && a.y + a.h <= screen_h;
}

// The frames window_frames.sh wrote: each whole on the 1280 x 1024 screen,
// none covering another.
void expect_frames_apart_on_the_screen(const std::string& text) {
    const std::vector<std::pair<std::string, SDL_Rect>> frames = frames_of(text);
    ASSERT_EQ(frames.size(), 3u) << text;
    for (size_t i = 0; i < frames.size(); ++i) {
        const SDL_Rect& a = frames[i].second;
        EXPECT_TRUE(whole_on(a, 1280, 1024)) << frames[i].first << " whole on the screen:\n" << text;
        for (size_t j = i + 1; j < frames.size(); ++j)
            EXPECT_FALSE(SDL_HasIntersection(&a, &frames[j].second))
                << frames[i].first << " and " << frames[j].first << ":\n"
                << text;
    }
}

bool have_window_manager() { return have_program("openbox") && have_program("xprop"); }

// Under a window manager the windows' frames stand apart on the screen: at
// the start beside a running machine's window, and with the panel's
// chooser open in a window of its own.
TEST_F(Window, TheFramesStandApartOnTheScreen) {
    if (!have_window_manager()) GTEST_SKIP() << "openbox and xprop are needed (scripts/deps.sh installs them)";
    int rc = session("--set CRT=0", "ZOLM_SESSION=chooser", FRAMES_SCRIPT);
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << file_text(root_ / "err.txt");
    for (const char* file : {"frames_start.txt", "frames.txt"}) {
        SCOPED_TRACE(file);
        expect_frames_apart_on_the_screen(file_text(root_ / file));
    }
}

// DirectDraw's exclusive full screen (the demo's 640 x 512 picture in the
// middle): the side windows stand above the main window, whole on the
// screen, apart, off the menu bar, and clear of the picture where the
// margins have room for them; once it is off again, beside it, frames
// apart (on 1280 x 1024).
TEST_F(Window, TheSideWindowsStandAboveAFullScreenInItsMarginsAndApartAfterIt) {
    if (!have_window_manager()) GTEST_SKIP() << "openbox and xprop are needed (scripts/deps.sh installs them)";
    struct Screen {
        int w, h;
        bool panel_clear, debug_clear;  // of the picture
    } screens[] = {
        {1280, 1024, false, true},  // margins of 246 rows and 320 columns: room for the debug window only
        {1920, 1080, true, true},   // 640 columns: both right of the picture
    };
    for (const Screen& s : screens) {
        const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
        SCOPED_TRACE(size);
        for (const char* file : {"stacking.txt", "picture.txt", "frames_full.txt", "frames.txt"})
            fs::remove(root_ / file);
        int rc = session("--set CRT=1 --set DDRAW=1", "ZOLM_SESSION=ddraw", FRAMES_SCRIPT, size);
        ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << file_text(root_ / "err.txt");
        const std::string stacking = file_text(root_ / "stacking.txt");
        const size_t main = stacking.find("main"), panel = stacking.find("panel"), debug = stacking.find("debug");
        ASSERT_NE(main, std::string::npos) << stacking;
        EXPECT_TRUE(panel != std::string::npos && panel > main) << "bottom to top:\n" << stacking;
        EXPECT_TRUE(debug != std::string::npos && debug > main) << "bottom to top:\n" << stacking;
        SDL_Rect picture{};
        int menu = 0;
        std::istringstream(file_text(root_ / "picture.txt")) >> picture.x >> picture.y >> picture.w >> picture.h >>
            menu;
        ASSERT_GT(menu, 0) << "the menu bar's rows: " << file_text(root_ / "picture.txt");
        const std::string full = file_text(root_ / "frames_full.txt");
        const std::vector<std::pair<std::string, SDL_Rect>> frames = frames_of(full);
        ASSERT_EQ(frames.size(), 3u) << full;
        const SDL_Rect bar{0, 0, s.w, menu};
        for (size_t i = 1; i < frames.size(); ++i) {
            const SDL_Rect& f = frames[i].second;
            EXPECT_TRUE(whole_on(f, s.w, s.h)) << frames[i].first << " whole on the screen:\n" << full;
            EXPECT_FALSE(SDL_HasIntersection(&f, &bar)) << frames[i].first << " over the menu bar:\n" << full;
            if (i == 1 ? s.panel_clear : s.debug_clear) {
                EXPECT_FALSE(SDL_HasIntersection(&f, &picture)) << frames[i].first << " over the picture:\n" << full;
            }
        }
        EXPECT_FALSE(SDL_HasIntersection(&frames[1].second, &frames[2].second)) << full;
        if (s.w == 1280) expect_frames_apart_on_the_screen(file_text(root_ / "frames.txt"));
    }
}

// Whether a picture's rows top..bottom hold more than one colour.
bool rows_drawn(const Picture& p, uint32_t top, uint32_t bottom) {
    for (uint32_t y = top; y < bottom && y < p.height; y++)
        for (uint32_t x = 0; x < p.width; x++)
            if (std::memcmp(p.at(x, y), p.at(0, top), 3) != 0) return true;
    return false;
}

// The first start without a ROM: while its box waits, the windows stand in
// their places, drawn: the main window's menu bar, the panel's drives.
TEST_F(Window, WithoutARomTheWindowsStandDrawnBehindTheBox) {
    if (!have_window_manager()) GTEST_SKIP() << "openbox and xprop are needed (scripts/deps.sh installs them)";
    int rc = session("", "ZOLM_SESSION=norom", FRAMES_SCRIPT);
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << file_text(root_ / "err.txt");
    expect_frames_apart_on_the_screen(file_text(root_ / "frames.txt"));
    Picture main, panel;
    ASSERT_TRUE(read_ppm(root_ / "main.ppm", main));
    ASSERT_TRUE(read_ppm(root_ / "panel.ppm", panel));
    constexpr uint32_t MENU_ROWS = 16;
    EXPECT_TRUE(rows_drawn(main, 0, MENU_ROWS)) << "the menu bar";
    EXPECT_TRUE(rows_drawn(panel, 0, panel.height)) << "the drives";
}

TEST_F(Window, TheMenuTitleUnderThePointerLightsWithoutAClickAndNotAfterItLeft) {
    int rc = session("", "", HOVER_SCRIPT);
    const std::string err = file_text(root_ / "err.txt");
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << err;
    EXPECT_EQ(file_text(root_ / "hover.txt"), "lit\ncleared\n");
    EXPECT_EQ(file_text(root_ / "status.txt"), "0\n") << err;
}

// While the debugger waits at its prompt the menu answers at once: "----"
// writes "register.log", "reset" resets, the close box does nothing; and
// after "exit" no click made at the prompt acts again.
TEST_F(Window, TheMenuAnswersAtTheDebuggersPromptAndNothingActsAfterExit) {
    int rc = session("", "", PROMPT_SCRIPT);
    const std::string err = file_text(root_ / "err.txt");
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << err;
    EXPECT_EQ(file_text(root_ / "prompt.txt"), "menu\nregister.log\nreset\nno late click\n")
        << file_text(root_ / "out.txt");
    EXPECT_EQ(file_text(root_ / "status.txt"), "0\n") << err;
}

}  // namespace
