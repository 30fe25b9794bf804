/*
 * Builds one dependency rule for Make and Ninja from the paths a run wrote and read, and writes it
 * to a file. EscapeDependencyPath turns each path into one word of the rule. DependencyRule joins
 * those words into the targets, a colon and the prerequisites, folding lines near the width below.
 * WriteDepfile passes the finished rule to WriteWholeFile, along with the identities of the
 * prerequisites that IdentifyFile recognises.
 */
#include "Depfile.h"

#include <cstdint>
#include <optional>
#include <span>

#include "base/OutputFiles.h"

namespace pixmill::cli {

namespace {

// A line folds when the next word would take it past this many characters; a single word longer
// than this still sits whole on its own continuation line.
constexpr size_t kFoldWidth = 78;

bool NeedsBackslash(char c) {
    return c == ' ' || c == '#' || c == ':';
}

}  // namespace

Status EscapeDependencyPath(std::string_view path, std::string& escaped) {
    escaped.clear();
    // Neither tool reads a line break or a tab in a name, nor a backslash at its end,
    // which both keep doubled or take as escaping the separator after it.
    if (path.find_first_of("\n\r\t") != std::string_view::npos || path.ends_with('\\')) {
        return Status::Error("cannot name " + std::string(path) +
                             " in a dependency file: Make and Ninja cannot read a name holding "
                             "a line break or a tab, or ending in a backslash");
    }
    size_t backslashes = 0;  // the run of backslashes just copied
    for (const char c : path) {
        if (NeedsBackslash(c)) {
            // Backslashes before an escaped character are read in pairs.
            escaped.append(backslashes, '\\');
            escaped += '\\';
        }
        // Both tools read "$$" as one dollar sign, so "$x" becomes "$$x".
        if (c == '$') escaped += '$';
        escaped += c;
        // Any character other than a backslash ends the run, so only backslashes directly before
        // an escaped character get doubled.
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    return Status::Ok();
}

Status DependencyRule(const std::vector<std::string>& targets,
                      const std::vector<std::string>& prerequisites, std::string& rule) {
    rule.clear();
    size_t lineLength = 0;
    // Separates words by a space, or by a backslash, a newline and a leading space when the word
    // would overflow the line; lineLength then restarts at 1 for that space. The first word never
    // folds because lineLength is still 0.
    const auto add = [&](std::string_view word) {
        if (lineLength > 0 && lineLength + 1 + word.size() > kFoldWidth) {
            rule += " \\\n ";
            lineLength = 1;
        } else if (lineLength > 0) {
            rule += ' ';
            ++lineLength;
        }
        rule += word;
        lineLength += word.size();
    };
    std::string escaped;
    for (const std::string& target : targets) {
        // These are skipped before escaping, so a target list holding only "-" or empty names
        // leaves the rule empty for the check below.
        if (target.empty() || target == kStandardOutputPath) continue;
        if (Status status = EscapeDependencyPath(target, escaped); !status) return status;
        add(escaped);
    }
    if (rule.empty()) return Status::Error("a dependency file needs an output file to name");
    // The colon follows the last target directly ("out.bin out.pal:"); lineLength is now above 0,
    // so each prerequisite is added after a space or a fold.
    rule += ':';
    ++lineLength;
    for (const std::string& prerequisite : prerequisites) {
        if (Status status = EscapeDependencyPath(prerequisite, escaped); !status) return status;
        add(escaped);
    }
    rule += '\n';
    return Status::Ok();
}

Status WriteDepfile(const std::string& depfile, const std::vector<std::string>& targets,
                    const std::vector<std::string>& prerequisites) {
    std::string rule;
    if (Status status = DependencyRule(targets, prerequisites, rule); !status) return status;
    std::vector<FileIdentity> inputs;
    for (const std::string& prerequisite : prerequisites) {
        // A prerequisite that IdentifyFile gives no identity for is named in the rule but left out
        // of this list.
        if (const std::optional<FileIdentity> id = IdentifyFile(prerequisite))
            inputs.push_back(*id);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(rule.data());
    return WriteWholeFile(depfile, std::span(bytes, rule.size()), std::move(inputs));
}

}  // namespace pixmill::cli
