// The debugger's input lines: one line is one command whatever its length
// or its bytes; CR LF ends a line as LF does; a last line without its end
// is still a line; then the end of the input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "debugger/dbg_console_input.h"

namespace {

using namespace std::string_literals;

TEST(DbgLineReader, WholeLinesThenTheEnd) {
    const std::string huge(3 << 20, 'x');
    const std::string input = "h 5\r\n"s + huge + "\n\nd\0b 0\n"s + "exi";
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(input.data(), 1, input.size(), f), input.size());
    std::fflush(f);
    std::rewind(f);
    DbgLineReader reader(fileno(f));
    std::vector<std::string> lines;
    for (std::string line; reader.next(line);) lines.push_back(line);
    const std::vector<std::string> expected = {"h 5", huge, "", "d\0b 0"s, "exi"};
    EXPECT_EQ(lines, expected);
    std::string after;
    EXPECT_FALSE(reader.next(after));
    std::fclose(f);
}

TEST(DbgLineReader, AReadErrorEndsTheInput) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    close(fds[1]);
    DbgLineReader reader(fds[0]);  // closed: poll and read fail
    std::string line;
    EXPECT_FALSE(reader.next(line));
}

// A window's idle hook runs before each line is taken, also when the line
// is there already, and while none has come; a line that comes in pieces
// meanwhile is whole. The hook feeds the pipe: one piece a call, then the
// end of the input.
struct HookedInput {
    int fds[2] = {-1, -1};
    std::vector<std::string> pieces;
    size_t calls = 0;
};
HookedInput* g_input;

uint32_t feed_at_idle() {
    HookedInput& in = *g_input;
    if (in.calls < in.pieces.size()) {
        const std::string& piece = in.pieces[in.calls];
        EXPECT_EQ(write(in.fds[1], piece.data(), piece.size()), ssize_t(piece.size()));
    } else if (in.calls == in.pieces.size()) {
        close(in.fds[1]);
    }
    in.calls++;
    return 0;
}

TEST(DbgLineReader, TheIdleHookRunsBeforeEachLineAndWhileNoneCame) {
    HookedInput in;
    g_input = &in;
    ASSERT_EQ(pipe(in.fds), 0);
    ASSERT_EQ(write(in.fds[1], "g\nex", 4), 4);
    in.pieces = {"", "", "it", "\n"};
    DbgLineReader reader(in.fds[0], feed_at_idle);
    std::string line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "g");
    EXPECT_EQ(in.calls, 1u) << "once before a line that is there";
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "exit");
    EXPECT_EQ(in.calls, 4u);
    EXPECT_FALSE(reader.next(line));
    EXPECT_EQ(in.calls, 5u);
    close(in.fds[0]);
    g_input = nullptr;
}

}  // namespace
