/*
 * Adds convert's --preview and --diagnose options, refuses impossible combinations of them before
 * the run, and writes the two pictures afterwards. CheckPreviewOutputs runs first and returns a
 * message rather than failing. After a conversion, WritePreviewOutputs decodes what it wrote,
 * while WriteFittedPreview runs a preview from a request. Both then pass through WritePictures,
 * which keeps the run's inputs from being replaced and fills the legend.
 */
#include "PreviewOutputs.h"

namespace pixmill {

void AddPreviewOptions(CLI::App& command, PreviewOutputOptions& options) {
    command.add_option("--preview", options.preview,
                       "Also write the picture the written data describes, as decode gives it "
                       "(.png)");
    command.add_option("--diagnose", options.diagnose,
                       "Also write the input with every pixel the conversion changes marked "
                       "and, with --tiles, each character framed where it first appears (.png)");
}

PreviewRefusal CheckPreviewOutputs(const PreviewOutputOptions& options, const std::string& output,
                                   const std::vector<std::string>& inputs, bool readsOutput) {
    // With neither picture asked for, the empty message lets the run go on.
    if (!options.Wanted()) return {};
    // Reading the written files back needs an output that ClassifyOutput calls a new file;
    // anything else is refused as a usage error, the `true` flag.
    if (readsOutput && ClassifyOutput(output) != OutputPlace::NewFile) {
        return {
            "--preview and --diagnose read back the files the conversion writes, so they "
            "need a file as output, not " +
                OutputName(output),
            true};
    }
    // The two pictures are compared with each other first, so this clash gets its own message
    // before either is compared with the run's files.
    if (!options.preview.empty() && !options.diagnose.empty() &&
        SameOutput(options.preview, options.diagnose)) {
        return {"cannot write the diagnostic picture to " + OutputName(options.diagnose) +
                ": the preview is written there; choose another name"};
    }
    // Each asked-for picture must differ from the output and from every non-empty input; the first
    // clash wins, e.g. --preview out.png with output out.png gives "the conversion writes there".
    for (const std::string* extra : {&options.preview, &options.diagnose}) {
        if (extra->empty()) continue;
        if (SameOutput(*extra, output)) {
            return {"cannot write " + OutputName(*extra) +
                    ": the conversion writes there; choose another name"};
        }
        for (const std::string& input : inputs) {
            if (!input.empty() && SameOutput(*extra, input)) {
                return {"cannot write " + OutputName(*extra) + ": it is the input file " + input};
            }
        }
    }
    return {};
}

namespace {

// Writes what `preview` holds; the files of `inputs` and `kept` are never replaced.
Status WritePictures(const PreviewOutputOptions& options, const CTargetPreview& preview,
                     std::vector<FileIdentity> kept, const std::vector<std::string>& inputs,
                     std::string& legend) {
    for (const std::string& input : inputs) {
        // Inputs that IdentifyFile gives nothing for are left off the kept list.
        if (const std::optional<FileIdentity> identity = IdentifyFile(input)) {
            kept.push_back(*identity);
        }
    }
    // The legend is set before writing, so the caller has it even when WriteTargetPreview fails.
    legend = DiagnosticLegend(preview.diagnostic);
    return WriteTargetPreview(preview, options.preview, options.diagnose, std::move(kept));
}

}  // namespace

Status WritePreviewOutputs(const PreviewOutputOptions& options,
                           const CWrittenConversion& conversion,
                           const std::vector<std::string>& inputs, std::string& legend) {
    CTargetPreview preview;
    if (Status status = BuildTargetPreview(conversion, preview); !status) return status;
    // The files the decoding read join the kept list too.
    return WritePictures(options, preview, preview.decoded.filesRead, inputs, legend);
}

Status WriteFittedPreview(const PreviewOutputOptions& options, const CPreviewRequest& request,
                          const std::vector<std::string>& inputs, std::string& legend) {
    CTargetPreview preview;
    // The atomic RunTargetPreview takes stays at zero for the whole run.
    const std::atomic<int> never{0};
    if (Status status = RunTargetPreview(request, never, preview); !status) return status;
    // Nothing was decoded here, so only the inputs are kept.
    return WritePictures(options, preview, {}, inputs, legend);
}

}  // namespace pixmill
