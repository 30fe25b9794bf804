// `pixmill-cli batch MANIFEST`: the manifest's conversions on a pool of workers, each entry
// run as `convert` runs it, with its own document.
#pragma once

#include <string>

#include "RunWatch.h"

namespace pixmill::cli {

struct BatchOptions {
    std::string manifest;
    int jobs = 0;  // workers; 0: one a processor
    std::string depfile;
    bool keepGoing = false;
};

// Runs the batch; returns the exit status (0 when every entry succeeded) after printing a
// line for each failure. Throws CommandError when nothing could run (a manifest that
// cannot be read or is wrong, two entries writing one file).
int RunBatch(const BatchOptions& options, CSignalWatch& signals);

}  // namespace pixmill::cli
