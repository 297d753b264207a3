// The port, the command table and the units.
#include "storage/windrv.h"

#include <sys/statvfs.h>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/bus.h"
#include "core/cpu_regs.h"
#include "machine/device.h"
#include "machine/machine.h"
#include "machine/settings.h"
#include "storage/dma.h"
#include "storage/windrv_internal.h"
#include "storage/windrv_scan.h"

WinDrvState g_windrv;

namespace {

// The configured root paths, the roots opened by the last windrv_scan_drives, and how many units
// that scan made; the paths can differ from the open roots until the next scan.
std::vector<std::string> s_root_paths;
ConfinedRoot s_roots[WINDRV_MAX_UNITS];
unsigned s_unit_count;

// Only the low 24 bits of an address are compared against the port.
constexpr uint32_t ADDRESS_MASK = 0xFFFFFF;
constexpr uint32_t PORT_COMMAND_MASK = 0xFF;
constexpr uint32_t BUS_ERROR_PEEK = 0xFF;  // what a peek shows of a bus error
constexpr uint8_t DRVCTRL_ANSWER = 0x42;
constexpr uint32_t DSKFRE_SECTOR = 512;
constexpr uint64_t DSKFRE_MAX_CLUSTERS = 0xFFFF;
constexpr uint32_t DSKFRE_MAX_WORD_POWER = 0x8000;  // the largest power of two a word holds
constexpr uint32_t DSKFRE_FREE = 0, DSKFRE_TOTAL = 2, DSKFRE_CLUSTER = 4, DSKFRE_BYTES = 6;

// What a command writes at request offset 18.
enum class ResultWrite { None, Value };

// One row per command: the function, whether its result goes back into the request, and the result
// given instead of running it when needs_unit is set and the unit is unusable.
struct CommandEntry {
    int32_t (*run)(const WinDrvRequest&);
    ResultWrite write;
    int32_t refused;  // the result when the unit or a record is unusable
    bool needs_unit;
};

int32_t cmd_init(const WinDrvRequest& r) {
    int first = int(mem_read_byte_c(r.arg3));
    // The unit count is cut to the room left above first and never goes below 0: a first past
    // WINDRV_MAX_UNITS makes the difference negative, and the clamp answers 0.
    int units = std::clamp(std::min(int(s_unit_count), int(WINDRV_MAX_UNITS) - first), 0, int(WINDRV_MAX_UNITS));
    windrv_close_files();
    windrv_put_byte13(r, uint8_t(units));
    return WINDRV_OK;
}

int32_t cmd_drvctrl(const WinDrvRequest& r) {
    if (r.byte13 == 0) windrv_put_byte13(r, DRVCTRL_ANSWER);
    return WINDRV_OK;
}

int32_t cmd_failed(const WinDrvRequest&) { return WINDRV_FAIL; }
int32_t cmd_nothing(const WinDrvRequest&) { return WINDRV_OK; }

// Indexed by command number minus WINDRV_CMD_INIT, so the rows must stay in command order. After
// drvctrl, one row always fails, and the rest succeed; some of them write 0 back and others write
// nothing. dskfre is refused with 0, the same value its own failure answers.
constexpr CommandEntry COMMANDS[WINDRV_CMD_LAST - WINDRV_CMD_INIT + 1] = {
    {cmd_init, ResultWrite::None, WINDRV_FAIL, false},
    {windrv_cmd_chdir, ResultWrite::Value, WINDRV_FAIL, true},
    {windrv_cmd_mkdir, ResultWrite::Value, WINDRV_FAIL, true},
    {windrv_cmd_rmdir, ResultWrite::Value, WINDRV_FAIL, true},
    {windrv_cmd_rename, ResultWrite::Value, WINDRV_FAIL, true},
    {windrv_cmd_delete, ResultWrite::Value, WINDRV_FAIL, true},
    {windrv_cmd_attribute, ResultWrite::Value, WINDRV_FAIL, true},
    {windrv_cmd_files, ResultWrite::Value, WINDRV_FAIL, true},
    {windrv_cmd_nfiles, ResultWrite::Value, WINDRV_NOT_FOUND, true},
    {windrv_cmd_create, ResultWrite::Value, WINDRV_FAIL, true},
    {windrv_cmd_open, ResultWrite::Value, WINDRV_FAIL, true},
    {windrv_cmd_close, ResultWrite::Value, WINDRV_FAIL, true},
    {windrv_cmd_read, ResultWrite::Value, WINDRV_FAIL, true},
    {windrv_cmd_write, ResultWrite::Value, WINDRV_FAIL, true},
    {windrv_cmd_seek, ResultWrite::Value, WINDRV_FAIL, true},
    {windrv_cmd_filedate, ResultWrite::Value, WINDRV_FAIL, true},
    {windrv_cmd_dskfre, ResultWrite::Value, 0, true},
    {cmd_drvctrl, ResultWrite::None, WINDRV_FAIL, false},
    {cmd_failed, ResultWrite::Value, WINDRV_FAIL, false},
    {cmd_nothing, ResultWrite::None, WINDRV_FAIL, false},
    {cmd_nothing, ResultWrite::None, WINDRV_FAIL, false},
    {cmd_nothing, ResultWrite::None, WINDRV_FAIL, false},
    {cmd_nothing, ResultWrite::Value, WINDRV_FAIL, false},
    {cmd_nothing, ResultWrite::Value, WINDRV_FAIL, false},
    {cmd_nothing, ResultWrite::Value, WINDRV_FAIL, false},
};

// Every address at or above WINDRV_PORT_BASE in the 24-bit space counts as the port.
bool is_port(uint32_t addr) { return (addr & ADDRESS_MASK) >= WINDRV_PORT_BASE; }

}  // namespace

void windrv_power_on() {
    windrv_close_files();
    device_clear(g_windrv);
    windrv_drop_snapshots();
    windrv_forget_in_use();
}

std::span<const uint8_t> windrv_state() { return device_state_bytes(g_windrv); }

// A peek never raises a bus error. Off the port it shows BUS_ERROR_PEEK.
uint32_t windrv_io_peek_byte(uint32_t addr) { return is_port(addr) ? WINDRV_PORT_ID : BUS_ERROR_PEEK; }

uint32_t windrv_io_read_byte(uint32_t addr) {
    if (is_port(addr)) return WINDRV_PORT_ID;
    mem_bus_error_read(addr);
    return 0;
}

// The byte written is ignored: windrv_dispatch takes the command from D0.
void windrv_io_write_byte(uint32_t addr, uint32_t) {
    if (is_port(addr)) windrv_dispatch();
    else mem_bus_error_write(addr);
}

// Every argument is read from the header before the host is touched, and
// the result written after, so a fault in either leaves no host file half
// changed.
void windrv_dispatch() {
    uint32_t cmd = cpu_d(0) & PORT_COMMAND_MASK;
    // D0 is cleared before the lookup, so an unknown command also leaves it zero.
    cpu_d(0) = 0;
    // Unsigned arithmetic makes a command below WINDRV_CMD_INIT wrap to a huge index, which the
    // bound check rejects along with any command past the table.
    uint32_t index = (cmd & ~uint32_t(WINDRV_CMD_ALIAS)) - WINDRV_CMD_INIT;
    if (index >= std::size(COMMANDS)) return;
    const CommandEntry& c = COMMANDS[index];
    WinDrvRequest r;
    r.a5 = cpu_a(5);
    r.unit = uint8_t(mem_read_byte_c(r.a5 + REQ_UNIT));
    r.byte13 = uint8_t(mem_read_byte_c(r.a5 + REQ_BYTE13));
    r.arg1 = mem_read_long_c(r.a5 + REQ_ARG1);
    r.arg2 = mem_read_long_c(r.a5 + REQ_ARG2);
    r.arg3 = mem_read_long_c(r.a5 + REQ_ARG3);
    // A unit is usable only if it is below the scanned count and its root opened. Otherwise the
    // command function is not called.
    bool usable = !c.needs_unit || (r.unit < s_unit_count && s_roots[r.unit].is_open());
    int32_t result = usable ? c.run(r) : c.refused;
    // The result overwrites arg2 only after every argument has been read into r.
    if (c.write == ResultWrite::Value) mem_write_long_c(uint32_t(result), r.a5 + REQ_ARG2);
}

void windrv_put_byte13(const WinDrvRequest& r, uint8_t value) { mem_write_byte_c(value, r.a5 + REQ_BYTE13); }

bool windrv_longname() { return g_settings.longname != 0; }

const ConfinedRoot& windrv_root(unsigned unit) { return s_roots[unit]; }

// Roots past WINDRV_MAX_UNITS are dropped. The list takes effect at the next windrv_scan_drives.
void windrv_set_roots(std::vector<std::string> roots) {
    if (roots.size() > WINDRV_MAX_UNITS) roots.resize(WINDRV_MAX_UNITS);
    s_root_paths = std::move(roots);
}

const std::vector<std::string>& windrv_roots() { return s_root_paths; }

void windrv_scan_drives() {
    // Every slot is closed first, including those beyond the new count, so no root from an earlier
    // scan stays open.
    for (ConfinedRoot& root : s_roots) root.close();
    s_unit_count = unsigned(s_root_paths.size());
    for (unsigned i = 0; i < s_unit_count; i++) s_roots[i].open(s_root_paths[i]);
}

unsigned windrv_unit_count() { return s_unit_count; }

bool windrv_reachable(uint32_t addr, uint32_t length) { return dma_host_pointer(addr, length) != nullptr; }

uint8_t* windrv_guest_ram(uint32_t addr, uint32_t length) {
    // The sum is taken in 64 bits so that a range near the top of the address space cannot wrap.
    // For example, addr 0xFFFFFFF0 with length 0x20 is rejected instead of passing.
    if (!g_machine.main_ram || uint64_t(addr) + length > g_machine.main_ram_size) return nullptr;
    return g_machine.main_ram + addr;
}

void windrv_guest_read(uint32_t addr, uint8_t* dst, uint32_t length) {
    if (const uint8_t* ram = windrv_guest_ram(addr, length)) {
        std::memcpy(dst, ram, length);
        return;
    }
    // A range not wholly inside main RAM goes byte by byte through the bus.
    for (uint32_t i = 0; i < length; i++) dst[i] = uint8_t(mem_read_byte_c(addr + i));
}

void windrv_guest_write(uint32_t addr, const uint8_t* src, uint32_t length) {
    if (uint8_t* ram = windrv_guest_ram(addr, length)) {
        std::memcpy(ram, src, length);
        return;
    }
    for (uint32_t i = 0; i < length; i++) mem_write_byte_c(src[i], addr + i);
}

WinDrvFreeSpace windrv_free_space(uint64_t total_bytes, uint64_t free_bytes) {
    uint32_t sector = DSKFRE_SECTOR, cluster = 1;
    // Cluster sectors double up to 0x8000, then sector bytes double, until the total fits in
    // 0xFFFF clusters. For 1 GiB: 1073741824 / 512 gives 2097152 clusters, and doubling the
    // cluster six times (to 64 sectors) gives 32768 clusters.
    while (total_bytes / (uint64_t(sector) * cluster) > DSKFRE_MAX_CLUSTERS) {
        if (cluster < DSKFRE_MAX_WORD_POWER) cluster *= 2;
        else if (sector < DSKFRE_MAX_WORD_POWER) sector *= 2;
        else break;
    }
    const uint64_t cluster_bytes = uint64_t(sector) * cluster;
    WinDrvFreeSpace out;
    out.total_clusters = uint16_t(std::min(total_bytes / cluster_bytes, DSKFRE_MAX_CLUSTERS));
    // Free clusters never exceed the total. In the 1 GiB example, 100 MiB free gives 104857600 /
    // 32768 = 3200 clusters.
    out.free_clusters = uint16_t(std::min<uint64_t>(free_bytes / cluster_bytes, out.total_clusters));
    out.cluster_sectors = uint16_t(cluster);
    out.sector_bytes = uint16_t(sector);
    // The result is the free bytes at cluster granularity, capped at INT32_MAX. In the example
    // that is 3200 × 32768 = 104857600.
    out.result = int32_t(std::min<uint64_t>(out.free_clusters * cluster_bytes, INT32_MAX));
    return out;
}

int32_t windrv_cmd_dskfre(const WinDrvRequest& r) {
    struct statvfs fs;
    // On a failed fstatvfs nothing is written at arg1, and the result is 0.
    if (fstatvfs(windrv_root(r.unit).fd(), &fs) != 0) return 0;
    const WinDrvFreeSpace space =
        windrv_free_space(uint64_t(fs.f_blocks) * fs.f_frsize, uint64_t(fs.f_bavail) * fs.f_frsize);
    mem_write_word_c(space.free_clusters, r.arg1 + DSKFRE_FREE);
    mem_write_word_c(space.total_clusters, r.arg1 + DSKFRE_TOTAL);
    mem_write_word_c(space.cluster_sectors, r.arg1 + DSKFRE_CLUSTER);
    mem_write_word_c(space.sector_bytes, r.arg1 + DSKFRE_BYTES);
    return space.result;
}
