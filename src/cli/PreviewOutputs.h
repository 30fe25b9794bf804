// convert's extra outputs: --preview (the picture the written data describes, decoded from
// the files the run wrote) and --diagnose (the input with every pixel the conversion
// changes marked), with the legend of the latter on stderr under --verbose.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "base/OutputFiles.h"
#include "base/Status.h"
#include "doc/TargetPreview.h"

namespace pixmill {

struct PreviewOutputOptions {
    std::string preview;
    std::string diagnose;
    bool verbose = false;

    bool Wanted() const { return !preview.empty() || !diagnose.empty(); }
};

void AddPreviewOptions(CLI::App& command, PreviewOutputOptions& options);

// What the command line asks that cannot be done, found before anything runs: a
// conversion written to a stream, which cannot be read back (a usage error), or two
// outputs that are one file, or an output that is one of the run's files (a failure).
struct PreviewRefusal {
    std::string message;  // empty when nothing stands in the way
    bool usage = false;
};
PreviewRefusal CheckPreviewOutputs(const PreviewOutputOptions& options, const std::string& output,
                                   const std::vector<std::string>& inputs);

// Decodes what the conversion wrote and writes the asked-for pictures, the files the run
// read and wrote never replaced; `legend` gets the diagnostic picture's legend.
Status WritePreviewOutputs(const PreviewOutputOptions& options,
                           const CWrittenConversion& conversion,
                           const std::vector<std::string>& inputs, std::string& legend);

}  // namespace pixmill
