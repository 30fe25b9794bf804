// What the fuzz targets share: loading bytes as a picture or a mask, the size cap that keeps
// one input fast, a scratch folder for outputs, and the rules every run is checked against.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "base/FormatTable.h"
#include "base/Status.h"
#include "doc/PIXMILLDoc.h"

namespace pixmill::fuzz {

// Ends the process with `rule` on stderr when `holds` is false; libFuzzer records the
// input as a crash.
void Require(bool holds, std::string_view rule);

// Loads `file` with the BMP or PNG loader into the picture (show 0) or the mask (show 1),
// whatever the bytes begin with, so that every input reaches a loader.
Status LoadInto(CPIXMILLDoc& doc, std::span<const uint8_t> file, bool png, int show);

// False when the file's header states a picture within the program's limits but of more
// than `maxPixels` pixels: such a picture is valid, only slow, and is left out so that one
// input stays well under a second. Headers beyond the limits pass, so their refusal is
// exercised; so do files whose headers do not parse.
bool StatedSizeFits(std::span<const uint8_t> file, bool png, int64_t maxPixels);

// A folder of this process's own, removed when the process ends.
const std::filesystem::path& ScratchFolder();

// The document has no conversion running and no cancel pending.
void RequireIdle(const CPIXMILLDoc& doc);

// Makes the document run its conversions on the calling thread: many conversions an input
// then cost no thread starts. The worker thread itself is the ThreadSanitizer tests' part.
void ConvertOnThisThread(CPIXMILLDoc& doc);

// Converts the document's picture to `format` and `kind` in the scratch folder and checks the
// result: succeeded, or failed with a message; never cancelled; the document idle.
void ConvertAndCheck(CPIXMILLDoc& doc, const FormatInfo& format, int kind);

// No temporary file is left in the scratch folder: every run put its files in place or
// removed them.
void RequireNoTemporaries();

}  // namespace pixmill::fuzz
