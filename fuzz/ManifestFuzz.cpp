// Batch manifests of any bytes: a manifest is read or refused with a message naming the file
// and a line; what is read has every required key, and every entry's paths either make a
// dependency rule or are refused with a message.
#include <string>
#include <string_view>

#include "Depfile.h"
#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "Manifest.h"

namespace pixmill::fuzz {

int FuzzManifest(std::span<const uint8_t> input) {
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    cli::Manifest manifest;
    const Status status = cli::ParseManifest(text, "fuzz.toml", manifest);
    if (!status) {
        Require(status.message.starts_with("fuzz.toml:"), "a refusal names the manifest");
        return 0;
    }
    Require(!manifest.entries.empty(), "a manifest that reads has entries");
    for (const cli::ManifestEntry& entry : manifest.entries) {
        const cli::ConvertOptions& options = entry.options;
        Require(entry.line > 0, "every entry has its line");
        Require(!options.input.empty() && !options.output.empty() && !options.format.empty() &&
                    !options.kind.empty(),
                "every entry has the required keys");
        std::string rule;
        const Status made =
            cli::DependencyRule({options.output}, {options.input, options.mask}, rule);
        Require(made || !made.message.empty(), "a refused rule says why");
        Require(!made || rule.ends_with("\n"), "a rule ends its line");
    }
    return 0;
}

}  // namespace pixmill::fuzz
