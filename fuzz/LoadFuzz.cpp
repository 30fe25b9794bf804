// Feeds arbitrary bytes to both loaders, as picture and as mask, and converts whatever
// loads. The first byte picks the loader and the target image; the rest is the file.
#include <cstddef>
#include <cstdint>

#include "convert/FormatTable.h"
#include "doc/PIXMILLDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pixmill;
    if (size < 1) return 0;
    CPIXMILLDoc doc;
    CFile file;
    file.m_strGivenPath = (data[0] & 1) ? "fuzz.png" : "fuzz.bmp";
    file.m_strFullPath = file.m_strGivenPath;
    file.m_data.assign(data + 1, data + size);
    doc.SetShow((data[0] >> 1) & 1);
    if (!doc.Serialize(file) || doc.GetBitmap() == nullptr) return 0;
    if (doc.StartConversion("/dev/null", FMT_FC_4, 1)) doc.WaitForConversion();
    return 0;
}
