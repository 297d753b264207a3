/*
 * Resolves guest folder paths beneath a unit's confined root and builds folder listings in walk
 * order. windrv_resolve_dir opens one component at a time through the root, and windrv_find_name
 * picks each component's host spelling. HostListingScan::advance runs three phases. It reads names
 * from a duplicated directory stream, keeping at most limit matching names in a heap. Once the
 * stream ends it sorts them by popping the heap, then stats each one and turns files and folders
 * into entries. Each start adds to g_windrv.listings, and each name read adds to
 * g_windrv.names_read.
 */
#include "storage/windrv_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <memory>

#include "host/sjis_text.h"
#include "storage/windrv.h"
#include "storage/windrv_names.h"

namespace {

constexpr std::string_view SELF = ".", PARENT = "..";

// A stream over the folder behind fd (the descriptor stays the caller's).
HostDirStream open_stream(const HostDir& dir) {
    // fdopendir takes ownership of the descriptor it gets, so a duplicate is handed over and the
    // caller's fd stays open.
    int copy = fcntl(dir.fd.get(), F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return {};
    DIR* d = fdopendir(copy);
    if (!d) {
        close(copy);
        return {};
    }
    // The duplicate shares its directory offset with dir.fd, so the stream is rewound to begin at
    // the first entry whatever an earlier stream left.
    rewinddir(d);
    return HostDirStream(d);
}

// The host's view of an entry: a symlink followed only beneath the root.
bool stat_entry(const ConfinedRoot& root, const HostDir& dir, const char* name, struct stat& st) {
    // The entry is looked at without following a link; only a symlink's target is opened through
    // the root, so a link leading outside fails and the entry is dropped.
    if (fstatat(dir.fd.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISLNK(st.st_mode)) return true;
    UniqueFd target = root.open_beneath(windrv_join(dir.rel, name), O_PATH);
    return target && fstat(target.get(), &st) == 0;
}

bool shown_kind(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode); }

}  // namespace

std::string windrv_join(const std::string& rel, const std::string& name) {
    return rel.empty() ? name : rel + '/' + name;
}

uint8_t windrv_host_attribute(const struct stat& st) {
    uint8_t a = S_ISDIR(st.st_mode) ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
    // Only the owner's write bit counts: a file with mode 0444 gives $21, a folder with mode 0755
    // gives $10.
    if (!(st.st_mode & S_IWUSR)) a |= DOS_ATTR_READ_ONLY;
    return a;
}

HostEntry windrv_entry_of(std::string sjis, std::string host, const struct stat& st) {
    HostEntry e;
    e.sjis = std::move(sjis);
    e.host = std::move(host);
    e.attribute = windrv_host_attribute(st);
    e.time = dos_time_from_host(st.st_mtime);
    // Only the low 32 bits of the size are kept, so a file of 4 GiB plus 5 bytes shows size 5.
    e.size = S_ISDIR(st.st_mode) ? 0 : uint32_t(uint64_t(st.st_size));
    return e;
}

bool windrv_resolve_dir(const ConfinedRoot& root, const std::vector<std::string>& dirs, HostDir& out) {
    out.rel.clear();
    out.fd = root.open_beneath("", O_RDONLY | O_DIRECTORY);
    if (!out.fd) return false;
    for (const std::string& part : dirs) {
        std::string name = windrv_find_name(out, part);
        if (name.empty()) return false;
        std::string rel = windrv_join(out.rel, name);
        UniqueFd fd = root.open_beneath(rel, O_RDONLY | O_DIRECTORY);
        if (!fd) return false;
        out.rel = std::move(rel);
        out.fd = std::move(fd);
    }
    return true;
}

std::string windrv_find_name(const HostDir& dir, const std::string& utf8) {
    struct stat st;
    // The exact spelling wins whenever fstatat finds it. Otherwise, ties among case-insensitive
    // matches go to the smallest byte string, so "README" beats "ReadMe" because 'E' is less than
    // 'e'.
    if (fstatat(dir.fd.get(), utf8.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return utf8;
    HostDirStream stream = open_stream(dir);
    if (!stream) return {};
    std::string best;
    while (dirent* e = readdir(stream.get())) {
        std::string_view n = e->d_name;
        if (n == SELF || n == PARENT || !windrv_ascii_iequal(n, utf8)) continue;
        if (best.empty() || n < best) best = n;
    }
    return best;
}

bool windrv_walk_before(std::string_view a, std::string_view b) {
    // The rank puts ".." before "!A" even though '!' sorts below '.' as a byte.
    auto rank = [](std::string_view n) { return n == SELF ? 0 : n == PARENT ? 1 : 2; };
    const int ra = rank(a), rb = rank(b);
    return ra != rb ? ra < rb : a < b;
}

bool HostListingScan::start(HostDir dir, std::string_view pattern, const std::string* after, size_t limit,
                            Wanted wanted) {
    *this = HostListingScan();
    HostDirStream stream = open_stream(dir);
    if (!stream) return false;
    g_windrv.listings++;
    started_ = true;
    dir_ = std::move(dir);
    stream_ = std::move(stream);
    pattern_ = pattern;
    has_after_ = after != nullptr;
    if (after) after_ = *after;
    // A limit of 0 is taken as 1, so a full heap always has a front to compare against.
    limit_ = std::max<size_t>(limit, 1);
    wanted_ = std::move(wanted);
    if (!dir_.rel.empty())
        for (std::string_view d : {SELF, PARENT}) consider(std::string(d), d);
    return true;
}

namespace {

// Heap order: the name last in walk order on top.
bool walk_order(const HostListingScan::Name& a, const HostListingScan::Name& b) {
    // Using walk order as less-than makes the heap's front the name last in walk order, which is
    // the one to evict.
    return windrv_walk_before(a.sjis, b.sjis);
}

}  // namespace

// Kept while it is among the first `limit` names read so far.
void HostListingScan::consider(std::string sjis, std::string_view host) {
    if ((has_after_ && !windrv_walk_before(after_, sjis)) || !windrv_wild_match(pattern_, sjis)) return;
    // Once the heap is full, the part is incomplete even if the new name gets in. For example,
    // with limit 2 holding "A" and "C", "B" evicts "C" and "D" is dropped.
    if (names_.size() == limit_) {
        out_.complete = false;
        if (!windrv_walk_before(sjis, names_.front().sjis)) return;
        std::pop_heap(names_.begin(), names_.end(), walk_order);
        name_bytes_ -= names_.back().sjis.size() + names_.back().host.size();
        names_.pop_back();
    }
    name_bytes_ += sjis.size() + host.size();
    names_.push_back({std::move(sjis), std::string(host)});
    std::push_heap(names_.begin(), names_.end(), walk_order);
}

bool HostListingScan::advance(const ConfinedRoot& root, size_t work) {
    if (!started_) return false;
    std::string sjis;
    for (; work > 0 && stream_; work--) {
        const dirent* e = readdir(stream_.get());
        if (!e) {
            // At the end of the folder the stream is closed, and every kept name is marked as
            // still to be ordered.
            stream_.reset();
            heap_size_ = names_.size();
            break;
        }
        out_.names_read++;
        g_windrv.names_read++;
        std::string_view n = e->d_name;
        // Names that cannot be turned into Shift-JIS are counted as read but are never kept.
        if (n == SELF || n == PARENT || !utf8_to_sjis(n, sjis)) continue;
        consider(sjis, n);
    }
    // The kept names in walk order, one taken off the heap at each step.
    for (; work > 0 && !stream_ && heap_size_ > 0; work--) {
        // Each pop moves the heap's last name in walk order just past the shrinking heap, so the
        // vector ends ascending.
        std::pop_heap(names_.begin(), names_.begin() + std::ptrdiff_t(heap_size_--), walk_order);
        // The greatest kept name is recorded as `last` only when names were left out, so a later
        // part can resume after it.
        if (heap_size_ == 0 && !out_.complete) out_.last = names_.back().sjis;
    }
    const bool dots = !dir_.rel.empty();
    struct stat st;
    for (; work > 0 && !stream_ && heap_size_ == 0 && looked_ < names_.size(); work--) {
        Name& n = names_[looked_++];
        const bool dot = dots && (n.host == SELF || n.host == PARENT);
        // Both "." and ".." take the folder's own status.
        if (dot ? fstat(dir_.fd.get(), &st) != 0 : !stat_entry(root, dir_, n.host.c_str(), st) || !shown_kind(st))
            continue;
        HostEntry e = windrv_entry_of(std::move(n.sjis), std::move(n.host), st);
        // Entries refused by wanted_ still cost a step.
        if (!wanted_ || wanted_(e)) out_.entries.push_back(std::move(e));
    }
    return !stream_ && heap_size_ == 0 && looked_ == names_.size();
}

HostListing HostListingScan::take() {
    HostListing out = std::move(out_);
    *this = HostListingScan();
    return out;
}

uint64_t HostListingScan::bytes() const {
    uint64_t b = names_.capacity() * sizeof(Name) + name_bytes_ + out_.entries.capacity() * sizeof(HostEntry);
    return b + pattern_.capacity() + after_.capacity();
}

bool windrv_list_dir(const ConfinedRoot& root, const HostDir& dir, std::string_view pattern,
                     std::vector<HostEntry>& out) {
    // start takes ownership of its HostDir, so the caller's descriptor is duplicated.
    HostDir own{dir.rel, UniqueFd(fcntl(dir.fd.get(), F_DUPFD_CLOEXEC, 0))};
    HostListingScan scan;
    // With SIZE_MAX as both limit and work, one advance call finishes all three phases.
    if (!own.fd || !scan.start(std::move(own), pattern, nullptr, SIZE_MAX)) return false;
    scan.advance(root, SIZE_MAX);
    out = scan.take().entries;
    return true;
}
