/*
 * Ends a run after an escaped exception: the message goes to stderr, then the machine stops,
 * settings are saved if they were read, media are closed, sound output is finished and pending
 * boxes are flushed, and the exit status follows from what was saved.
 */
#include "app/internal_error.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "app/config_file.h"
#include "app/headless.h"
#include "host/message_box.h"
#include "host/paths.h"
#include "machine/startup.h"
#include "sound/sound_host.h"
#include "storage/drive_slots.h"

int app_end_on_internal_error(std::string_view what) {
    std::string said(what);
    // Control bytes and DEL become '?', so a newline in the message cannot split the stderr line.
    for (char& c : said)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    std::fprintf(stderr, "zolm: internal error: %s; the run ends in order\n", said.c_str());
    init_stop();
    // Settings never read count as saved: with cfg_loaded() false, cfg_save() is never called.
    const bool settings_saved = !cfg_loaded() || cfg_save();
    panel_close_media();
    if (!sound_host_finish())
        std::fprintf(stderr, "zolm: the sound output asked for (--wav) could not be written: %s\n",
                     write_error_text(errno, sound_host_wav()).c_str());
    host_message_box_flush();
    if (init_files_unsaved() || !settings_saved || panel_write_back_failed()) return EXIT_UNSAVED;
    return EXIT_RUN_FAILED;
}
