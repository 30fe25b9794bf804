#include "ConvertFixture.h"

#include <gtest/gtest.h>

#include "DocFixture.h"
#include "TestFiles.h"

namespace pixmill::test {

const std::vector<uint8_t>& ConvertedFiles::Bytes(const std::string& name) const {
    static const std::vector<uint8_t> kNone;
    const auto found = files.find(name);
    if (found != files.end()) return found->second;
    ADD_FAILURE() << "no file " << name;
    return kNone;
}

std::string ConvertedFiles::Text(const std::string& name) const {
    const std::vector<uint8_t>& bytes = Bytes(name);
    return {bytes.begin(), bytes.end()};
}

ConvertedFiles ConvertPicture(const std::vector<uint8_t>& picture, int format, int kind,
                              const std::vector<uint8_t>& mask) {
    ConvertedFiles converted;
    CPIXMILLDoc doc;
    // The mask first: the document takes its title, and so the data name, from the file
    // it loaded last.
    if (!mask.empty()) {
        doc.SetShow(1);
        const Status maskLoaded = LoadBytes(doc, mask, "mask.bmp");
        doc.SetShow(0);
        if (!maskLoaded) ADD_FAILURE() << maskLoaded.message;
    }
    const Status loaded = LoadBytes(doc, picture, "pic.bmp");
    if (!loaded) {
        ADD_FAILURE() << loaded.message;
        return converted;
    }
    TempDir dir;
    const std::string out = "out" + std::string(ExtensionFor(*FindFormat(format), kind));
    converted.result = RunConversion(doc, dir.File(out), format, kind);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        converted.files[entry.path().filename().string()] = ReadFileBytes(entry.path());
    }
    return converted;
}

}  // namespace pixmill::test
