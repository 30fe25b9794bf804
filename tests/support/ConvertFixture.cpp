/*
 * Builds a document in memory, loads the test's picture bytes (and an optional mask) into it, runs
 * one conversion into a fresh temporary folder, and collects the result with every file the run
 * left there, keyed by file name. The two ConvertPicture overloads share one path. The shorter one
 * takes the output name from the format's extension and turns an empty mask into no mask. Bytes
 * and Text look up the collected files afterwards and turn a missing name into a test failure
 * rather than a crash.
 */
#include "ConvertFixture.h"

#include <gtest/gtest.h>

#include "DocFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"

namespace pixmill::test {

const std::vector<uint8_t>& ConvertedFiles::Bytes(const std::string& name) const {
    // This is a function-local static, so the returned reference stays valid after the call when
    // the name is missing.
    static const std::vector<uint8_t> kNone;
    const auto file = files.find(name);
    if (file != files.end()) return file->second;
    ADD_FAILURE() << "the run wrote no " << name;
    return kNone;
}

std::string ConvertedFiles::Text(const std::string& name) const {
    const std::vector<uint8_t>& bytes = Bytes(name);
    return {bytes.begin(), bytes.end()};
}

ConvertedFiles ConvertPicture(const std::vector<uint8_t>& pictureFile, int format, int kind,
                              const std::string& outName,
                              const std::optional<std::vector<uint8_t>>& maskFile) {
    ConvertedFiles converted;
    CPIXMILLDoc doc;
    // The mask first: the document takes its title, and so the data name, from the file
    // it loaded last, as the command-line tool does.
    if (maskFile) {
        doc.SetShow(1);
        if (Status loaded = LoadBytes(doc, *maskFile, "mask.bmp"); !loaded) {
            ADD_FAILURE() << loaded.message;
        }
        doc.SetShow(0);
    }
    if (Status loaded = LoadBytes(doc, pictureFile, "pic.bmp"); !loaded) {
        ADD_FAILURE() << loaded.message;
        // Without a picture there is nothing to convert, so no folder is made and the result keeps
        // its default value.
        return converted;
    }
    TempDir dir;
    converted.result = RunConversion(doc, dir.File(outName), format, kind);
    // Every entry in the folder is read, so the map also holds any extra file the run wrote, not
    // only outName.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        converted.files[entry.path().filename().string()] = ReadFileBytes(entry.path());
    }
    return converted;
}

ConvertedFiles ConvertPicture(const std::vector<uint8_t>& pictureFile, int format, int kind,
                              const std::vector<uint8_t>& maskFile) {
    const std::string out = "out" + std::string(ExtensionFor(*FindFormat(format), kind));
    return ConvertPicture(pictureFile, format, kind, out,
                          maskFile.empty() ? std::nullopt : std::optional(maskFile));
}

// For example, Le({0x1234}, 2) gives {0x34, 0x12}, and with bytes 4 the two upper bytes are 0. A
// value wider than `bytes` keeps only its low bytes.
std::vector<uint8_t> Le(std::initializer_list<uint32_t> values, int bytes) {
    std::vector<uint8_t> out;
    for (const uint32_t value : values) {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    }
    return out;
}

}  // namespace pixmill::test
