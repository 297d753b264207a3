// Host drive folders: a guest path resolved beneath a unit's folder (each
// component as spelled, else its first ASCII-case-insensitive match in byte
// order) and folder listings in the emulated system's terms.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/confined_root.h"
#include "host/dos_time.h"

inline constexpr uint8_t DOS_ATTR_READ_ONLY = 0x01;
inline constexpr uint8_t DOS_ATTR_HIDDEN = 0x02;
inline constexpr uint8_t DOS_ATTR_SYSTEM = 0x04;
inline constexpr uint8_t DOS_ATTR_VOLUME = 0x08;
inline constexpr uint8_t DOS_ATTR_DIRECTORY = 0x10;
inline constexpr uint8_t DOS_ATTR_ARCHIVE = 0x20;
// Host permissions: read-only is no write permission for anyone.
inline constexpr mode_t HOST_ALL_WRITE = S_IWUSR | S_IWGRP | S_IWOTH;
inline constexpr mode_t HOST_PERMISSION_BITS = 07777;

// A file or folder as a listing shows it.
struct HostEntry {
    std::string sjis;  // the name, Shift-JIS
    std::string host;  // the name on the host
    uint8_t attribute;
    DosTime time;
    uint32_t size;  // low 32 bits; 0 for a folder
};

// The emulated system's attribute of a file or folder: $10 or $20, and
// $01 when the owner may not write.
uint8_t windrv_host_attribute(const struct stat& st);
HostEntry windrv_entry_of(std::string sjis, std::string host, const struct stat& st);

// A folder resolved beneath the root: its path ("" for the root) and an
// open descriptor. False when a component is missing, is no folder or
// lies outside.
struct HostDir {
    std::string rel;
    UniqueFd fd;
};
bool windrv_resolve_dir(const ConfinedRoot& root, const std::vector<std::string>& dirs, HostDir& out);

// The name in the folder that stands for utf8: itself when present, else
// the first ASCII-case-insensitive match; "" when none.
std::string windrv_find_name(const HostDir& dir, const std::string& utf8);

// Walk order: "." and ".." first, then by Shift-JIS name.
bool windrv_walk_before(std::string_view a, std::string_view b);

// Part of a folder's listing: the entries whose Shift-JIS names match the
// pattern and come after `after` in walk order (all when null), files and
// folders only (symlinks followed while they stay beneath the root, names
// Shift-JIS cannot show left out), "." and ".." never in the root. At most
// `limit` names are looked at, the first in walk order; `complete` when no
// name was left out for the limit, else `last` is the last name looked at.
struct HostListing {
    std::vector<HostEntry> entries;  // in walk order
    bool complete = true;
    std::string last;
    size_t names_read = 0;  // from the folder, to make it
};

struct HostDirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using HostDirStream = std::unique_ptr<DIR, HostDirCloser>;

// A part made a little at a time, its folder's stream held between the
// steps: each name read, each kept one put in walk order and each looked at
// on the host is one step of work. The names are read first, the first
// `limit` in walk order kept (in a heap: never more); then they are
// ordered, then looked at.
class HostListingScan {
public:
    struct Name {
        std::string sjis, host;
    };
    // Which of the entries looked at the part holds (all when empty).
    using Wanted = std::function<bool(const HostEntry&)>;
    // Starts it over the folder (the scan takes the descriptor); false
    // when the folder cannot be read.
    bool start(HostDir dir, std::string_view pattern, const std::string* after, size_t limit, Wanted wanted = {});
    bool started() const { return started_; }
    // Up to `work` more steps; true once the part is made.
    bool advance(const ConfinedRoot& root, size_t work);
    // The part, once advance answered true; the scan is over.
    HostListing take();
    // What it holds now, in bytes.
    uint64_t bytes() const;

private:
    void consider(std::string sjis, std::string_view host);

    bool started_ = false;
    HostDir dir_;
    HostDirStream stream_;  // until the folder was read to its end
    std::string pattern_;
    std::string after_;
    bool has_after_ = false;
    size_t limit_ = 0;
    Wanted wanted_;
    std::vector<Name> names_;
    uint64_t name_bytes_ = 0;
    size_t heap_size_ = 0;  // of the names, those not yet in walk order
    size_t looked_ = 0;     // of the names, looked at on the host
    HostListing out_;
};
// The whole listing.
bool windrv_list_dir(const ConfinedRoot& root, const HostDir& dir, std::string_view pattern,
                     std::vector<HostEntry>& out);

// rel/name, or name when rel is the root.
std::string windrv_join(const std::string& rel, const std::string& name);
