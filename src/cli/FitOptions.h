// The fitting options of pixmill-cli: --dither, --dither-strength and --colors, which
// convert --fit, export-png --fit FORMAT and --edit fit:FORMAT share.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/FormatTable.h"
#include "edit/Fit.h"

namespace pixmill {

struct FitCliOptions {
    std::string dither = "default";
    int strength = 100;
    int colors = 0;
};

// "fit:FORMAT" in an --edit.
inline constexpr std::string_view kFitEditPrefix = "fit:";

void AddFitSettingOptions(CLI::App& command, FitCliOptions& options);

// The settings for fitting to `format`, or (in `error`) why the options do not suit it:
// "--colors 300: gba16 takes 2 to 16 colours".
std::optional<FitSettings> FitSettingsFor(const FitCliOptions& options, const FormatInfo& format,
                                          std::string& error);

}  // namespace pixmill
