// The format-and-kind cases that parameterised tests run over, their test names, and the
// picture depth a case is given.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/FormatTable.h"

namespace pixmill::test {

struct FormatKindCase {
    const FormatInfo* format;
    int kind;
};

// Every kind of every format.
std::vector<FormatKindCase> AllFormatKinds();

// "mz2200_8_ASM": the format's short name and the kind, as a test name.
std::string FormatKindCaseName(const testing::TestParamInfo<FormatKindCase>& info);

// The first depth the format is meant for, in the order a user most often has them.
int FirstOfferedDepth(const FormatInfo& format);

}  // namespace pixmill::test
