// Directory searches: search-first lists the folder and keeps the first
// matches while the search has its entry in the ring, search-next walks
// them; while it does, the part after them is made a little at each step,
// so that it is ready when they are used up.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/bus.h"
#include "host/sjis_text.h"
#include "storage/windrv_dir.h"
#include "storage/windrv_internal.h"
#include "storage/windrv_names.h"
#include "storage/windrv_scan.h"

namespace {

// Search buffer.
constexpr uint32_t FILES_SIZE = 53;
constexpr uint32_t FILES_STATUS = 1;
constexpr uint32_t FILES_MARK = 2;   // 0, 0, 0, $A1, 0, $0F
constexpr uint32_t FILES_MATCH = 8;  // 32 x the number of the match
constexpr uint32_t FILES_ATTRIBUTE = 21;
constexpr uint32_t FILES_TIME = 22;
constexpr uint32_t FILES_DATE = 24;
constexpr uint32_t FILES_SIZE_FIELD = 26;
constexpr uint32_t FILES_NAME = 30;
constexpr uint32_t FILES_NAME_SIZE = 23;
constexpr uint8_t FILES_MARK_BYTES[6] = {0, 0, 0, 0xA1, 0, 0x0F};
constexpr uint32_t FILES_MATCH_STEP = 32;
constexpr uint8_t VOLUME_QUERY_MASK = 0x38;

// Each search in the ring keeps a part of its folder's listing while it
// has its entry: the next names of its walk, at most s_window of them.
// All the parts kept together stay within a bound: beyond it those of the
// searches continued longest ago go first. A search whose part is used up
// or gone lists its folder again after the last name it looked at (or
// handed out), so a walk goes on where it was, whatever was deleted.
constexpr uint64_t KEPT_BYTES = uint64_t(64) << 20;
constexpr size_t WINDOW_NAMES = 16384;
// Passes over the folder for one match, where every name looked at was
// left out (other kinds, names the system cannot take).
constexpr int LISTING_PASSES = 1024;
// The part after the kept one is made while the first half of the kept
// one is handed out, a share of it at each step; never less than this.
constexpr size_t LEAST_WORK_PER_STEP = 64;
size_t s_window = WINDOW_NAMES;

struct Kept {
    bool listed = false;
    bool complete = true;     // no name after the part
    uint64_t bytes = 0;       // counted in s_kept_bytes
    uint64_t part_bytes = 0;  // of the part itself
    std::vector<HostEntry> matches;
    size_t next = 0;             // the match handed out next
    std::string last;            // the last name looked at, when not complete
    HostListingScan after_part;  // the part after this one, being made
    size_t work_per_step = 0;
};
Kept s_kept[WINDRV_SEARCHES];
uint64_t s_kept_bytes;  // of all the parts kept
// The last name each search handed out, while it has handed one out.
struct Place {
    bool any = false;
    std::string name;
};
Place s_place[WINDRV_SEARCHES];

void forget(uint32_t slot) {
    Kept& k = s_kept[slot];
    s_kept_bytes -= k.bytes;
    k = Kept{};
}

// The kept part of the search continued longest ago, other than slot.
bool forget_oldest_but(uint32_t slot) {
    uint32_t oldest = WINDRV_SEARCHES;
    for (uint32_t i = 0; i < WINDRV_SEARCHES; i++) {
        if (i == slot || !s_kept[i].listed) continue;
        if (oldest == WINDRV_SEARCHES || g_windrv.searches[i].last_used < g_windrv.searches[oldest].last_used)
            oldest = i;
    }
    if (oldest == WINDRV_SEARCHES) return false;
    forget(oldest);
    return true;
}

// What the slot's part (and the part being made after it) holds now, the
// others forgotten where all of them go beyond the bound.
void account(uint32_t slot) {
    Kept& k = s_kept[slot];
    const uint64_t bytes = k.part_bytes + k.after_part.bytes();
    s_kept_bytes += bytes - k.bytes;
    k.bytes = bytes;
    while (s_kept_bytes > KEPT_BYTES && forget_oldest_but(slot)) {}
}

// The folder a search walks, resolved, and the pattern of its names.
bool search_folder(const WinDrvSearch& s, HostDir& dir, std::string& pattern) {
    GuestName name;
    if (!windrv_namests_path(s.namests, true, name)) return false;
    std::string ignored;
    if (!windrv_component_to_host(name.name, true, ignored)) return false;
    if (!windrv_resolve_dir(windrv_root(s.unit), name.dirs, dir)) return false;
    pattern = std::move(name.name);
    return true;
}

bool usable(const WinDrvSearch& s) { return s.unit < windrv_unit_count() && windrv_root(s.unit).is_open(); }

// Of the listing a search walks, the names it hands out: folders when it
// asks for them, other entries when it asks for files, never a name the
// emulated system cannot take.
HostListingScan::Wanted asked_by(const WinDrvSearch& s) {
    return [attribute = s.attribute](const HostEntry& e) {
        uint8_t wanted = (e.attribute & DOS_ATTR_DIRECTORY) ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
        return (attribute & wanted) && windrv_name_is_legal(e.sjis);
    };
}

void keep(uint32_t slot, HostListing&& part) {
    forget(slot);
    Kept& k = s_kept[slot];
    k.listed = true;
    k.complete = part.complete;
    k.matches = std::move(part.entries);
    k.last = std::move(part.last);
    k.part_bytes = sizeof(Kept) + k.last.capacity();
    for (HostEntry& e : k.matches) {
        e.host = std::string();
        k.part_bytes += sizeof e + e.sjis.capacity();
    }
    if (!k.complete) {
        const WinDrvSearch& s = g_windrv.searches[slot];
        HostDir dir;
        std::string pattern;
        if (search_folder(s, dir, pattern) &&
            k.after_part.start(std::move(dir), pattern, &k.last, s_window, asked_by(s))) {
            // Reading the folder again, ordering and looking up a part's
            // names, done by the time half of this part is handed out.
            const size_t work = part.names_read + 2 * s_window, steps = std::max<size_t>(k.matches.size() / 2, 1);
            k.work_per_step = std::max((work + steps - 1) / steps, LEAST_WORK_PER_STEP);
        }
    }
    account(slot);
}

// The entry a search-first with this buffer takes.
uint32_t entry_for(uint32_t buffer) {
    uint32_t pick = 0;
    for (uint32_t i = 0; i < WINDRV_SEARCHES; i++) {
        const WinDrvSearch& s = g_windrv.searches[i];
        if (s.used && s.buffer == buffer) return i;
        const WinDrvSearch& p = g_windrv.searches[pick];
        if (p.used && (!s.used || s.last_used < p.last_used)) pick = i;
    }
    return pick;
}

// The search a search-next with this buffer continues, or WINDRV_SEARCHES.
uint32_t search_of(uint32_t buffer) {
    for (uint32_t i = 0; i < WINDRV_SEARCHES; i++)
        if (g_windrv.searches[i].used && g_windrv.searches[i].buffer == buffer) return i;
    return WINDRV_SEARCHES;
}

// The next part of the listing a search walks, after `after`: the one made
// while the kept part was handed out, or else listed now.
bool next_part(uint32_t slot, const std::string* after, HostListing& part) {
    const WinDrvSearch& s = g_windrv.searches[slot];
    HostListingScan& made = s_kept[slot].after_part;
    if (!usable(s)) return false;
    if (!made.started()) {
        HostDir dir;
        std::string pattern;
        if (!search_folder(s, dir, pattern) || !made.start(std::move(dir), pattern, after, s_window, asked_by(s)))
            return false;
    }
    made.advance(windrv_root(s.unit), SIZE_MAX);
    part = made.take();
    return true;
}

void copy_name(uint8_t* field, std::string_view name) {
    std::memset(field, 0, FILES_NAME_SIZE);
    std::memcpy(field, name.data(), sjis_cut(name, FILES_NAME_SIZE));
}

// Match e as number n into the search buffer, or the end mark.
int32_t report(uint32_t buffer, const HostEntry* e, uint32_t n) {
    uint8_t b[FILES_SIZE];
    windrv_guest_read(buffer, b, FILES_SIZE);
    if (!e) {
        b[FILES_STATUS] = 0;
        windrv_guest_write(buffer, b, FILES_SIZE);
        return WINDRV_NOT_FOUND;
    }
    std::memcpy(b + FILES_MARK, FILES_MARK_BYTES, sizeof FILES_MARK_BYTES);
    be_write16(b + FILES_MATCH, FILES_MATCH_STEP * n);
    b[FILES_ATTRIBUTE] = e->attribute;
    be_write16(b + FILES_TIME, e->time.time);
    be_write16(b + FILES_DATE, e->time.date);
    be_write32(b + FILES_SIZE_FIELD, e->size);
    copy_name(b + FILES_NAME, e->sjis);
    windrv_guest_write(buffer, b, FILES_SIZE);
    return WINDRV_OK;
}

// Hands the search's next match out into its buffer, listing its folder
// again where its kept part is used up or gone.
int32_t next_match(uint32_t slot, uint32_t buffer) {
    const WinDrvSearch& s = g_windrv.searches[slot];
    Kept& k = s_kept[slot];
    for (int pass = 0; pass <= LISTING_PASSES; pass++) {
        if (k.listed && k.next < k.matches.size()) {
            const HostEntry& e = k.matches[k.next++];
            s_place[slot] = {true, e.sjis};
            const int32_t result = report(buffer, &e, s.match);
            if (k.after_part.started() && usable(s)) {
                k.after_part.advance(windrv_root(s.unit), k.work_per_step);
                account(slot);
            }
            return result;
        }
        if (k.listed && k.complete) break;
        const std::string* after = k.listed ? &k.last : s_place[slot].any ? &s_place[slot].name : nullptr;
        HostListing part;
        if (!next_part(slot, after, part)) break;
        keep(slot, std::move(part));
    }
    return report(buffer, nullptr, s.match);
}

// The volume label: the unit folder's own name.
int32_t volume_label(const WinDrvRequest& r) {
    std::string label;
    if (!utf8_to_sjis(windrv_root(r.unit).name(), label)) label.clear();
    uint8_t field[FILES_NAME_SIZE];
    copy_name(field, label);
    windrv_guest_write(r.arg2 + FILES_NAME, field, FILES_NAME_SIZE);
    return field[0] ? WINDRV_OK : WINDRV_FAIL;
}

}  // namespace

void windrv_drop_snapshots() {
    for (uint32_t i = 0; i < WINDRV_SEARCHES; i++) forget(i);
}

void windrv_set_search_window(size_t names) { s_window = names ? names : WINDOW_NAMES; }

int32_t windrv_cmd_files(const WinDrvRequest& r) {
    if (!windrv_reachable(r.arg1, WINDRV_NAMESTS_SIZE) || !windrv_reachable(r.arg2, FILES_SIZE)) return WINDRV_FAIL;
    uint32_t slot = entry_for(r.arg2);
    WinDrvSearch& s = g_windrv.searches[slot];
    s = WinDrvSearch{};
    s.buffer = r.arg2;
    s.attribute = r.byte13;
    s.unit = r.unit;
    s.used = 1;
    s.last_used = ++g_windrv.search_clock;
    windrv_guest_read(r.arg1, s.namests, WINDRV_NAMESTS_SIZE);
    forget(slot);
    s_place[slot] = Place{};
    if ((s.attribute & VOLUME_QUERY_MASK) == DOS_ATTR_VOLUME) return volume_label(r);
    return next_match(slot, r.arg2);
}

// A search continued is the newest in the ring again.
int32_t windrv_cmd_nfiles(const WinDrvRequest& r) {
    if (!windrv_reachable(r.arg2, FILES_SIZE)) return WINDRV_NOT_FOUND;
    uint32_t slot = search_of(r.arg2);
    if (slot == WINDRV_SEARCHES) return WINDRV_NOT_FOUND;
    WinDrvSearch& s = g_windrv.searches[slot];
    s.match++;
    s.last_used = ++g_windrv.search_clock;
    return next_match(slot, r.arg2);
}
