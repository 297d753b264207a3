// Host drive: one whole listing of a folder of 10,000 files as the driver
// asks for it (search-first, then search-next to the end), in milliseconds;
// 256 write calls of 512 bytes into one file, in microseconds; and a step
// of a walk over a folder larger than the searches keep in all (210,000
// names of 243 bytes), in microseconds, beside its first search.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/cpu_regs.h"
#include "machine/machine.h"
#include "storage/windrv.h"
#include "storage/windrv_scan.h"
#include "support/machine_map.h"

namespace fs = std::filesystem;

namespace {

constexpr int FILES_IN_FOLDER = 10000;
constexpr uint32_t REQUEST = 0x1000, NAMESTS = 0x1100, FILES = 0x1200, FCB = 0x1300, DATA = 0x2000;
constexpr uint8_t ATTRIBUTE_FILES = 0x20;
constexpr uint32_t FCB_BYTES = 80, FCB_POSITION = 6;
constexpr uint32_t WRITES = 256, WRITE_BYTES = 512;
constexpr int FILES_PAST_THE_CAP = 210000, LONG_NAME_BYTES = 243;
constexpr int WALK_STEPS = 100000;

void put32(uint32_t addr, uint32_t v) {
    for (int i = 0; i < 4; i++) g_machine.main_ram[addr + i] = uint8_t(v >> (24 - 8 * i));
}
int32_t result() {
    const uint8_t* p = g_machine.main_ram + REQUEST + 18;
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

int32_t command(uint8_t code, uint8_t byte13, uint32_t arg1, uint32_t arg2, uint32_t arg3 = 0) {
    g_machine.main_ram[REQUEST + 1] = 0;
    g_machine.main_ram[REQUEST + 13] = byte13;
    put32(REQUEST + 14, arg1);
    put32(REQUEST + 18, arg2);
    put32(REQUEST + 22, arg3);
    cpu_d(0) = code;
    cpu_a(5) = REQUEST;
    windrv_io_write_byte(WINDRV_PORT_BASE, 0);
    return result();
}

// A folder of files named F00000.DAT up (or, long, L000000xxx...x.DAT of
// LONG_NAME_BYTES, empty), and the name record "*.*".
fs::path set_up(int files = FILES_IN_FOLDER, bool long_names = false) {
    std::string tmpl = (fs::temp_directory_path() / "zolm-bench-hostdrive-XXXXXX").string();
    if (!mkdtemp(tmpl.data()) || !machine_map_install(0x400000)) std::abort();
    for (int i = 0; i < files; i++) {
        char name[32];
        std::snprintf(name, sizeof name, long_names ? "L%06d" : "F%05d.DAT", i);
        if (!long_names) {
            std::ofstream(fs::path(tmpl) / name) << i;
            continue;
        }
        std::string long_name = name;
        long_name.resize(LONG_NAME_BYTES - 4, 'x');
        int fd = ::open((fs::path(tmpl) / (long_name + ".DAT")).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) std::abort();
        ::close(fd);
    }
    windrv_set_roots({tmpl});
    windrv_scan_drives();
    windrv_power_on();
    uint8_t* rec = g_machine.main_ram + NAMESTS;
    std::memset(rec, 0, 88);
    rec[2] = '\t';
    std::memcpy(rec + 67, "???????????", 11);
    return tmpl;
}

void tear_down(const fs::path& folder) {
    windrv_set_roots({});
    windrv_scan_drives();
    std::error_code ec;
    fs::remove_all(folder, ec);
}

void BM_ListTenThousandFiles(benchmark::State& state) {
    fs::path folder = set_up();
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (int32_t r = command(WINDRV_CMD_FILES, ATTRIBUTE_FILES, NAMESTS, FILES); r == WINDRV_OK;
             r = command(WINDRV_CMD_NFILES, 0, 0, FILES))
            found++;
    }
    if (found != FILES_IN_FOLDER) state.SkipWithError("not every file was listed");
    state.counters["files"] = found;
    tear_down(folder);
}
BENCHMARK(BM_ListTenThousandFiles)->Unit(benchmark::kMillisecond);

// Each write goes to the host file held open since the create.
void BM_WriteCalls(benchmark::State& state) {
    fs::path folder = set_up();
    uint8_t* rec = g_machine.main_ram + NAMESTS;
    std::memcpy(rec + 67, "W       DAT", 11);
    std::memset(g_machine.main_ram + FCB, 0, FCB_BYTES);
    if (command(WINDRV_CMD_CREATE, ATTRIBUTE_FILES, NAMESTS, 1, FCB) != WINDRV_OK) std::abort();
    bool all_written = true;
    for (auto _ : state) {
        put32(FCB + FCB_POSITION, 0);
        for (uint32_t i = 0; i < WRITES; i++)
            all_written &= command(WINDRV_CMD_WRITE, 0, DATA, WRITE_BYTES, FCB) == int32_t(WRITE_BYTES);
    }
    if (!all_written) state.SkipWithError("a write failed");
    state.counters["writes"] = WRITES;
    tear_down(folder);
}
BENCHMARK(BM_WriteCalls)->Unit(benchmark::kMicrosecond);

// Steps of one walk (a new walk at the end of one), each a search-next;
// the slowest of them beside the first search.
void BM_WalkStepPastTheCap(benchmark::State& state) {
    fs::path folder = set_up(FILES_PAST_THE_CAP, true);
    const auto start = std::chrono::steady_clock::now();
    bool walking = command(WINDRV_CMD_FILES, ATTRIBUTE_FILES, NAMESTS, FILES) == WINDRV_OK;
    const std::chrono::duration<double, std::milli> first = std::chrono::steady_clock::now() - start;
    int walks = 1;
    std::chrono::duration<double, std::milli> slowest{};
    for (auto _ : state) {
        const auto step = std::chrono::steady_clock::now();
        const bool found = command(WINDRV_CMD_NFILES, 0, 0, FILES) == WINDRV_OK;
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - step));
        if (found) continue;
        walking &= command(WINDRV_CMD_FILES, ATTRIBUTE_FILES, NAMESTS, FILES) == WINDRV_OK;
        walks++;
    }
    if (!walking) state.SkipWithError("a search found nothing");
    state.counters["first_search_ms"] = first.count();
    state.counters["slowest_step_ms"] = slowest.count();
    state.counters["walks"] = walks;
    tear_down(folder);
}
BENCHMARK(BM_WalkStepPastTheCap)->Unit(benchmark::kMicrosecond)->Iterations(WALK_STEPS);

}  // namespace
