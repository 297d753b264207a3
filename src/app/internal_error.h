// An error of the program's own that reached the top: an exception that
// escaped a run (out of memory, a fault in its code).
#pragma once

#include <string_view>

// Says the error on stderr and ends the run in order as far as it still
// can: "sram.ram" and "access.dat" saved (when the machine ran), the
// settings (when they were read), the ".DIM" images written back, the sound
// stopped and a --wav written. Answers the exit status: EXIT_UNSAVED when one
// of those could not be saved, else EXIT_RUN_FAILED.
int app_end_on_internal_error(std::string_view what);
