// Lines from the console debugger's input: whole lines whatever their
// length. A window's idle hook runs before each line is taken and while
// none is there.
#pragma once

#include <string>

#include "debugger/debugger.h"  // DbgIdleHook

class DbgLineReader {
public:
    explicit DbgLineReader(int fd, DbgIdleHook idle = nullptr) : fd_(fd), idle_(idle), ended_(fd < 0) {}
    // The next line without its line end (and without a CR before it);
    // false at the end of the input or on a read error.
    bool next(std::string& line);
private:
    int fd_;
    DbgIdleHook idle_;
    std::string pending_;
    size_t scanned_ = 0;  // bytes of pending_ known to hold no line end
    bool ended_;
};

// How long the input is waited for without a hook, between the checks for
// an AC plug signal.
inline constexpr uint32_t DBG_IDLE_PERIOD_MS = 100;
