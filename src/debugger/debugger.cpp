// The console debugger's command loop, its output and its log file.
#include "debugger/debugger.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/cpu_regs.h"
#include "debugger/comment_file.h"
#include "debugger/dbg_commands.h"
#include "debugger/dbg_console_input.h"
#include "debugger/disasm.h"
#include "host/paths.h"

uint32_t g_debugger_active;
DbgHostFunction g_debugger_runner;
DbgIdleHook g_debugger_idle_hook;
DbgState g_dbg;

namespace {

LogFile g_dbg_log;  // "debug.log" while logging
constexpr char LOG_FILE_NAME[] = "debug.log";
bool g_dbg_log_failed;  // a log that could not be written, this run

// What stands on the console's last line after its line end: the prompt,
// or a line a command is still writing.
std::string g_console_line;

bool g_console_failed;  // the console's output could not be written, this run

// A write to the console that failed (its reader gone: EPIPE, SIGPIPE being
// ignored) is said once on stderr; the session ends at its next prompt.
void check_console(bool written) {
    if (written || g_console_failed) return;
    g_console_failed = true;
    std::fprintf(stderr, "zolm: the debugger's output could not be written: %s; the session ends\n",
                 write_error_text(errno).c_str());
}

void console_flush() { check_console(std::fflush(stdout) == 0); }

void console_write(std::string_view text) {
    if (!g_console_failed) check_console(std::fwrite(text.data(), 1, text.size(), stdout) == text.size());
    size_t end = text.rfind('\n');
    if (end == std::string_view::npos) g_console_line += text;
    else g_console_line.assign(text.substr(end + 1));
}

// A message on a line of its own: the open line is ended first and written
// again after it, so the prompt stays at the end.
void console_own_line(const std::string& message) {
    const std::string open = g_console_line;
    if (!open.empty()) console_write("\n");
    console_write(message + "\n");
    console_write(open);
}

// A log that could not be had or written is said once, and logging is off.
void tell_log_failure(int err) {
    g_dbg_log_failed = true;
    console_own_line(std::string(LOG_FILE_NAME) + " could not be written: " + write_error_text(err, LOG_FILE_NAME) +
                     "; LOG FILE <OFF>");
}

void log_write(std::string_view text) {
    if (!g_dbg_log.is_open() || g_dbg_log.write(text.data(), text.size())) return;
    int err = errno;
    g_dbg_log.close();
    tell_log_failure(err);
}

// Repeat letter of an empty line; 0 when an empty line does nothing.
char g_repeat = '?';

const char* const HELP_LINES[] = {
    "?        ( デバッガヘルプ",
    "exit     (デバッガの終了",
    "ba st,ed (set break アクセスブレーク。範囲指定",
    "br st,ed (set break リードブレーク。範囲指定",
    "bw st,ed (set break ライトブレーク。範囲指定",
    "bc       (アクセスブレークを解除",
    "b        (アクセスブレークの設定を表示",
    "ds st,ed (メモリ表示 db/dw/dl 0,ffffff",
    "r        (レジスタ表示モード切り替え",
    "r rn,num (レジスタの値を変更",
    "s st     (step from st ",
    "s        (step",
    "g        (run ",
    "u adr    (run until adr ",
    "n        (run until rts/rtr/rte",
    "l st,num (逆アセンブル表示",
    "h        (pc 実行履歴表示",
    "is st,ed (ioアクセスの記録範囲を設定",
    "i        (ioアクセス履歴表示",
    "f        (ログファイルモード設定",
    "t        (インストラクション実行頻度表示",
    "tc       (実行頻度表を初期化する",
    "\\n       (repeat",
};

void show_help() {
    for (const char* line : HELP_LINES) dbg_write("%s\n", line);
}

// The command of one lower-cased line; returns the repeat letter after it
// (the old one when the line changed nothing).
char run_command(const std::string& line) {
    switch (line[0]) {
    case '?': show_help(); return '?';
    case 'b': dbg_cmd_watch(line); return 'b';
    case 'd': dbg_cmd_dump(line); return 'd';
    case 'f': dbg_cmd_log_file(); return g_repeat;
    case 'g': dbg_cmd_go(); return 's';
    case 'h': dbg_cmd_history(line); return 'h';
    case 'i': dbg_cmd_io_log(line); return 'i';
    case 'l': dbg_cmd_list(line); return 'l';
    case 'n': dbg_cmd_next(); return 'n';
    case 'r': return dbg_cmd_register(line) ? 'r' : g_repeat;
    case 's':
    case ' ': return dbg_cmd_step(line) ? 's' : g_repeat;
    case 't': dbg_cmd_stats(line); return 0;
    case 'u': return dbg_cmd_until(line) ? 's' : g_repeat;
    default: return g_repeat;
    }
}

}  // namespace

void dbg_write(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    va_end(args);
    console_write(text);
    log_write(text);
}

void dbg_log_typed_line(std::string_view line) {
    if (g_dbg_log.is_open()) log_write(std::string(line) + "\n");
}

void dbg_cmd_log_file() {
    if (g_dbg_log.is_open()) {
        dbg_log_close();
        console_write("LOG FILE <OFF>\n");
        return;
    }
    if (!g_dbg_log.open(LOG_FILE_NAME)) {
        int err = errno;
        dbg_write("fail log!\n");
        tell_log_failure(err);
        return;
    }
    console_write("LOG FILE <ON>\n");
    dbg_write("//START LOG//\n");
}

void dbg_log_close() {
    if (g_dbg_log.is_open() && !g_dbg_log.close()) tell_log_failure(errno);
}

bool dbg_log_failed() { return g_dbg_log_failed; }

bool dbg_output_failed() { return g_dbg_log_failed || g_console_failed || dbg_register_log_failed(); }

void dbg_reset_session_state() {
    g_repeat = '?';
    g_dbg.show_registers = false;
}

bool dbg_execute_line(const char* text, uint32_t length) {
    std::string line(text, length);
    dbg_log_typed_line(line);
    for (char& c : line) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (line.empty()) {
        if (!g_repeat) return true;
        line.assign(1, g_repeat);
    }
    if (line.starts_with("exit")) return false;
    g_repeat = run_command(line);
    dbg_report_break();
    return true;
}

bool dbg_command_loop(const DbgSession& session) {
    dbg_log_close();
    dbg_reset_session_state();
    g_debugger_active = 1;
    dbg_write("-- ZOLM DEBUGGER -- \n");
    dbg_write(" initialize...");
    console_flush();
    if (session.start() != 0) {
        dbg_write("\n");
        console_flush();
        g_debugger_active = 0;
        return false;
    }
    dbg_write("..");
    dis_load_comments();
    dbg_write("Ok\n");
    dbg_interrupt_install();
    DbgLineReader reader(STDIN_FILENO, g_debugger_idle_hook);
    // A terminal echoes the typed line with its end: the next line is a new one.
    const bool echoed = isatty(STDIN_FILENO);
    std::string line;
    for (;;) {
        dbg_write(">");
        console_flush();
        // The end of the input, a read error or an output that cannot be
        // written is "exit".
        if (g_console_failed) break;
        if (!reader.next(line)) {
            dbg_write("\n");
            break;
        }
        if (echoed) g_console_line.clear();
        if (!dbg_execute_line(line.data(), uint32_t(line.size()))) break;
    }
    dbg_interrupt_remove();
    session.stop();
    dis_free_comments();
    dbg_log_close();
    console_flush();
    g_debugger_active = 0;
    return true;
}
