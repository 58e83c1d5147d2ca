#pragma once

#include <string>

#include "engine/pal_entry.h"
#include "files/file_messages.h"
#include "palette/pal_contents.h"

enum class pal_file_result {
    ok,
    cannot_open,  // the file cannot be opened, or its version record is broken; or a save failed
    invalid,      // short or empty, a point colour with a non-zero flags byte, or broken groups
};

// The message for a result ("" for ok).
const char* pal_file_message(pal_file_result result);

// Reads a palette file by the rules of the load command: version record optional, then the
// 168-byte record. `out` is changed only when the result is ok (UI thread).
pal_file_result load_palette(const std::string& path, Pal_Contents& out);

// Writes the version record and the record (173 bytes) through a temporary file renamed into
// place; cannot_open when the file cannot be created or any write or the rename fails (the file
// that was there stays as it was).
pal_file_result save_palette(const std::string& path, const Pal_Contents& pc);

// The record at start-up: the file's record when it loads (the flags bytes are not tested
// there), else the built-in default. A short, empty or broken file counts as missing.
Pal_Contents startup_palette(const std::string& path = "default.pal");

// The eight swatches of the settings dialog at start-up: col[0]..col[6] and col[11].
void startup_swatches(const Pal_Contents& pc, pal_entry stockcol[8]);
