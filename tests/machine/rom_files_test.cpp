/*
 * Tests how the IPL and CG ROM images are filled: which files are found and in which folder order,
 * what a short, empty or missing file does, the rendered CG ROM substitute and its cgrom.tmp
 * cache, the font file setting, and where rendered glyphs land in the CG ROM. The fixture points
 * the start and program folders at fresh temporary folders and makes the start folder current. It
 * swaps the message box, the notice and the renderer factory for the recorders below, and TearDown
 * puts every swapped global back. Message boxes are recorded rather than shown, so a test checks
 * the exact sequence of captions and texts.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/font_renderer.h"
#include "host/paths.h"
#include "machine/log_lines.h"
#include "machine/memory_map.h"
#include "machine/rom_files.h"
#include "machine/settings.h"

namespace fs = std::filesystem;

namespace {

// Filled by record_box and compared as whole sequences, so each box shown adds exactly one entry;
// SetUp clears these.
std::vector<std::string> g_boxes;  // captions of the message boxes shown
std::vector<std::string> g_texts;  // and their texts
int g_notices;                     // times the rendering notice was shown

// Stands in for the loader's message box: records caption and text, then answers OK so the loader
// carries on as if the box were dismissed.
MessageBoxAnswer record_box(const char* text, const char* caption, MessageBoxKind) {
    g_boxes.emplace_back(caption);
    g_texts.emplace_back(text);
    return MB_ANSWER_OK;
}
// Adds one only when shown is true; a call with false leaves the count alone.
void count_notice(bool shown) { g_notices += shown; }

// A factory that yields no renderer but fills the reason when one is asked for, so a missing CG
// ROM cannot be rendered.
std::unique_ptr<FontRenderer> no_renderer(const std::string&, std::string* why) {
    if (why) *why = "switched off";
    return nullptr;
}
std::unique_ptr<FontRenderer> synthetic(const std::string&, std::string*) { return font_renderer_synthetic(); }
// Its renderer fails at size 12; CgRomLayout below shows the rendering then stops after two fonts.
std::unique_ptr<FontRenderer> failing_at_12(const std::string&, std::string*) { return font_renderer_synthetic(12); }

std::vector<uint8_t> file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Also true when n is 0, as std::all_of is on an empty range.
bool all_bytes(const uint8_t* p, size_t n, uint8_t v) {
    return std::all_of(p, p + n, [v](uint8_t b) { return b == v; });
}

// A start folder (also the current one) and a program folder under a fresh
// temporary folder; ROM images pre-filled with 0xEE.
class RomFiles : public ::testing::Test {
protected:
    // mkdtemp makes a unique folder, so runs never share files; the current folder becomes start
    // so relative names resolve there.
    void SetUp() override {
        ASSERT_TRUE(mem_alloc_images());
        std::string tmpl = (fs::temp_directory_path() / "zolm-rom-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        start_ = root_ / "start";
        exe_ = root_ / "exe";
        fs::create_directory(start_);
        fs::create_directory(exe_);
        old_cwd_ = fs::current_path();
        fs::current_path(start_);
        // Saved in this order; TearDown restores by the same indexes 0 to 3.
        saved_ = {g_start_dir, g_exe_dir, g_settings.font, g_settings.winfont};
        saved_box_ = g_init_message_box;
        saved_notice_ = g_cgrom_notice;
        saved_factory_ = g_font_renderer_factory;
        g_start_dir = start_.string();
        g_exe_dir = exe_.string();
        g_settings.font.clear();
        g_settings.winfont.clear();
        g_init_message_box = record_box;
        g_cgrom_notice = count_notice;
        g_font_renderer_factory = no_renderer;
        g_boxes.clear();
        g_texts.clear();
        g_notices = 0;
        // A fill the loader never writes, so any byte still 0xEE shows where a load did not reach.
        std::memset(g_iplrom, 0xEE, IPLROM_SIZE);
        std::memset(g_cgrom, 0xEE, CGROM_SIZE);
    }
    // Leaves the temporary tree before removing it, so the process is not left in a deleted
    // folder.
    void TearDown() override {
        fs::current_path(old_cwd_);
        fs::remove_all(root_);
        g_start_dir = saved_[0];
        g_exe_dir = saved_[1];
        g_settings.font = saved_[2];
        g_settings.winfont = saved_[3];
        g_init_message_box = saved_box_;
        g_cgrom_notice = saved_notice_;
        g_font_renderer_factory = saved_factory_;
    }
    // A size of 0 makes an empty file, which some tests need.
    static void put(const fs::path& p, size_t size, uint8_t fill) {
        std::ofstream out(p, std::ios::binary);
        std::vector<char> data(size, static_cast<char>(fill));
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    static bool logged(const std::string& line) {
        return std::find(g_log_lines.begin(), g_log_lines.end(), line) != g_log_lines.end();
    }
    // A substring match, for log lines whose ending the test does not fix.
    static bool logged_containing(const std::string& part) {
        return std::any_of(g_log_lines.begin(), g_log_lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    fs::path root_, start_, exe_, old_cwd_;
    std::vector<std::string> saved_;
    InitMessageBoxFn saved_box_ = nullptr;
    void (*saved_notice_)(bool) = nullptr;
    FontRendererFactory saved_factory_ = nullptr;
};

TEST_F(RomFiles, StartFolderIsSearchedWhollyBeforeTheProgramFolder) {
    // clang-format off
    struct File { bool in_start; const char* name; uint8_t fill; };
    struct Case { std::vector<File> files; uint8_t ipl, cg; const char* ipl_file; };
    const Case cases[] = {
        {{{true, "boot.rom", 0x11}, {false, "iplrom.dat", 0x22}, {false, "cgrom.dat", 0x55}}, 0x11, 0x55, "start/boot.rom"},
        {{{true, "boot.rom", 0x33}, {true, "iplrom30.dat", 0x11}, {true, "iplromxvi.dat", 0x22}, {true, "cg.rom", 0x44},
          {true, "cgrom.dat", 0x55}},
         0x11, 0x55, "start/iplrom30.dat"},
        {{{false, "iplrom.dat", 0x22}, {true, "cg.rom", 0x44}, {false, "cgrom.dat", 0x55}}, 0x22, 0x44, "exe/iplrom.dat"},
        // clang-format on
    };
    for (const Case& c : cases) {
        // Both folders are rebuilt each case so files of an earlier case cannot be found.
        fs::remove_all(start_);
        fs::remove_all(exe_);
        fs::create_directory(start_);
        fs::create_directory(exe_);
        for (const File& f : c.files)
            put((f.in_start ? start_ : exe_) / f.name, f.name[0] == 'c' ? CGROM_SIZE : IPLROM_SIZE, f.fill);
        SCOPED_TRACE(c.ipl_file);
        ASSERT_EQ(init_load_roms(), 0);
        EXPECT_TRUE(all_bytes(g_iplrom, IPLROM_SIZE, c.ipl));
        EXPECT_TRUE(all_bytes(g_cgrom, CGROM_SIZE, c.cg));
        EXPECT_TRUE(logged("loading..:" + (root_ / c.ipl_file).string()));
        EXPECT_TRUE(g_boxes.empty());
    }
}

// A 256-byte IPL file fills only the first 256 bytes, and the rest keeps 0xEE; the CG file one
// byte short fills all but its last byte. Each is told once, in the log and in a box whose text is
// that log line.
TEST_F(RomFiles, ShortRomFileFillsTheStartOfTheImageAndIsTold) {
    put(start_ / "iplrom.dat", 0x100, 0x77);
    put(start_ / "cgrom.dat", CGROM_SIZE - 1, 0x55);
    ASSERT_EQ(init_load_roms(), 0);
    EXPECT_TRUE(all_bytes(g_iplrom, 0x100, 0x77));
    EXPECT_TRUE(all_bytes(g_iplrom + 0x100, IPLROM_SIZE - 0x100, 0xEE));
    EXPECT_TRUE(all_bytes(g_cgrom, CGROM_SIZE - 1, 0x55));
    const std::string ipl = (start_ / "iplrom.dat").string() + ": short file, 256 of 131072 bytes read";
    const std::string cg = (start_ / "cgrom.dat").string() + ": short file, 786431 of 786432 bytes read";
    EXPECT_TRUE(logged(ipl));
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"ZOLM ROM file", "ZOLM ROM file"}));
    EXPECT_EQ(g_texts, (std::vector<std::string>{ipl, cg}));
}

// An empty file is passed over with a box, and the search goes on: here the program folder's full
// iplrom.dat loads.
TEST_F(RomFiles, EmptyRomFileCountsAsNone) {
    const std::string empty = ": empty file, 0 of 131072 bytes read, passed over";
    // Another IPL ROM file serves.
    put(start_ / "iplrom.dat", 0, 0);
    put(exe_ / "iplrom.dat", IPLROM_SIZE, 0x22);
    put(start_ / "cgrom.dat", CGROM_SIZE, 0x55);
    ASSERT_EQ(init_load_roms(), 0);
    EXPECT_TRUE(all_bytes(g_iplrom, IPLROM_SIZE, 0x22));
    EXPECT_EQ(g_texts, std::vector<std::string>{(start_ / "iplrom.dat").string() + empty});

    // None serves: the box of no IPL ROM follows.
    fs::remove(exe_ / "iplrom.dat");
    g_boxes.clear();
    EXPECT_EQ(init_load_roms(), -1);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"ZOLM ROM file", "ZOLM initialize 1"}));

    // An empty CG ROM file leaves the search to the next one.
    put(start_ / "iplrom.dat", IPLROM_SIZE, 0x11);
    put(start_ / "cgrom.dat", 0, 0);
    put(start_ / "cg.rom", CGROM_SIZE, 0x44);
    g_boxes.clear();
    ASSERT_EQ(init_load_roms(), 0);
    EXPECT_TRUE(all_bytes(g_cgrom, CGROM_SIZE, 0x44));
    EXPECT_EQ(g_boxes, std::vector<std::string>{"ZOLM ROM file"});
}

// With no CG ROM the loader tries the renderer from the factory. Only a font file setting, here an
// absolute path outside start, avoids the failure box; it loads with result 0 and fills the image
// with 0x66.
TEST_F(RomFiles, MissingRomsShowTheirBoxAndFail) {
    struct Case {
        const char* what;
        bool ipl;
        FontRendererFactory factory;
        bool font_file;
        int result;
        const char* box;
    };
    const Case cases[] = {
        {"no IPL ROM", false, synthetic, false, -1, "ZOLM initialize 1"},
        {"no CG ROM, no renderer", true, no_renderer, false, -1, "ZOLM initialize 2"},
        {"no CG ROM, no factory", true, nullptr, false, -1, "ZOLM initialize 2"},
        {"no CG ROM, a font size fails", true, failing_at_12, false, -1, "ZOLM initialize 2"},
        {"no CG ROM, a FONT file stands in", true, no_renderer, true, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing start also removes the current folder, so it is made again and entered again
        // before each case.
        fs::remove_all(start_);
        fs::create_directory(start_);
        fs::current_path(start_);
        if (c.ipl) put(start_ / "iplrom.dat", IPLROM_SIZE, 0x11);
        if (c.font_file) put(root_ / "font.dat", CGROM_SIZE, 0x66);
        g_settings.font = c.font_file ? (root_ / "font.dat").string() : "";
        g_font_renderer_factory = c.factory;
        g_boxes.clear();
        EXPECT_EQ(init_load_roms(), c.result);
        if (c.box) {
            EXPECT_EQ(g_boxes, std::vector<std::string>{c.box});
        } else {
            EXPECT_TRUE(g_boxes.empty());
            EXPECT_TRUE(all_bytes(g_cgrom, CGROM_SIZE, 0x66));
        }
        // No case, failing or served by the font file, leaves a cache file behind.
        EXPECT_FALSE(fs::exists(start_ / "cgrom.tmp"));
    }
}

// The first load renders the CG ROM, shows the notice once and saves the image as cgrom.tmp in the
// current folder; the second load takes that file, needing no renderer and showing no further
// notice.
TEST_F(RomFiles, RenderedSubstituteIsCachedAndLoadedOnTheNextStart) {
    put(start_ / "iplrom.dat", IPLROM_SIZE, 0x11);
    g_font_renderer_factory = synthetic;
    ASSERT_EQ(init_load_roms(), 0);
    EXPECT_EQ(g_notices, 1);
    ASSERT_EQ(fs::file_size(start_ / "cgrom.tmp"), CGROM_SIZE);
    std::vector<uint8_t> rendered(g_cgrom, g_cgrom + CGROM_SIZE);
    EXPECT_EQ(file_bytes(start_ / "cgrom.tmp"), rendered);
    EXPECT_TRUE(logged("saving..:" + (start_ / "cgrom.tmp").string()));

    // Next start: no renderer is needed, and no notice shows.
    std::memset(g_cgrom, 0xEE, CGROM_SIZE);
    g_font_renderer_factory = no_renderer;
    ASSERT_EQ(init_load_roms(), 0);
    EXPECT_EQ(g_notices, 1);
    EXPECT_TRUE(std::equal(rendered.begin(), rendered.end(), g_cgrom));
    EXPECT_TRUE(logged("loading..:" + (start_ / "cgrom.tmp").string()));
}

// Sizes 0, 100 and CGROM_SIZE minus or plus one are all refused: init_load_cgrom_tmp returns 1
// after rendering again, and the file is rewritten to match the new image.
TEST_F(RomFiles, CacheOfTheWrongSizeIsRenderedAgain) {
    put(start_ / "iplrom.dat", IPLROM_SIZE, 0x11);
    g_font_renderer_factory = synthetic;
    for (size_t size : {size_t{0}, size_t{100}, size_t{CGROM_SIZE - 1}, size_t{CGROM_SIZE + 1}}) {
        SCOPED_TRACE(size);
        put(start_ / "cgrom.tmp", size, 0x99);
        g_notices = 0;
        ASSERT_EQ(init_load_cgrom_tmp(), 1);
        EXPECT_EQ(g_notices, 1);
        EXPECT_EQ(file_bytes(start_ / "cgrom.tmp"), std::vector<uint8_t>(g_cgrom, g_cgrom + CGROM_SIZE));
    }
}

// Removing cur while it is current makes writes there fail, and a start folder under root_/gone
// does not exist, so each case moves the file one folder down the order. The return is the path
// actually written.
TEST_F(RomFiles, CacheGoesToTheFirstFolderThatTakesIt) {
    // The current folder (start/cur), the start folder, the program folder.
    const fs::path cur = start_ / "cur";
    struct Case {
        bool cur_gone, start_gone;
        fs::path where;
    };
    const Case cases[] = {
        {false, false, cur / "cgrom.tmp"}, {true, false, start_ / "cgrom.tmp"}, {true, true, exe_ / "cgrom.tmp"}};
    const std::string start_dir = g_start_dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where.string());
        fs::create_directories(cur);
        fs::current_path(cur);
        if (c.cur_gone) fs::remove(cur);
        g_start_dir = c.start_gone ? (root_ / "gone").string() : start_dir;
        EXPECT_EQ(init_open_for_write("cgrom.tmp", "abc", 3), c.where.string());
        EXPECT_EQ(fs::file_size(c.where), 3u);
        // Steps out of cur before removing it, and clears start's copy so the next case finds no
        // file from this one.
        fs::current_path(root_);
        fs::remove_all(cur);
        fs::remove(start_ / "cgrom.tmp");
    }
}

// Only a file of exactly CGROM_SIZE bytes loads and returns 1; any other size returns 0 and leaves
// the 0xEE fill untouched. A missing file also returns 0 and is logged, and an empty setting
// returns 0.
TEST_F(RomFiles, FontFileReplacesTheImageOnlyAtTheExactSize) {
    struct Case {
        size_t size;
        int result;
    };
    const Case cases[] = {{CGROM_SIZE, 1}, {CGROM_SIZE - 1, 0}, {CGROM_SIZE + 1, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::memset(g_cgrom, 0xEE, CGROM_SIZE);
        put(start_ / "font.dat", c.size, 0x66);
        g_settings.font = "font.dat";  // relative: from the current folder
        EXPECT_EQ(init_load_font_rom(), c.result);
        EXPECT_TRUE(all_bytes(g_cgrom, CGROM_SIZE, c.result ? 0x66 : 0xEE));
    }
    g_settings.font = "missing.dat";
    EXPECT_EQ(init_load_font_rom(), 0);
    EXPECT_TRUE(logged_containing("File could not be opened 2 "));
    g_settings.font = "";
    EXPECT_EQ(init_load_font_rom(), 0);
}

// What the font chooser refuses is what the loader does not take, said
// with its cause; what it lets through loads.
TEST_F(RomFiles, TheFontFileRefusalIsWhatTheLoaderDoesNotTake) {
    // An accepted file gives an empty refusal and loads with 1; each refused file gives its cause,
    // "byte" being singular for one byte, and loads with 0.
    put(start_ / "font.dat", CGROM_SIZE, 0x66);
    put(start_ / "notes.txt", 17, 'n');
    put(start_ / "one", 1, 'n');
    fs::create_directory(start_ / "folder.xfo");
    ASSERT_EQ(mkfifo((start_ / "fifo.xfo").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string why;
    } cases[] = {
        {"font.dat", ""},           {"notes.txt", "it has 17 bytes"},   {"one", "it has 1 byte"},
        {"folder.xfo", "a folder"}, {"fifo.xfo", "not a regular file"}, {"missing.xfo", std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(init_font_file_refusal(c.name), c.why);
        g_settings.font = c.name;
        EXPECT_EQ(init_load_font_rom(), c.why.empty() ? 1 : 0);
    }
    // The text that states what the chooser accepts, with the image size in bytes.
    EXPECT_EQ(init_font_file_takes(), "a CG ROM image of 786432 bytes");
}

// There are 188 trail bytes per lead, 0x40 to 0xFC without 0x7F. So glyph 63 is 0x8180, and glyph
// 751 (188 × 4 − 1) is 0x84FC. Glyph 752 jumps to 0x889F; 94 glyphs on that lead and 23 full leads
// end at 5169, 0x9FFC. Then 5170 starts at 0xE040, and 11 leads later 7237 is 0xEAFC.
TEST(CgRomLayout, TwoByteCodeOfEachGlyph) {
    struct Case {
        int glyph;
        uint16_t code;
    };
    const Case cases[] = {
        {0, 0x8140},    {62, 0x817E},   {63, 0x8180},  // trail 0x7F is skipped
        {751, 0x84FC},  {752, 0x889F},                 // row 8 ends, row 16 follows
        {5169, 0x9FFC}, {5170, 0xE040},                // lead 0xA0-0xDF are skipped
        {7237, 0xEAFC},
    };
    for (const Case& c : cases) EXPECT_EQ(cgrom_glyph_code(c.glyph), c.code) << c.glyph;
}

TEST(CgRomLayout, FontsFillTheirAreasWithGlyphsCutToTheCell) {
    struct Area {
        uint32_t first, end;
        int bytes_per_row, rows;
        bool two_byte;
        uint16_t first_code, last_code;
        int height;
    };
    // Each end is first plus 256 or 7238 glyphs: 256 × 8 is 0x800, 256 × 16 is 0x1000, and 256 ×
    // 24 is 0x1800. For the 12 × 24 font 256 × 48 is 0x3000, 7238 × 32 is 0x388C0, and 7238 × 72
    // is 0x7F3B0.
    const Area areas[] = {
        {0xF3A000, 0xF3A800, 1, 8, false, 0, 255, 8},          {0xF3A800, 0xF3B800, 1, 16, false, 0, 255, 16},
        {0xF3B800, 0xF3D000, 2, 12, false, 0, 255, 12},        {0xF3D000, 0xF40000, 2, 24, false, 0, 255, 24},
        {0xF00000, 0xF388C0, 2, 16, true, 0x8140, 0xEAFC, 16}, {0xF40000, 0xFBF3B0, 3, 24, true, 0x8140, 0xEAFC, 24},
    };
    std::vector<uint8_t> image(CGROM_SIZE, 0xAA);
    auto r = font_renderer_synthetic();
    // The return counts the fonts rendered; all six areas succeed here.
    ASSERT_EQ(cgrom_render(*r, image.data()), 6);

    auto at = [&](uint32_t addr) { return image.data() + (addr - CGROM_BASE); };
    // What the synthetic source draws for code in a cell of width bytes_per_row * 8 - cut.
    auto expect_glyph = [&](const uint8_t* g, const Area& a, uint16_t code, int cut) {
        for (int row = 0; row < a.rows; ++row)
            for (int b = 0; b < a.bytes_per_row; ++b) {
                uint8_t want = synthetic_glyph_byte(code, a.two_byte, a.height, row, b);
                // In the last byte of each row the low cut bits stay zero: with cut 4, a 12-pixel
                // row keeps 16 − 4 bits.
                if (b == a.bytes_per_row - 1) want &= static_cast<uint8_t>(0xFF << cut);
                ASSERT_EQ(g[row * a.bytes_per_row + b], want) << std::hex << code << " row " << row;
            }
    };
    for (const Area& a : areas) {
        SCOPED_TRACE(testing::Message() << std::hex << a.first);
        const int glyph_bytes = a.bytes_per_row * a.rows;
        // Only the one-byte fonts of two bytes per row, 12 pixels wide, are cut; the two-byte
        // fonts fill their cells.
        const int cut = a.bytes_per_row == 2 && !a.two_byte ? 4 : 0;  // 12-pixel cells
        expect_glyph(at(a.first), a, a.first_code, cut);
        expect_glyph(at(a.end - glyph_bytes), a, a.last_code, cut);
    }
    // The glyph at index 752 must hold 0x889F, proving the jump over leads 0x85 to 0x87 in the
    // image itself.
    expect_glyph(at(0xF00000 + 752 * 32), areas[4], 0x889F, 0);
    // Bytes outside the areas are not written.
    EXPECT_TRUE(all_bytes(at(0xF388C0), 0xF3A000 - 0xF388C0, 0xAA));
    EXPECT_TRUE(all_bytes(at(0xFBF3B0), 0xFC0000 - 0xFBF3B0, 0xAA));
}

// The render stops at the first font that fails: the 8- and 16-high one-byte fonts are kept, their
// last byte being glyph 255's row 15. The 12-high area and everything after it keep 0xAA, as does
// the two-byte 16-high area at the image's start.
TEST(CgRomLayout, FontSizeThatFailsStopsTheRenderingWithEarlierFontsKept) {
    std::vector<uint8_t> image(CGROM_SIZE, 0xAA);
    auto r = font_renderer_synthetic(12);
    EXPECT_EQ(cgrom_render(*r, image.data()), 2);
    EXPECT_EQ(image[0xF3B7FF - CGROM_BASE], synthetic_glyph_byte(255, false, 16, 15, 0));
    EXPECT_TRUE(all_bytes(image.data() + (0xF3B800 - CGROM_BASE), 0xF40000 - 0xF3B800, 0xAA));
    EXPECT_TRUE(all_bytes(image.data(), 0x388C0, 0xAA));
}

}  // namespace
