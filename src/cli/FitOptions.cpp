/*
 * Registers the three fitting options on a CLI11 command and turns their parsed values into the
 * FitSettings for one format. The command-line checks only cover fixed ranges. FitSettingsFor adds
 * the limit set by the format's colour model, so it can only run once the format is known.
 */
#include "FitOptions.h"

#include <vector>

namespace pixmill {

void AddFitSettingOptions(CLI::App& command, FitCliOptions& options) {
    // The accepted names come from DitherModeNames, compared without regard to case, so adding a
    // mode to that table adds it here.
    std::vector<std::string> modes;
    for (const DitherModeName& entry : DitherModeNames()) {
        modes.emplace_back(entry.name);
    }
    command
        .add_option("--dither", options.dither,
                    "Dithering of --fit: default (bayer4 for character formats, floyd for "
                    "bitmaps), none, bayer2, bayer4, bayer8, floyd, atkinson")
        ->check(CLI::IsMember(modes, CLI::ignore_case));
    command
        .add_option("--dither-strength", options.strength,
                    "How strongly --fit dithers, 0 to 100 (percent; default 100)")
        ->check(CLI::Range(0, 100));
    command
        .add_option("--colors", options.colors,
                    "Colours --fit may use, 2 up to what the format takes (default: all)")
        ->check(CLI::Range(2, 256));
}

std::optional<FitSettings> FitSettingsFor(const FitCliOptions& options, const FormatInfo& format,
                                          std::string& error) {
    const int most = MaxFitColors(*format.colorModel);
    // colors keeps its default of 0 unless the option is given; 0 passes this check and goes into
    // the settings unchanged.
    if (options.colors > most) {
        error = "--colors " + std::to_string(options.colors) + ": " +
                std::string(format.shortName) + " takes 2 to " + std::to_string(most) + " colours";
        return std::nullopt;
    }
    FitSettings settings;
    // A name that DitherModeFromName does not know becomes DitherMode::Default instead of an
    // error.
    settings.mode = DitherModeFromName(options.dither).value_or(DitherMode::Default);
    settings.strengthPercent = options.strength;
    settings.colors = options.colors;
    return settings;
}

}  // namespace pixmill
