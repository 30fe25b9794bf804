// pixmill-cli: the conversions of the desktop program for scripts and build pipelines.
//
//   pixmill-cli convert INPUT -f FORMAT -k KIND -o OUTPUT [--name NAME] [--mask FILE] [--force]
//   pixmill-cli export-png INPUT -o OUT.png [--mask FILE] [--which picture|mask]
//   pixmill-cli formats
//
// Exit status 0 on success; 1 with a one-line message on stderr when a file or the
// conversion fails; 2 when the command line is wrong.

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>

#include "convert/FormatTable.h"
#include "doc/PIXMILLDoc.h"

namespace {

using namespace pixmill;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct ConvertOptions {
    std::string input;
    std::string output;
    std::string format;
    std::string kind;
    std::string name;
    std::string mask;
    bool force = false;
};

struct ExportOptions {
    std::string input;
    std::string output;
    std::string mask;
    std::string which = "picture";
};

// A failure that ends the command: the message and the exit status.
struct CommandError {
    std::string message;
    int exitCode = kExitFailure;
};

bool ParseIndex(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

const FormatInfo& ResolveFormat(const std::string& text) {
    int index = -1;
    const FormatInfo* format = ParseIndex(text, index) ? FindFormat(index) : FindFormat(text);
    if (format == nullptr) {
        throw CommandError{"unknown format '" + text +
                               "' (give 0 to 29 or a short name; 'pixmill-cli formats' lists them)",
                           kExitUsage};
    }
    return *format;
}

std::string KindList(const FormatInfo& format) {
    std::string list;
    for (size_t i = 0; i < format.Kinds().size(); ++i) {
        if (i > 0) list += ", ";
        list += std::to_string(i) + " (" + std::string(KindText(format.kinds[i])) + ")";
    }
    return list;
}

// KIND is the index in the format's kind list or the kind's name (bin, c, mzt, asm, bas).
int ResolveKind(const FormatInfo& format, const std::string& text) {
    int index = -1;
    if (!ParseIndex(text, index)) {
        for (size_t i = 0; i < format.Kinds().size(); ++i) {
            std::string name(KindText(format.kinds[i]));
            for (char& c : name) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            if (name == text) index = static_cast<int>(i);
        }
    }
    if (index < 0 || index >= format.kindCount) {
        throw CommandError{"format " + std::string(format.shortName) + " has no file kind '" +
                               text + "'; its kinds are " + KindList(format),
                           kExitUsage};
    }
    return index;
}

void Check(const Status& status) {
    if (!status) throw CommandError{status.message};
}

void LoadDocument(CPIXMILLDoc& doc, const std::string& input, const std::string& mask) {
    Check(doc.OnOpenDocument(input));
    if (mask.empty()) return;
    doc.m_nShow = 1;
    Check(doc.OnOpenDocument(mask));
    doc.m_nShow = 0;
}

void CheckDepth(const FormatInfo& format, const CPIXMILLDoc& doc, const std::string& input) {
    if (format.IsOfferedFor(doc.m_nBitCount)) return;
    throw CommandError{"format " + std::string(format.shortName) + " is for pictures of " +
                       OfferedDepthsText(format) + " bits per pixel, but " + input + " has " +
                       std::to_string(doc.m_nBitCount) + " (--force converts it anyway)"};
}

void RunConvert(const ConvertOptions& options, bool nameGiven) {
    const FormatInfo& format = ResolveFormat(options.format);
    const int kind = ResolveKind(format, options.kind);
    CPIXMILLDoc doc;
    LoadDocument(doc, options.input, options.mask);
    if (!options.force) CheckDepth(format, doc, options.input);
    Check(doc.StartConversion(options.output.c_str(), format.index, kind,
                              nameGiven ? options.name.c_str() : nullptr));
    doc.WaitForConversion();
    const ConversionResult& result = doc.GetConversionResult();
    if (result.outcome != ConversionOutcome::Succeeded) {
        throw CommandError{result.message.empty() ? "conversion did not complete" : result.message};
    }
}

void RunExportPng(const ExportOptions& options) {
    CPIXMILLDoc doc;
    LoadDocument(doc, options.input, options.mask);
    Check(doc.SaveAsPng(options.output, options.which == "mask"));
}

std::string DepthColumn(const FormatInfo& format) {
    return format.offeredFor == DEPTH_ALL ? "all" : OfferedDepthsText(format);
}

void RunFormats() {
    std::printf("%-3s %-16s %-12s %-16s %-12s %s\n", "#", "name", "kinds", "extensions", "bits",
                "list text");
    for (const FormatInfo& format : AllFormats()) {
        std::string kinds;
        std::string extensions;
        for (FileKind kind : format.Kinds()) {
            kinds += (kinds.empty() ? "" : ",") + std::string(KindText(kind));
            extensions += (extensions.empty() ? "" : ",") + std::string(KindExtension(kind));
        }
        std::printf("%-3d %-16s %-12s %-16s %-12s %s%s\n", static_cast<int>(format.index),
                    std::string(format.shortName).c_str(), kinds.c_str(), extensions.c_str(),
                    DepthColumn(format).c_str(), std::string(format.listText).c_str(),
                    format.convert ? "" : "  (not available yet)");
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Converts BMP and PNG pictures into graphics data for retro and small-board targets."};
    app.require_subcommand(1);

    ConvertOptions convert;
    CLI::App* convertCommand = app.add_subcommand("convert", "Convert a picture into target data");
    convertCommand->add_option("INPUT", convert.input, "BMP or PNG picture")->required();
    convertCommand->add_option("-f,--format", convert.format, "Format index 0..29 or short name")
        ->required();
    convertCommand->add_option("-k,--kind", convert.kind, "File kind index or bin/c/mzt/asm/bas")
        ->required();
    convertCommand->add_option("-o,--output", convert.output, "Output path")->required();
    CLI::Option* nameOption = convertCommand->add_option(
        "--name", convert.name, "Data name in the output (default: INPUT's name)");
    convertCommand->add_option("--mask", convert.mask, "Picture file to load as the mask");
    convertCommand->add_flag("--force", convert.force,
                             "Convert even if the format is not meant for the picture's depth");

    ExportOptions exportPng;
    CLI::App* exportCommand = app.add_subcommand("export-png", "Save the picture as an RGBA PNG");
    exportCommand->add_option("INPUT", exportPng.input, "BMP or PNG picture")->required();
    exportCommand->add_option("-o,--output", exportPng.output, "PNG file to write")->required();
    exportCommand->add_option("--mask", exportPng.mask, "Picture file to load as the mask");
    exportCommand->add_option("--which", exportPng.which, "Save the picture or the mask")
        ->check(CLI::IsMember({"picture", "mask"}));

    CLI::App* formatsCommand = app.add_subcommand("formats", "List the output formats");

    const std::string first = argc > 1 ? argv[1] : "";
    if (!first.empty() && first[0] != '-' && first != "convert" && first != "export-png" &&
        first != "formats") {
        std::cerr << "pixmill-cli: unknown command '" << first
                  << "' (commands: convert, export-png, formats)\n";
        return kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "pixmill-cli: " << e.what() << "\nRun 'pixmill-cli --help' for usage.\n";
        return kExitUsage;
    }

    try {
        if (convertCommand->parsed()) RunConvert(convert, nameOption->count() > 0);
        if (exportCommand->parsed()) RunExportPng(exportPng);
        if (formatsCommand->parsed()) RunFormats();
    } catch (const CommandError& error) {
        std::cerr << "pixmill-cli: " << error.message << '\n';
        return error.exitCode;
    }
    return 0;
}
