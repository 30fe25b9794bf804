// Dependency files for Make and Ninja: the files a run wrote as targets, the files it read
// as prerequisites, in the one rule both tools read ("out.bin out.pal: pic.png").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"

namespace pixmill::cli {

// A path as both tools read it in a rule: a space, '#' and ':' get a backslash, a '$' is
// doubled, and the path's backslashes just before an escaped character are doubled so that
// they stay backslashes. Fails for a path holding a line break or a tab, or ending in a
// backslash, which no rule can state.
Status EscapeDependencyPath(std::string_view path, std::string& escaped);

// The whole rule: "TARGET... : PREREQUISITE...\n", long lists folded with "\\\n". Empty
// names and standard output ("-") are left out of the targets: no tool can see them.
Status DependencyRule(const std::vector<std::string>& targets,
                      const std::vector<std::string>& prerequisites, std::string& rule);

// Writes the rule to `depfile` as a run of its own (complete or untouched), never over a
// prerequisite.
Status WriteDepfile(const std::string& depfile, const std::vector<std::string>& targets,
                    const std::vector<std::string>& prerequisites);

}  // namespace pixmill::cli
