// Test support: every floppy drive empty, and the message boxes kept in
// g_kept_boxes instead of shown, until the guard goes; then the drives'
// media are closed (a written ".DIM" goes back), the slots cleared and the
// boxes shown again.
#pragma once

#include <string>
#include <vector>

#include "host/message_box.h"
#include "storage/drive_slots.h"

inline std::vector<std::string> g_kept_boxes;

class EmptyDrivesKeptBoxes {
public:
    EmptyDrivesKeptBoxes() {
        for (FdMedia& slot : g_fd_media) slot = FdMedia{FD_NO_DISK, FD_NO_DISK, 0, 0, 0, 0, 0, 0};
        g_kept_boxes.clear();
        g_message_box_backend = keep;
    }
    ~EmptyDrivesKeptBoxes() {
        panel_close_media();
        for (FdMedia& slot : g_fd_media) slot = FdMedia{};
        g_message_box_backend = host_message_box_show;
        host_message_box_flush();
    }
    EmptyDrivesKeptBoxes(const EmptyDrivesKeptBoxes&) = delete;
    EmptyDrivesKeptBoxes& operator=(const EmptyDrivesKeptBoxes&) = delete;

private:
    static MessageBoxAnswer keep(const char* text, const char*, MessageBoxKind) {
        g_kept_boxes.emplace_back(text);
        return MB_ANSWER_OK;
    }
};
