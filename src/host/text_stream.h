// Text read from a regular file or from a pipe (a FIFO, or /dev/stdin fed
// by one), line by line with read_bounded_line.
#pragma once

#include <cstdio>
#include <string>

// Opens path for reading as text: a regular file as fopen_regular_text
// opens it; a FIFO or pipe without blocking the open, its reads waiting for
// a writer and its data until an AC plug signal comes, when the read fails
// (ferror, errno EINTR). A UTF-8 byte-order mark at the start is passed
// over. A folder is refused (nullptr, errno EISDIR), a device or anything
// else too (EPERM).
std::FILE* fopen_text_stream(const std::string& path);
