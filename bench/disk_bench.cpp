// Disk calls: the floppy workers a guest calls most (read, write, drive
// check) on a raw image and a converted ".DIM", in microseconds a call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/cpu_regs.h"
#include "machine/machine.h"
#include "storage/disk_iocs.h"
#include "storage/drive_slots.h"
#include "support/machine_map.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t BUFFER = 0x10000, SECTOR_BYTES = 1024;
constexpr uint32_t FLOPPY_DRIVE_0 = 0x9000, CYLINDER_10_SECTOR_1 = 0x030A0001;
constexpr uint32_t DRVCHK_STATUS = 0;

// An image of 154 tracks in a folder of its own, named `name`, in drive 0.
fs::path insert_image(const char* name, bool dim) {
    static const fs::path temp = fs::temp_directory_path();  // before TMPDIR names the folder
    std::string tmpl = (temp / "zolm-bench-disk-XXXXXX").string();
    if (!mkdtemp(tmpl.data()) || !machine_map_install(0x400000)) std::abort();
    setenv("TMPDIR", tmpl.c_str(), 1);
    const fs::path p = fs::path(tmpl) / name;
    std::ofstream out(p, std::ios::binary);
    if (dim) out << std::string(256, '\0');
    out << std::string(154 * 8192, '\x11');
    out.close();
    if (!panel_insert_image(p.string(), 0).empty()) std::abort();
    return tmpl;
}

uint32_t call(uint32_t (*worker)(), uint32_t d2, uint32_t d3) {
    cpu_d(1) = FLOPPY_DRIVE_0;
    cpu_d(2) = d2;
    cpu_d(3) = d3;
    cpu_a(1) = BUFFER;
    return worker();
}

void BM_DiskCalls(benchmark::State& state) {
    const fs::path folder = insert_image(state.range(0) ? "disk.dim" : "disk.xdf", state.range(0) != 0);
    bool ok = true;
    for (auto _ : state) {
        ok &= call(disk_iocs_b_read, CYLINDER_10_SECTOR_1, SECTOR_BYTES) == 10;
        ok &= call(disk_iocs_b_write, CYLINDER_10_SECTOR_1, SECTOR_BYTES) == 10;
        ok &= call(disk_iocs_b_drvchk, DRVCHK_STATUS, 0) == DISK_CHECK_WRITABLE;
    }
    if (!ok) state.SkipWithError("a disk call failed");
    panel_close_media();
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_DiskCalls)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
