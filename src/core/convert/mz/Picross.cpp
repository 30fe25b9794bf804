#include "convert/mz/Picross.h"

#include <string>

#include "convert/ConversionJob.h"
#include "convert/mz/PixelCodes.h"

namespace pixmill {

namespace {

void AppendCell(std::string& row, uint8_t cell, bool text) {
    if (text) {
        row += cell != 0 ? "1," : "0,";
    } else {
        row += static_cast<char>(cell);
        row.append(3, '\0');
    }
}

}  // namespace

void ConvertPicross(CConversionJob& job) {
    const bool text = job.Kind() == FileKind::C;
    CRawFile& out = job.CreateMain();
    CCodeRows rows(job.PictureImage(), static_cast<size_t>(job.Width()), PicrossCell);
    std::string row;
    job.SetTotalUnits(static_cast<uint64_t>(job.Height()));
    for (int y = 0; y < job.Height(); ++y) {
        row.clear();
        for (const uint8_t cell : rows.Read(y)) {
            AppendCell(row, cell, text);
        }
        row += '\n';
        out.WriteText(row);
        if (!job.Continue()) return;
    }
}

}  // namespace pixmill
