// The headless runner's input script (--input): its lines, and test ROMs
// fed by it through the keyboard's two roads, the mouse and the joysticks.
#include "app/input_script.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/signals.h"
#include "input/window_input.h"
#include "machine/settings.h"
#include "support/headless_fixture.h"
#include "support/machine_map.h"
#include "support/powered_on.h"
#include "support/test_folder.h"
#include "support/watchdog.h"

using namespace headless_fixture;

namespace {

// Longer than any read of a script here takes; a read that never ends fails there.
constexpr std::chrono::seconds FIFO_BOUND{20};

// A reader that ends early fails the writer's write (EPIPE, said by the
// test) instead of ending the test process by SIGPIPE.
struct NoPipeSignal {
    void (*saved)(int) = std::signal(SIGPIPE, SIG_IGN);
    ~NoPipeSignal() { std::signal(SIGPIPE, saved); }
};

TEST(InputScript, LinesToEvents) {
    std::vector<ScriptEvent> events;
    std::string why;
    for (const char* line :
         {"", "   ", "# comment", "0 key-down 0x41", "0 key-up 65", "1 char a", "1 char 0x7E", "2 mouse-move 300 50",
          "2 mouse-down left", "2 mouse-up right", "3 pad 1 0xFFF 0 65535", "3 pad-unplug 0", "4 focus-lost"})
        EXPECT_TRUE(input_script_parse_line(line, events, why)) << line << ": " << why;
    ASSERT_EQ(events.size(), 10u);
    EXPECT_EQ(events[0].message, (WindowMessage{0, WM_KEYDOWN, 0x41, 0x001E0001}));
    EXPECT_EQ(events[1].message.lparam, 0xC01E0001u);
    EXPECT_EQ(events[2].message, (WindowMessage{0, WM_CHAR, 'a', 1}));
    EXPECT_EQ(events[3].message.wparam, 0x7Eu);
    EXPECT_EQ(events[4].message, (WindowMessage{0, WM_MOUSEMOVE, 0, 50u << 16 | 300u}));
    EXPECT_EQ(events[5].message.message, uint32_t(WM_LBUTTONDOWN));
    EXPECT_EQ(events[6].message.message, uint32_t(WM_RBUTTONUP));
    EXPECT_EQ(events[7].action, ScriptAction::PAD);
    EXPECT_EQ(events[7].pad, 1);
    EXPECT_EQ(events[7].pos.buttons, 0xFFFu);
    EXPECT_EQ(events[7].pos.y, 65535u);
    EXPECT_EQ(events[8].action, ScriptAction::PAD_UNPLUG);
    EXPECT_EQ(events[9].message.message, uint32_t(WM_KILLFOCUS));

    struct Bad {
        const char* line;
        const char* why;
    };
    const Bad bad[] = {
        {"x key-down 1", "\"x\" is not a frame number"},
        {"5", "the event is missing"},
        {"3 key-down 1", "frame 3 comes after frame 4"},
        {"5 key-down", "key-down takes 1 argument"},
        {"5 key-down 256", "key-down: \"256\" is not a number 0-255"},
        {"5 key-down 0x", "key-down: \"0x\" is not a number 0-255"},
        {"5 mouse-down middle", "mouse-down: left or right, not \"middle\""},
        {"5 pad 2 0 0 0", "pad: \"2\" is not a number 0-1"},
        {"5 pad 0 0 0 65536", "pad: \"65536\" is not a number 0-65535"},
        {"5 focus-lost now", "focus-lost takes 0 arguments"},
        {"5 jump", "no such event \"jump\""},
        {"99999999999 focus-lost", "\"99999999999\" is not a frame number"},
    };
    for (const Bad& b : bad) {
        why.clear();
        EXPECT_FALSE(input_script_parse_line(b.line, events, why)) << b.line;
        EXPECT_EQ(why, b.why) << b.line;
    }
    EXPECT_EQ(events.size(), 10u);
}

// Every number at its largest is taken and one more is refused.
TEST(InputScript, NumbersAtTheirLimits) {
    struct Case {
        const char* line;
        const char* why;  // empty: taken
    } cases[] = {
        {"4294967295 focus-lost", ""},
        {"4294967296 focus-lost", "\"4294967296\" is not a frame number"},
        {"0 key-down 255", ""},
        {"0 key-down 0x100", "key-down: \"0x100\" is not a number 0-255"},
        {"0 char 0xFF", ""},
        {"0 char 256", "char: \"256\" is not a number 0-255"},
        {"0 mouse-move 32767 32767", ""},
        {"0 mouse-move 32768 0", "mouse-move: \"32768\" is not a number 0-32767"},
        {"0 mouse-move 0 32768", "mouse-move: \"32768\" is not a number 0-32767"},
        {"0 pad 1 0xFFF 65535 65535", ""},
        {"0 pad 0 0x1000 0 0", "pad: \"0x1000\" is not a number 0-4095"},
        {"0 pad 0 0 65536 0", "pad: \"65536\" is not a number 0-65535"},
        {"0 pad-unplug 1", ""},
        {"0 pad-unplug 2", "pad-unplug: \"2\" is not a number 0-1"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptEvent> events;
        std::string why;
        EXPECT_EQ(input_script_parse_line(c.line, events, why), !*c.why) << c.line;
        EXPECT_EQ(why, c.why) << c.line;
        EXPECT_EQ(events.size(), *c.why ? 0u : 1u) << c.line;
    }
}

// A line of 4096 characters is read whole, line end aside (LF or CR LF);
// one of 4097 is refused.
TEST(InputScript, LinesUpToTheLimitAreRead) {
    std::string tmpl = (fs::temp_directory_path() / "zolm-script-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl, path = dir / "input.txt";
    auto line_of = [](size_t length) {
        const std::string event = "7 focus-lost";
        return event + std::string(length - event.size(), ' ');
    };
    struct Case {
        size_t length;
        const char* end;
        bool read;
    } cases[] = {{4095, "\n", true}, {4096, "\n", true}, {4096, "\r\n", true}, {4097, "\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::ofstream(path, std::ios::binary) << line_of(c.length) << c.end << "8 focus-lost\n";
        InputScript script;
        EXPECT_EQ(input_script_load(path.string(), script),
                  c.read ? "" : path.string() + ":1: the line is longer than 4096 characters");
        EXPECT_EQ(script.events.size(), c.read ? 2u : 0u);
    }
    fs::remove_all(dir);
}

TEST(InputScript, CommentsMayFollowTheArguments) {
    struct Case {
        const char* line;
        uint32_t message, wparam;
    } cases[] = {
        {"0 key-down 0x41 # the A key", WM_KEYDOWN, 0x41},
        {"0 focus-lost #now", WM_KILLFOCUS, 0},
        {"1 char #", WM_CHAR, '#'},  // the character itself
        {"1 char # # types a hash", WM_CHAR, '#'},
    };
    for (const Case& c : cases) {
        std::vector<ScriptEvent> events;
        std::string why;
        EXPECT_TRUE(input_script_parse_line(c.line, events, why)) << c.line << ": " << why;
        ASSERT_EQ(events.size(), 1u) << c.line;
        EXPECT_EQ(events[0].message.message, c.message) << c.line;
        EXPECT_EQ(events[0].message.wparam, c.wparam) << c.line;
    }
    std::vector<ScriptEvent> events;
    std::string why;
    EXPECT_FALSE(input_script_parse_line("2 key-down # no key", events, why));
    EXPECT_EQ(why, "key-down takes 1 argument");
}

// Bytes the process has read so far (its read calls), or -1 unknown.
long long bytes_read() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long n;
    while (io >> key >> n)
        if (key == "rchar:") return n;
    return -1;
}

// A first line that never ends (a sparse 8 GB file) is refused once its
// 4096 characters are read, and a run-ending signal ends the read of a
// script at the next line: neither reads the file to its end.
TEST(InputScript, HugeScriptsAreNotReadToTheirEnd) {
    ASSERT_GE(bytes_read(), 0) << "/proc/self/io";
    std::string tmpl = (fs::temp_directory_path() / "zolm-script-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl, endless = dir / "endless.txt", lines = dir / "lines.txt";
    std::ofstream(endless) << "0";
    fs::resize_file(endless, 8ull << 30);
    {
        std::ofstream out(lines);
        for (int i = 0; i < 200000; i++) out << "0 focus-lost\n";
    }
    InputScript script;
    long long before = bytes_read();
    EXPECT_EQ(input_script_load(endless.string(), script),
              endless.string() + ":1: the line is longer than 4096 characters");
    EXPECT_LT(bytes_read() - before, 1ll << 20);

    g_signal_ac_plug = true;
    before = bytes_read();
    EXPECT_EQ(input_script_load(lines.string(), script), lines.string() + ":1: not read to its end: a signal came");
    EXPECT_LT(bytes_read() - before, 1ll << 20);
    EXPECT_TRUE(script.events.empty());
    g_signal_ac_plug = false;
    EXPECT_EQ(input_script_load(lines.string(), script), "");
    EXPECT_EQ(script.events.size(), 200000u);
    fs::remove_all(dir);
}

// A script from a FIFO: read as its writer writes it (the byte-order mark
// passed over) up to the writer's end; a wait for a writer that never
// comes, or for the end of a line, ends at an AC plug signal.
TEST(InputScript, AFifoIsReadUntilItsWriterEndsOrASignal) {
    std::string tmpl = (fs::temp_directory_path() / "zolm-script-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl, fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct SignalBack {
        ~SignalBack() { g_signal_ac_plug = false; }
    } signal_back;
    const NoPipeSignal no_pipe_signal;
    struct Case {
        const char* name;
        std::string written;  // then the writer closes, unless a signal comes
        bool signal;
        std::string result;
        size_t events;
    } cases[] = {
        {"written in pieces",
         "\xEF\xBB\xBF"
         "0 key-down 65\n1 char a",
         false, "", 2},
        {"no writer", "", true, ": not read to its end: a signal came", 0},
        {"a line not ended", "0 key-down 65\n1 char", true, ":2: not read to its end: a signal came", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!c.written.empty()) {
                int fd = open(fifo.c_str(), O_WRONLY);
                for (char ch : c.written) {
                    EXPECT_EQ(::write(fd, &ch, 1), 1);
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (c.signal) g_signal_ac_plug = true;
                close(fd);
            } else if (c.signal) {
                g_signal_ac_plug = true;
            }
        });
        InputScript script;
        std::string result;
        {
            const Watchdog bound(FIFO_BOUND, "the read of the FIFO");
            result = input_script_load(fifo.string(), script);
        }
        writer.join();
        g_signal_ac_plug = false;
        EXPECT_EQ(result, c.result.empty() ? "" : fifo.string() + c.result);
        EXPECT_EQ(script.events.size(), c.events);
    }
    fs::remove_all(dir);
}

// Every kind of line end parts the lines (a CR alone too, counted as lines
// are), and a byte-order mark at the start is passed over.
TEST(InputScript, EveryLineEndPartsTheLines) {
    std::string tmpl = (fs::temp_directory_path() / "zolm-script-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl, file = dir / "input.txt";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"LF", "0 key-down 65\n# keys\n1 char a\n2 focus-lost\n"},
        {"CR LF", "0 key-down 65\r\n# keys\r\n1 char a\r\n2 focus-lost\r\n"},
        {"CR", "0 key-down 65\r# keys\r1 char a\r2 focus-lost\r"},
        {"mixed", "0 key-down 65\r# keys\n1 char a\r\r\n2 focus-lost\n\r"},
        {"last line without its end", "0 key-down 65\n# keys\n1 char a\n2 focus-lost"},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "0 key-down 65\r\n# keys\r\n1 char a\r\n2 focus-lost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        InputScript script;
        EXPECT_EQ(input_script_load(file.string(), script), "");
        ASSERT_EQ(script.events.size(), 3u);
        EXPECT_EQ(script.events[0].message, (WindowMessage{0, WM_KEYDOWN, 65, 0x001E0001}));
        EXPECT_EQ(script.events[1].message, (WindowMessage{0, WM_CHAR, 'a', 1}));
        EXPECT_EQ(script.events[2].frame, 2u);
    }
    // A fault is told at its line (CR LF one line end), the mark not part of the first.
    const struct {
        std::string text;
        const char* told;
    } faults[] = {
        {"0 focus-lost\r1 jump\r", ":2: no such event \"jump\""},
        {"0 focus-lost\r\n1 jump\r\n", ":2: no such event \"jump\""},
        {"0 focus-lost\r\n\r\n# c\r\n1 jump", ":4: no such event \"jump\""},
        {"\xEF\xBB\xBFx\r\n", ":1: \"x\" is not a frame number"},
    };
    for (const auto& f : faults) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << f.text;
        InputScript script;
        EXPECT_EQ(input_script_load(file.string(), script), file.string() + f.told);
    }
    fs::remove_all(dir);
}

class InputRun : public Headless {
protected:
    void write(const char* name, const std::string& text) { std::ofstream(run_dir() / name, std::ios::binary) << text; }
    std::vector<uint32_t> results(int n) {
        std::vector<uint8_t> ram = file_bytes(run_dir() / "ram.bin");
        EXPECT_EQ(be32(ram, MARK_DONE), 0x444F4E45u) << "the ROM did not finish";
        std::vector<uint32_t> r;
        for (int i = 0; i < n; i++) r.push_back(be32(ram, RESULTS + 4 * i));
        return r;
    }
};

TEST_F(InputRun, KeysMouseAndPadsThroughTheHardware) {
    install_rom("input_hardware");
    install_cgrom();
    // 'A' is scan code $1E; table 0: up ('1') bit 0, button 1 ('A') bit 5.
    write("AT2X.KEY", "/key.\n1e=41\n/pad.\n0 = * * * * * * * * * * A * * * * 1\n");
    write("input.txt",
          "# frame event\n3 key-down 0x41\n4 mouse-move 300 50\n5 key-up 0x41\n"
          "6 key-down 0x5A\n6 key-down 0x26\n7 pad 1 1 32767 0\n");
    Outcome r = zolm(
        "--input input.txt --virtual-clock --frames 200 --dump-ram ram.bin -n "
        "--set KEY=1 --set MOUSE=1 --set JOY0=1 --set JOY1=3");
    ASSERT_EQ(r.status, 0) << r.err;
    // Two key bytes, make and break, and no interrupt without a byte; the
    // pointer 200 dots right of the cursor at 100 is a count of 39; Z and
    // up on the keyboard pad, button 1 and up on host pad 1.
    EXPECT_EQ(results(8), (std::vector<uint32_t>{2, 0x1E, 0x9E, 0, 39, 0, 0xDE, 0xDE}));
}

// JOY0=4 with FM 3: host pad 0 reaches port A through the PC-98 card's
// connector 0 and reads what JOY1=2 reads of host pad 1, the same events.
TEST_F(InputRun, PadsThroughTheFmCardsConnector) {
    install_rom("input_hardware");
    install_cgrom();
    write("AT2X.KEY", "/pad.\n0 = * * * * * * * * * * A * * * * 1\n");
    write("input.txt", "7 pad 0 1 32767 0\n7 pad 1 1 32767 0\n");
    Outcome r = zolm(
        "--input input.txt --virtual-clock --frames 200 --dump-ram ram.bin -n "
        "--set KEY=1 --set MOUSE=1 --set FM=3 --set JOY0=4 --set JOY1=2");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint32_t> got = results(8);
    EXPECT_EQ(got[6], 0xDEu) << "port A: button 1 and up through the card";
    EXPECT_EQ(got[7], 0xDEu) << "port B: the same on host pad 1";
}

// MOUSE 2 over the whole road: 120 moves of 4 dots, packets asked for
// every other frame; the machine's cursor follows the 480 dots within a
// count. A move on frame 0, before any picture, waits for the first one.
TEST_F(InputRun, RelativeMouseFollowsEveryMove) {
    install_rom("input_mouse_relative");
    install_cgrom();
    std::string script = "0 mouse-move 20 100\n";
    for (int i = 1; i <= 120; i++)
        script += std::to_string(40 + i) + " mouse-move " + std::to_string(20 + 4 * i) + " 100\n";
    write("input.txt", script);
    Outcome r = zolm("--input input.txt --virtual-clock --frames 400 --dump-ram ram.bin -n --set MOUSE=2");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint32_t> got = results(3);
    EXPECT_NEAR(double(got[0]), 20, 2) << "the move on frame 0 was taken";
    EXPECT_NEAR(double(got[1]) - double(got[0]), 480, 2);
    EXPECT_EQ(got[2] % 3, 0u);
}

// A half-width katakana typed with KEY 0 reaches the buffer as its byte.
TEST_F(InputRun, KatakanaKeepsItsByte) {
    install_rom("input_iocs");
    install_cgrom();
    write("input.txt", "30 char 0xB1\n");
    Outcome r = zolm("--input input.txt --virtual-clock --frames 200 --dump-ram ram.bin -n --set KEY=0");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(results(1)[0] & 0xFF, 0xB1u);
}

// Every key of the shipped JP-106 map, pressed and released in turn with
// KEY 0, reaches the key matrix at its own scan code; those that make a
// buffer entry bring their scan code there too, and those that type a
// character (a letter, a digit, Space, Return, Backspace, Tab, Esc) the scan
// code the map's characters give it.
TEST_F(InputRun, EveryKeyOfTheShippedMapReachesTheMatrix) {
    install_rom("input_key_matrix");
    install_cgrom();
    fs::copy_file(ZOLM_SHIPPED_KEYMAP, run_dir() / "AT2X.KEY");
    std::vector<std::string> lines;
    std::ifstream map(ZOLM_SHIPPED_KEYMAP);
    for (std::string line; std::getline(map, line);) lines.push_back(line);
    uint32_t char_scan[256] = {};  // "/asc." lines: SCAN=CHARACTER
    std::string section;
    for (const std::string& line : lines) {
        if (line.starts_with("/")) section = line.substr(0, 5);
        unsigned scan, c;
        if (section == "/asc." && std::sscanf(line.c_str(), "%x=%x", &scan, &c) == 2 && c < 256) char_scan[c] = scan;
    }
    auto typed = [](uint32_t vk) -> uint32_t {
        if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
        bool types = (vk >= '0' && vk <= '9') || vk == ' ' || vk == 0x0D || vk == 0x08 || vk == 0x09 || vk == 0x1B;
        return types ? vk : 0;
    };
    std::string script;
    uint32_t matrix[4] = {}, buffer[4] = {};
    auto mark = [](uint32_t* bits, uint32_t scan) {
        bits[scan / 32] |= 0x80000000u >> (scan % 32 / 8 * 8) >> (7 - scan % 8);
    };
    int frame = 4;
    for (const std::string& line : lines) {
        if (line.starts_with("/")) section = line.substr(0, 5);
        unsigned value, vk;
        if (section != "/sca." || std::sscanf(line.c_str(), "%x=%x", &value, &vk) != 2) continue;
        uint32_t scan = value & 0x7F;
        mark(matrix, scan);
        // The shift keys ($70 up) leave an entry at key-up in any case.
        if (!(value & 0x8000) || scan >= 0x70) mark(buffer, scan);
        if (uint32_t c = typed(vk)) mark(buffer, char_scan[c] & 0x7F);
        script += std::to_string(frame) + " key-down " + std::to_string(vk) + "\n";
        script += std::to_string(frame + 1) + " key-up " + std::to_string(vk) + "\n";
        frame += 2;
    }
    ASSERT_GT(frame, 150) << "the map's keys were read";
    ASSERT_LT(frame, 250) << "the ROM watches 260 frames";
    write("input.txt", script);
    Outcome r = zolm("--input input.txt --virtual-clock --frames 400 --dump-ram ram.bin -n --set KEY=0");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint32_t> got = results(8);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(got[i], matrix[i]) << std::hex << "matrix bytes " << 4 * i << "-" << 4 * i + 3;
        EXPECT_EQ(got[4 + i], buffer[i]) << std::hex << "buffer scan codes " << 32 * i << "-" << 32 * i + 31;
    }
}

TEST_F(InputRun, KeysThroughTheIocsCalls) {
    install_rom("input_iocs");
    install_cgrom();
    write("AT2X.KEY", "/asc.\n1e=61\n");
    write("input.txt", "30 char a\n");
    Outcome r = zolm("--input input.txt --virtual-clock --frames 200 --dump-ram ram.bin -n --set KEY=0");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(results(3), (std::vector<uint32_t>{0x1E61, 0, 0})) << "_B_KEYINP waited for the character";
}

// A key-down of a key that types a character types it, as a key press in
// the window does: the guest's _B_KEYINP reads a letter (capital with
// Shift, whose release is an entry of its own) and Return, with KEY 0; with
// KEY 1 the key's make byte alone reaches the MFP (input_hardware above).
TEST_F(InputRun, KeyDownOfALetterOrReturnTypesIt) {
    install_rom("input_typed");
    install_cgrom();
    fs::copy_file(ZOLM_SHIPPED_KEYMAP, run_dir() / "AT2X.KEY");
    write("input.txt",
          "30 key-down 0x41\n31 key-up 0x41\n32 key-down 0x10\n33 key-down 0x42\n34 key-up 0x42\n"
          "35 key-up 0x10\n36 key-down 0x0D\n37 key-up 0x0D\n");
    Outcome r = zolm("--input input.txt --virtual-clock --frames 200 --dump-ram ram.bin -n --set KEY=0");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(results(4), (std::vector<uint32_t>{0x1E61, 0x2E42, 0xF000, 0x1D0D})) << std::hex << results(4)[0];
}

// --input /dev/stdin fed by a pipe, as a generated script is given.
TEST_F(InputRun, AScriptFromAPipe) {
    install_rom("input_iocs");
    install_cgrom();
    fs::copy_file(ZOLM_SHIPPED_KEYMAP, run_dir() / "AT2X.KEY");
    Outcome r = zolm("--input /dev/stdin --virtual-clock --frames 200 --dump-ram ram.bin -n --set KEY=0",
                     "printf '30 char a\\n' |");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(results(1)[0], 0x1E61u);
}

TEST_F(InputRun, AMalformedLineStopsBeforeTheRun) {
    install_rom("input_iocs");
    install_cgrom();
    write("input.txt", "1 char a\n\n2 press 5\n");
    Outcome r = zolm("--input input.txt --frames 5 --dump-ram ram.bin");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zolm: --input: input.txt:3: no such event \"press\"\n");
    EXPECT_FALSE(fs::exists(run_dir() / "ram.bin")) << "the machine did not start";
    r = zolm("--input missing.txt --frames 5");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zolm: --input: missing.txt: cannot be read\n");
}

TEST_F(InputRun, RandomAndOversizedKeyMapsStartTheMachine) {
    install_rom("input_iocs");
    install_cgrom();
    write("input.txt", "2 char a\n2 focus-lost\n");
    std::mt19937 rng(11);
    std::string big = "/key.\n" + std::string(300000, '1') + "\n/pad.\n0 = " + std::string(100000, '*') + "\n";
    std::string noise(70000, '\0');
    for (char& c : noise) c = char(rng());
    for (const std::string& map : {big, noise, std::string("/pad.\n5 = aAbB1248\x1a\n/asc.\n1e=61\n")}) {
        write("AT2X.KEY", map);
        Outcome r = zolm("--input input.txt --virtual-clock --frames 60 -n --set KEY=0");
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

// A byte-order mark that reaches the FIFO in two writes, split anywhere in
// it (or whole, the text after it in a write of its own), is passed over
// all the same.
TEST(InputScript, AByteOrderMarkSplitAcrossWritesIntoAFifo) {
    const TestFolder folder("zolm-script");
    ASSERT_FALSE(folder.path().empty());
    const fs::path fifo = folder.path() / "fifo";
    const NoPipeSignal no_pipe_signal;
    const std::string text =
        "\xEF\xBB\xBF"
        "0 key-down 65\n1 char a\n";
    for (const size_t split : {size_t(1), size_t(2), size_t(3)}) {
        SCOPED_TRACE("split after byte " + std::to_string(split));
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::thread writer([&] {
            const auto deadline = std::chrono::steady_clock::now() + FIFO_BOUND;
            int fd = -1;
            while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
                fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // once the reader has it open
                if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (fd < 0) return;
            EXPECT_EQ(::write(fd, text.data(), split), ssize_t(split));
            // The first write taken by the reader before the second comes.
            int left = 1;
            while (left > 0 && ::ioctl(fd, FIONREAD, &left) == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(::write(fd, text.data() + split, text.size() - split), ssize_t(text.size() - split));
            ::close(fd);
        });
        InputScript script;
        std::string result;
        {
            const Watchdog bound(FIFO_BOUND, "the read of the FIFO");
            result = input_script_load(fifo.string(), script);
        }
        writer.join();
        EXPECT_EQ(result, "");
        ASSERT_EQ(script.events.size(), 2u);
        EXPECT_EQ(script.events[0].message, (WindowMessage{0, WM_KEYDOWN, 65, 0x001E0001}));
        EXPECT_EQ(script.events[1].message, (WindowMessage{0, WM_CHAR, 'a', 1}));
        fs::remove(fifo);
    }
}

// A key-down types what a key press in the window types: a letter (capital
// with Shift, a control code with Ctrl), a digit without Shift, Space,
// Return, Backspace, Tab and Esc; nothing with Alt held, and nothing for
// other keys.
class InputScriptTyping : public PoweredOnMachine {
protected:
    void SetUp() override {
        PoweredOnMachine::SetUp();
        ASSERT_TRUE(machine_map_install());
        g_window_input.key_on_char = [](const WindowMessage& m) { s_typed.push_back(m.wparam); };
        g_main_window_id = MAIN_WINDOW;
        g_settings.key = 0;
    }
    void TearDown() override {
        g_window_input = sinks_;
        g_main_window_id = window_;
        g_settings.key = key_;
    }
    static inline std::vector<uint32_t> s_typed;
    static constexpr uint32_t MAIN_WINDOW = 1;
    const WindowInputSinks sinks_ = g_window_input;
    const uint32_t window_ = g_main_window_id;
    const int32_t key_ = g_settings.key;
};

TEST_F(InputScriptTyping, AKeyDownTypesAsAKeyPressInTheWindow) {
    const struct {
        const char* what;
        std::vector<std::string> events;  // at frame 0, in turn
        std::vector<uint32_t> typed;
    } cases[] = {
        {"a letter", {"key-down 0x41"}, {'a'}},
        {"Shift with a letter", {"key-down 0x10", "key-down 0x41"}, {'A'}},
        {"a letter after Shift's release", {"key-down 0x10", "key-up 0x10", "key-down 0x41"}, {'a'}},
        {"Ctrl with A", {"key-down 0x11", "key-down 0x41"}, {1}},
        {"Ctrl with Z", {"key-down 0x11", "key-down 0x5A"}, {26}},
        {"Alt with a letter", {"key-down 0x12", "key-down 0x41"}, {}},
        {"Alt and Shift with a letter", {"key-down 0x10", "key-down 0x12", "key-down 0x41"}, {}},
        {"a digit", {"key-down 0x31"}, {'1'}},
        {"Shift with a digit", {"key-down 0x10", "key-down 0x31"}, {}},
        {"Ctrl with a digit", {"key-down 0x11", "key-down 0x31"}, {}},
        {"Alt with a digit", {"key-down 0x12", "key-down 0x31"}, {}},
        {"Space", {"key-down 0x20"}, {0x20}},
        {"Return", {"key-down 0x0D"}, {0x0D}},
        {"Backspace", {"key-down 0x08"}, {0x08}},
        {"Tab", {"key-down 0x09"}, {0x09}},
        {"Esc", {"key-down 0x1B"}, {0x1B}},
        {"Alt with Esc", {"key-down 0x12", "key-down 0x1B"}, {}},
        {"F1", {"key-down 0x70"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputScript script;
        std::string why;
        for (const std::string& event : c.events)
            ASSERT_TRUE(input_script_parse_line("0 " + event, script.events, why)) << why;
        ASSERT_TRUE(input_script_parse_line("0 focus-lost", script.events, why));  // no key stays down
        s_typed.clear();
        input_script_apply(script, 0);
        EXPECT_EQ(s_typed, c.typed);
    }
}

}  // namespace
