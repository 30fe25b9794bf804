/*
 * Expands the format table into one case per format and kind for parameterised tests, names each
 * case, and picks a depth that each format accepts.
 */
#include "FormatCases.h"

namespace pixmill::test {

std::vector<FormatKindCase> AllFormatKinds() {
    std::vector<FormatKindCase> cases;
    for (const FormatInfo& format : AllFormats()) {
        for (int kind = 0; kind < format.kindCount; ++kind) {
            cases.push_back({&format, kind});
        }
    }
    return cases;
}

std::string FormatKindCaseName(const testing::TestParamInfo<FormatKindCase>& info) {
    std::string name = std::string(info.param.format->shortName) + "_" +
                       std::string(KindText(info.param.format->kinds[info.param.kind]));
    for (char& c : name) {
        // gtest test names allow only letters, digits and underscores, so a dash in a short name
        // or a kind text becomes an underscore.
        if (c == '-') c = '_';
    }
    return name;
}

int FirstOfferedDepth(const FormatInfo& format) {
    for (const int bits : {4, 8, 24, 1}) {
        if (format.IsOfferedFor(bits)) return bits;
    }
    return 24;
}

}  // namespace pixmill::test
