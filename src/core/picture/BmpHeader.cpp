#include "picture/BmpHeader.h"

#include <algorithm>
#include <string>

#include "picture/BmpImage.h"
#include "picture/ByteOrder.h"

namespace pixmill::bmp {

namespace {

// The info header follows the 14-byte file header; its first field is biSize.
constexpr size_t kInfoStart = BmpImage::kFileHeaderSize;
constexpr uint32_t kCoreHeaderSize = 12;     // OS/2 1.x
constexpr uint32_t kWindowsHeaderSize = 40;  // the common Windows header
constexpr uint32_t kV2HeaderSize = 52;       // adds the red, green and blue masks
constexpr uint32_t kV3HeaderSize = 56;       // adds the alpha mask
constexpr uint32_t kV4HeaderSize = 108;
constexpr uint32_t kV5HeaderSize = 124;
constexpr uint32_t kMinExtendedSize = 16;  // OS/2 2.x headers may end after any field
constexpr uint32_t kMaxExtendedSize = 64;
// Masks inside a 52-byte or longer Windows header start at this offset of the info header.
constexpr size_t kInHeaderMasks = 40;
// 16-bit pixels without bit fields: 5 bits each of red, green and blue; the top bit is unused.
constexpr ChannelMasks kDefault16BitMasks = {0x7C00, 0x03E0, 0x001F, 0};

// Which family the info header belongs to; it decides the palette entry size and what
// compression 3 means.
enum class InfoHeaderKind {
    Os2Core,      // 12 bytes: 16-bit fields, 3-byte palette entries
    Os2Extended,  // 16 to 64 bytes other than the Windows sizes: compression 3 is Huffman 1D
    Windows,      // 40, 52, 56, 108 or 124 bytes
};

// Values of biCompression.
enum Compression : uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,  // Huffman 1D in OS/2 headers
    kJpeg = 4,       // RLE24 in OS/2 headers
    kPng = 5,
    kAlphaBitFields = 6,
};

// The header values the rest of the parsing works from, whatever the header size.
struct HeaderFields {
    InfoHeaderKind kind = InfoHeaderKind::Windows;
    uint32_t infoSize = 0;
    uint32_t offBits = 0;
    int64_t width = 0;
    int64_t height = 0;  // as stored: negative means top-down
    int bitCount = 0;
    uint32_t compression = kRgb;
    uint32_t sizeImage = 0;
    uint32_t colorsUsed = 0;
};

// True when `length` bytes from `offset` lie inside the file. 64-bit arithmetic, so no
// header value can wrap it around.
bool FitsInFile(std::span<const uint8_t> file, uint64_t offset, uint64_t length) {
    return offset <= file.size() && length <= file.size() - offset;
}

Status CheckSignature(std::span<const uint8_t> file) {
    if (file.size() < 2) return Status::Error("file too short for the BMP headers");
    if (file[0] == 'B' && file[1] == 'A') {
        return Status::Error("OS/2 bitmap arrays are not supported");
    }
    if (file[0] != 'B' || file[1] != 'M') return Status::Error("not a BMP file (no BM signature)");
    return Status::Ok();
}

bool IsWindowsHeaderSize(uint32_t size) {
    return size == kWindowsHeaderSize || size == kV2HeaderSize || size == kV3HeaderSize ||
           size == kV4HeaderSize || size == kV5HeaderSize;
}

// Reads biSize and classifies the header; refuses sizes no BMP variant uses.
Status ReadInfoHeaderSize(std::span<const uint8_t> file, HeaderFields& fields) {
    if (!FitsInFile(file, BmpImage::biSize, 4)) {
        return Status::Error("file too short for the BMP headers");
    }
    const uint32_t size = ReadLe32(file.data() + BmpImage::biSize);
    if (size == kCoreHeaderSize) {
        fields.kind = InfoHeaderKind::Os2Core;
    } else if (IsWindowsHeaderSize(size)) {
        fields.kind = InfoHeaderKind::Windows;
    } else if (size >= kMinExtendedSize && size <= kMaxExtendedSize) {
        fields.kind = InfoHeaderKind::Os2Extended;
    } else {
        return Status::Error("unsupported info header size " + std::to_string(size));
    }
    if (!FitsInFile(file, kInfoStart, size)) {
        return Status::Error("file too short for the BMP headers");
    }
    fields.infoSize = size;
    fields.offBits = ReadLe32(file.data() + BmpImage::bfOffBits);
    return Status::Ok();
}

// OS/2 1.x header: unsigned 16-bit width, height, planes and bit count; no compression.
void ReadCoreHeader(const uint8_t* info, HeaderFields& fields) {
    fields.width = ReadLe16(info + 4);
    fields.height = ReadLe16(info + 6);
    fields.bitCount = ReadLe16(info + 10);
}

// A field of the info header, given by its file offset in the 40-byte layout; 0 when the
// header ends before the field does.
uint32_t Field32(std::span<const uint8_t> file, uint32_t infoSize, size_t fileOffset) {
    return fileOffset + 4 <= kInfoStart + infoSize ? ReadLe32(file.data() + fileOffset) : 0;
}

uint16_t Field16(std::span<const uint8_t> file, uint32_t infoSize, size_t fileOffset) {
    return fileOffset + 2 <= kInfoStart + infoSize ? ReadLe16(file.data() + fileOffset) : 0;
}

// Windows and OS/2 2.x headers share the 40-byte field order; OS/2 2.x may stop early.
void ReadInfoHeader(std::span<const uint8_t> file, HeaderFields& fields) {
    const uint32_t size = fields.infoSize;
    fields.width = static_cast<int32_t>(Field32(file, size, BmpImage::biWidth));
    fields.height = static_cast<int32_t>(Field32(file, size, BmpImage::biHeight));
    fields.bitCount = Field16(file, size, BmpImage::biBitCount);
    fields.compression = Field32(file, size, BmpImage::biCompression);
    fields.sizeImage = Field32(file, size, BmpImage::biSizeImage);
    fields.colorsUsed = Field32(file, size, BmpImage::biClrUsed);
}

Status ReadHeaderFields(std::span<const uint8_t> file, HeaderFields& fields) {
    if (Status status = CheckSignature(file); !status) return status;
    if (Status status = ReadInfoHeaderSize(file, fields); !status) return status;
    if (fields.kind == InfoHeaderKind::Os2Core) {
        ReadCoreHeader(file.data() + kInfoStart, fields);
    } else {
        ReadInfoHeader(file, fields);
    }
    return Status::Ok();
}

Status ChooseEncoding(const HeaderFields& fields, PixelEncoding& encoding) {
    const bool windows = fields.kind == InfoHeaderKind::Windows;
    switch (fields.compression) {
        case kRgb:
            encoding = PixelEncoding::Raw;
            return Status::Ok();
        case kRle8:
            encoding = PixelEncoding::Rle8;
            return Status::Ok();
        case kRle4:
            encoding = PixelEncoding::Rle4;
            return Status::Ok();
        case kBitFields:
            if (!windows) {
                return Status::Error("Huffman-compressed OS/2 BMP files are not supported");
            }
            encoding = PixelEncoding::BitFields;
            return Status::Ok();
        case kJpeg:
            if (!windows) return Status::Error("RLE24-compressed OS/2 BMP files are not supported");
            return Status::Error("JPEG-compressed BMP files are not supported");
        case kPng:
            return Status::Error("PNG-compressed BMP files are not supported");
        case kAlphaBitFields:
            if (!windows) break;
            encoding = PixelEncoding::BitFields;
            return Status::Ok();
    }
    return Status::Error("unsupported compression type " + std::to_string(fields.compression));
}

Status CheckBitCount(int bits) {
    if (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) {
        return Status::Ok();
    }
    return Status::Error("unsupported bit count " + std::to_string(bits) +
                         " (1, 4, 8, 16, 24 and 32 bits per pixel are supported)");
}

// Each compression works with certain depths only.
Status CheckEncodingDepth(PixelEncoding encoding, int bits) {
    const std::string depth = std::to_string(bits);
    switch (encoding) {
        case PixelEncoding::Rle8:
            if (bits != 8) {
                return Status::Error("RLE8 compression needs 8 bits per pixel, not " + depth);
            }
            break;
        case PixelEncoding::Rle4:
            if (bits != 4) {
                return Status::Error("RLE4 compression needs 4 bits per pixel, not " + depth);
            }
            break;
        case PixelEncoding::BitFields:
            if (bits != 16 && bits != 32) {
                return Status::Error("bit-field compression needs 16 or 32 bits per pixel, not " +
                                     depth);
            }
            break;
        case PixelEncoding::Raw:
            break;
    }
    return Status::Ok();
}

bool IsRle(PixelEncoding encoding) {
    return encoding == PixelEncoding::Rle8 || encoding == PixelEncoding::Rle4;
}

// Compression, depth, orientation and size; all of it before anything is allocated.
Status DescribePicture(const HeaderFields& fields, BmpLayout& layout) {
    if (Status status = ChooseEncoding(fields, layout.encoding); !status) return status;
    if (Status status = CheckBitCount(fields.bitCount); !status) return status;
    if (Status status = CheckEncodingDepth(layout.encoding, fields.bitCount); !status) {
        return status;
    }
    const bool topDown = fields.height < 0;
    if (topDown && IsRle(layout.encoding)) {
        return Status::Error("RLE-compressed BMP files cannot be stored top-down");
    }
    // int64 negation: biHeight INT32_MIN becomes 2^31, which the size check refuses.
    const int64_t height = topDown ? -fields.height : fields.height;
    if (Status status = CheckDimensions(fields.width, height); !status) return status;
    layout.width = static_cast<int32_t>(fields.width);
    layout.height = static_cast<int32_t>(height);
    layout.topDown = topDown;
    layout.bitCount = fields.bitCount;
    return Status::Ok();
}

// Reads the bit-field masks and returns where the colour table would start. A 40-byte
// header is followed by three masks (four with alpha bit fields); longer Windows headers
// hold them at offset 40, the alpha mask from the 56-byte header on. The masks a longer
// header holds count only with bit-field compression; without it 16-bit pixels are 5-5-5.
Status ReadMasks(std::span<const uint8_t> file, const HeaderFields& fields, BmpLayout& layout,
                 uint64_t& afterMasks) {
    afterMasks = kInfoStart + uint64_t{fields.infoSize};
    if (layout.encoding != PixelEncoding::BitFields) {
        if (layout.bitCount == 16) layout.masks = kDefault16BitMasks;
        return Status::Ok();
    }
    uint64_t at = kInfoStart + kInHeaderMasks;
    size_t count = fields.infoSize >= kV3HeaderSize ? 4 : 3;
    if (fields.infoSize == kWindowsHeaderSize) {
        at = afterMasks;
        count = fields.compression == kAlphaBitFields ? 4 : 3;
        if (!FitsInFile(file, at, 4 * count)) {
            return Status::Error("bit-field masks run past the end of the file");
        }
        afterMasks += 4 * count;
    }
    const uint8_t* masks = file.data() + at;
    layout.masks.red = ReadLe32(masks);
    layout.masks.green = ReadLe32(masks + 4);
    layout.masks.blue = ReadLe32(masks + 8);
    layout.masks.alpha = count == 4 ? ReadLe32(masks + 12) : 0;
    return Status::Ok();
}

// Entries of the colour table: biClrUsed (OS/2 1.x: always 2^bits) up to 2^bits, and no
// more than fit before the pixel data when bfOffBits points into the table.
Status LocateColorTable(std::span<const uint8_t> file, const HeaderFields& fields,
                        uint64_t tableStart, BmpLayout& layout) {
    layout.colorTableOffset = static_cast<size_t>(tableStart);
    layout.colorCount = 0;
    if (layout.bitCount >= 16) return Status::Ok();
    const uint64_t entrySize = fields.kind == InfoHeaderKind::Os2Core ? 3 : 4;
    const uint64_t maxCount = uint64_t{1} << layout.bitCount;
    uint64_t count = fields.colorsUsed;
    if (fields.kind == InfoHeaderKind::Os2Core || count == 0 || count > maxCount) count = maxCount;
    const uint64_t offBits = fields.offBits;
    if (offBits > tableStart && offBits < tableStart + count * entrySize) {
        count = (offBits - tableStart) / entrySize;
    }
    if (count == 0) return Status::Error("indexed picture without a colour table");
    if (!FitsInFile(file, tableStart, count * entrySize)) {
        return Status::Error("colour table runs past the end of the file");
    }
    layout.paletteEntrySize = static_cast<size_t>(entrySize);
    layout.colorCount = static_cast<int>(count);
    return Status::Ok();
}

// Pixel data starts at bfOffBits unless that points back into the headers or the table
// (0 included); then it follows the table. Uncompressed rows must all be in the file;
// RLE data runs for biSizeImage bytes, or to the end of the file when that is 0 or too
// large.
Status LocatePixels(std::span<const uint8_t> file, const HeaderFields& fields, BmpLayout& layout) {
    const uint64_t tableEnd =
        layout.colorTableOffset + uint64_t{layout.paletteEntrySize} * uint64_t(layout.colorCount);
    const uint64_t start = std::max<uint64_t>(fields.offBits, tableEnd);
    const uint64_t available = start <= file.size() ? file.size() - start : 0;
    uint64_t bytes = 0;
    if (IsRle(layout.encoding)) {
        bytes =
            fields.sizeImage != 0 && fields.sizeImage <= available ? fields.sizeImage : available;
    } else {
        bytes = BmpImage::RowStride(layout.width, layout.bitCount) * uint64_t(layout.height);
    }
    if (bytes == 0 || bytes > available) {
        return Status::Error("pixel data runs past the end of the file");
    }
    layout.pixelOffset = static_cast<size_t>(start);
    layout.pixelBytes = static_cast<size_t>(bytes);
    return Status::Ok();
}

}  // namespace

Status ParseBmpLayout(std::span<const uint8_t> file, BmpLayout& layout) {
    HeaderFields fields;
    BmpLayout result;
    if (Status status = ReadHeaderFields(file, fields); !status) return status;
    if (Status status = DescribePicture(fields, result); !status) return status;
    uint64_t tableStart = 0;
    if (Status status = ReadMasks(file, fields, result, tableStart); !status) return status;
    if (Status status = LocateColorTable(file, fields, tableStart, result); !status) return status;
    if (Status status = LocatePixels(file, fields, result); !status) return status;
    layout = result;
    return Status::Ok();
}

}  // namespace pixmill::bmp
