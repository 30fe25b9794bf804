#include "picture/PngBuffer.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include "picture/BmpImage.h"
#include "picture/LargeBuffer.h"
#include "picture/PngEncode.h"
#include "picture/PngRead.h"

namespace pixmill {

namespace {

constexpr int kBytesPerPixel = 4;
constexpr size_t kPngSignatureSize = 8;
// The IHDR chunk comes first, right after the signature: length (4 bytes), type "IHDR",
// then width and height, 4 bytes each, most significant byte first.
constexpr size_t kIhdrTypeOffset = kPngSignatureSize + 4;
constexpr size_t kIhdrWidthOffset = kIhdrTypeOffset + 4;
constexpr size_t kIhdrHeightOffset = kIhdrWidthOffset + 4;

// Everything the read phases share; plain data only.
struct ReadJob {
    png_structp png;
    png_infop info;
    PngMemoryReader reader;
    PngErrorSlot error;
    png_uint_32 width;
    png_uint_32 height;
    int headerPixelDepth;
    bool interlaced;
    size_t rowBytes;
    png_alloc_size_t largestAllocation;  // what libpng may take at once (AllocationCap)
};

// libpng capitalises the first word of most messages ("Invalid IHDR data"); ours are
// lower case. Acronyms such as "IDAT" or "CRC" keep their capitals.
std::string LowerFirstWord(const char* message) {
    std::string text = message;
    if (text.size() >= 2 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1]))) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

std::string CorruptDataMessage(const PngErrorSlot& error) {
    return "corrupt PNG data: " + LowerFirstWord(error.message);
}

// Asks libpng for 8-bit RGBA rows whatever the file holds. Palette, low-depth grey and tRNS
// are expanded, 16-bit samples keep their high byte, grey is copied to red, green and blue,
// and kinds without alpha get a filler byte of 0 after blue.
void SetRgbaTransforms(png_structp png, png_infop info, int bitDepth, int colorType) {
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand(png);
    if (bitDepth > 8) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0) png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// First phase: reads the chunks up to the image data and sets up the transformations.
// CheckStatedSize has already refused oversized headers; the user limits are a second guard
// inside libpng, so nothing it reads can make it allocate for a larger picture.
bool ReadHeader(ReadJob* job) {
    if (setjmp(png_jmpbuf(job->png)) != 0) return false;
    png_set_read_fn(job->png, &job->reader, ReadPngFromMemory);
    png_set_user_limits(job->png, kMaxDimension, kMaxDimension);
    png_read_info(job->png, job->info);
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(job->png, job->info, &job->width, &job->height, &bitDepth, &colorType, nullptr,
                 nullptr, nullptr);
    job->headerPixelDepth = png_get_channels(job->png, job->info) * bitDepth;
    job->interlaced = png_get_interlace_type(job->png, job->info) != PNG_INTERLACE_NONE;
    SetRgbaTransforms(job->png, job->info, bitDepth, colorType);
    job->rowBytes = png_get_rowbytes(job->png, job->info);
    return true;
}

// Hands each decoded row to the sink as soon as libpng has it, decoded where the sink
// asks or into the one row buffer.
void ReadEachRow(ReadJob* job, png_bytep row, CPngRowSink* sink) {
    for (png_uint_32 y = 0; y < job->height; ++y) {
        png_bytep target = sink->RowBuffer(y);
        if (target == nullptr) target = row;
        png_read_row(job->png, target, nullptr);
        sink->Row(y, target);
    }
    png_read_end(job->png, nullptr);
}

// Second phase, files without interlace: as ReadPngImage, one row at a time.
bool ReadRows(ReadJob* job, png_bytep row, CPngRowSink* sink) {
    if (setjmp(png_jmpbuf(job->png)) != 0) return false;
    ReadEachRow(job, row, sink);
    return true;
}

// Float 0..1 to a byte the way the program always has: scaled, truncated toward zero and
// cut to 8 bits. Values whose product does not fit an int (and NaN) give 0 instead of an
// undefined conversion.
uint8_t FloatToByte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
    return static_cast<uint8_t>(static_cast<int>(scaled) & 0xFF);
}

std::vector<png_bytep> RowPointers(std::vector<uint8_t>& pixels, uint32_t width, uint32_t height) {
    std::vector<png_bytep> rows(height);
    const size_t stride = size_t{width} * kBytesPerPixel;
    for (uint32_t y = 0; y < height; ++y) {
        rows[y] = pixels.data() + stride * y;
    }
    return rows;
}

bool HasPngSignature(const uint8_t* data, size_t length) {
    return data != nullptr && length >= kPngSignatureSize &&
           png_sig_cmp(data, 0, kPngSignatureSize) == 0;
}

uint32_t ReadBe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

// libpng reads a chunk other than the image data whole, into memory it takes at the
// length the chunk's header states, before it reads the data: a text chunk claiming 1.6 GB
// in a file of 800 bytes took 1.6 GB. No chunk of a real file is longer than the file, and
// libpng's own rows, palettes and inflate state stay far below 16 MiB, so a request beyond
// both can only come from such a length. libpng skips an ancillary chunk it cannot take
// memory for, with a warning; the file is then refused as corrupt, as it would have been.
png_alloc_size_t AllocationCap(size_t fileLength) {
    constexpr png_alloc_size_t kSmallCap = png_alloc_size_t{16} << 20;
    return std::max<png_alloc_size_t>(kSmallCap, png_alloc_size_t{2} * fileLength);
}

png_voidp CappedMalloc(png_structp png, png_alloc_size_t size) {
    const auto* cap = static_cast<const png_alloc_size_t*>(png_get_mem_ptr(png));
    return size <= *cap ? std::malloc(size) : nullptr;
}

void FreeMemory(png_structp, png_voidp memory) {
    std::free(memory);
}

// The two fields of the IHDR chunk, when the file is long enough for them and its first
// chunk is IHDR.
std::optional<PngStatedSize> ReadStatedSize(const uint8_t* data, size_t length) {
    if (length < kIhdrHeightOffset + 4 || std::memcmp(data + kIhdrTypeOffset, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    return PngStatedSize{ReadBe32(data + kIhdrWidthOffset), ReadBe32(data + kIhdrHeightOffset)};
}

// Checks the size the IHDR chunk states against the program's limits before libpng reads
// it. libpng would refuse a side beyond its user limits inside its own IHDR check, as
// "invalid IHDR data", which does not tell the user that the picture is merely too large.
// A file too short for the two fields, or whose first chunk is not IHDR, is left to libpng.
Status CheckStatedSize(const uint8_t* data, size_t length) {
    const std::optional<PngStatedSize> size = ReadStatedSize(data, length);
    return size ? CheckDimensions(size->width, size->height) : Status::Ok();
}

bool ReadInterlaced(ReadJob& job, CPngRowSink& sink, std::string& error) {
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    try {
        pixels.resize(size_t{job.width} * job.height * kBytesPerPixel);
        rows = RowPointers(pixels, job.width, job.height);
    } catch (const std::bad_alloc&) {
        error = "out of memory for the picture";
        return false;
    }
    if (!ReadPngImage(job.png, rows.data())) {
        error = CorruptDataMessage(job.error);
        return false;
    }
    for (png_uint_32 y = 0; y < job.height; ++y) {
        sink.Row(y, rows[y]);
    }
    return true;
}

bool ReadNonInterlaced(ReadJob& job, CPngRowSink& sink, std::string& error) {
    std::vector<uint8_t> row;
    try {
        row.resize(job.rowBytes);
    } catch (const std::bad_alloc&) {
        error = "out of memory for the picture";
        return false;
    }
    if (!ReadRows(&job, row.data(), &sink)) {
        error = CorruptDataMessage(job.error);
        return false;
    }
    return true;
}

// Runs both read phases on a job whose structs exist. The header is checked against the
// program's size limits before the sink allocates anything.
bool DecodeWithJob(ReadJob& job, CPngRowSink& sink, std::string& error) {
    if (!ReadHeader(&job)) {
        error = CorruptDataMessage(job.error);
        return false;
    }
    if (const Status size = CheckDimensions(job.width, job.height); !size) {
        error = size.message;
        return false;
    }
    if (job.rowBytes != size_t{job.width} * kBytesPerPixel) {
        error = "unsupported PNG pixel layout";
        return false;
    }
    if (!sink.Begin(job.width, job.height, job.headerPixelDepth == 32, error)) return false;
    return job.interlaced ? ReadInterlaced(job, sink, error) : ReadNonInterlaced(job, sink, error);
}

// Keeps the decoded rows as the buffer's picture.
class PixelsSink : public CPngRowSink {
  public:
    explicit PixelsSink(std::vector<uint8_t>& pixels) : m_pixels(pixels) {}

    bool Begin(uint32_t width, uint32_t height, bool usesAlpha, std::string& error) override {
        m_nWidth = width;
        m_nHeight = height;
        m_bUsesAlpha = usesAlpha;
        m_rowBytes = size_t{width} * kBytesPerPixel;
        try {
            ResizeLarge(m_pixels, m_rowBytes * height);
        } catch (const std::bad_alloc&) {
            error = "out of memory for the picture";
            return false;
        }
        return true;
    }
    uint8_t* RowBuffer(uint32_t y) override { return m_pixels.data() + m_rowBytes * y; }
    void Row(uint32_t y, const uint8_t* rgba) override {
        uint8_t* target = RowBuffer(y);
        if (rgba != target) std::memcpy(target, rgba, m_rowBytes);
    }

    uint32_t Width() const { return m_nWidth; }
    uint32_t Height() const { return m_nHeight; }
    bool UsesAlpha() const { return m_bUsesAlpha; }

  private:
    std::vector<uint8_t>& m_pixels;
    size_t m_rowBytes = 0;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    bool m_bUsesAlpha = false;
};

}  // namespace

std::optional<PngStatedSize> StatedPngSize(const uint8_t* data, size_t length) {
    if (!HasPngSignature(data, length)) return std::nullopt;
    const std::optional<PngStatedSize> size = ReadStatedSize(data, length);
    if (!size || !CheckDimensions(size->width, size->height)) return std::nullopt;
    return size;
}

bool DecodePngRows(const uint8_t* data, size_t length, CPngRowSink& sink, std::string& error) {
    if (!HasPngSignature(data, length)) {
        error = "not a PNG file (bad signature)";
        return false;
    }
    if (const Status size = CheckStatedSize(data, length); !size) {
        error = size.message;
        return false;
    }
    ReadJob job{};
    job.reader = {data, length, "file is truncated"};
    job.largestAllocation = AllocationCap(length);
    job.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job.error, OnPngError, OnPngWarning,
                                       &job.largestAllocation, CappedMalloc, FreeMemory);
    if (job.png != nullptr) job.info = png_create_info_struct(job.png);
    PngReadStructGuard guard(job.png, job.info);
    if (job.png == nullptr || job.info == nullptr) {
        error = "out of memory for the PNG reader";
        return false;
    }
    return DecodeWithJob(job, sink, error);
}

bool CPngBuffer::Decode(const uint8_t* data, size_t length) {
    Release();
    m_strError.clear();
    std::vector<uint8_t> pixels;
    PixelsSink sink(pixels);
    if (!DecodePngRows(data, length, sink, m_strError)) return false;
    m_pixels = std::move(pixels);
    m_nWidth = sink.Width();
    m_nHeight = sink.Height();
    m_bUsesAlpha = sink.UsesAlpha();
    return true;
}

bool CPngBuffer::Allocate(uint32_t width, uint32_t height) {
    Release();
    m_strError.clear();
    if (const Status size = CheckDimensions(width, height); !size) {
        m_strError = size.message;
        return false;
    }
    ResizeLarge(m_pixels, size_t{width} * height * kBytesPerPixel);
    m_nWidth = width;
    m_nHeight = height;
    // A buffer filled by the program carries real alpha, like an 8-bit RGBA file.
    m_bUsesAlpha = true;
    return true;
}

void CPngBuffer::GetRgba(float rgba[4], uint32_t x, uint32_t y) const {
    if (x >= m_nWidth || y >= m_nHeight) {
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0.0f;
        return;
    }
    const uint8_t* p = m_pixels.data() + kBytesPerPixel * (size_t{y} * m_nWidth + x);
    rgba[0] = p[0] / 255.0f;
    rgba[1] = p[1] / 255.0f;
    rgba[2] = p[2] / 255.0f;
    // Only 32-bit kinds count their alpha; tRNS and the alpha of other depths are ignored,
    // as the program has always shown such files.
    rgba[3] = UsesAlpha() ? p[3] / 255.0f : 1.0f;
}

void CPngBuffer::SetRgba(uint32_t x, uint32_t y, float red, float green, float blue, float alpha) {
    if (x >= m_nWidth || y >= m_nHeight) return;
    uint8_t* p = m_pixels.data() + kBytesPerPixel * (size_t{y} * m_nWidth + x);
    p[0] = FloatToByte(red);
    p[1] = FloatToByte(green);
    p[2] = FloatToByte(blue);
    p[3] = FloatToByte(alpha);
}

bool CPngBuffer::Encode(std::vector<uint8_t>& out, const std::function<bool()>& rowWritten) {
    m_strError.clear();
    const RgbaRowSource rows = [this](uint32_t y, std::span<uint32_t>) { return Row(y); };
    // The encoder counts each row twice, filtered and then deflated; the caller is told of
    // each row written, once it is deflated.
    const uint64_t height = m_nHeight;
    const ProgressCallback deflated = [&](uint64_t done, uint64_t) {
        return done <= height || !rowWritten || rowWritten();
    };
    return EncodeRgbaPng(rows, m_nWidth, m_nHeight, PngLevel::Standard, out, m_strError, deflated);
}

void CPngBuffer::Release() {
    std::vector<uint8_t>().swap(m_pixels);
    m_nWidth = 0;
    m_nHeight = 0;
    m_bUsesAlpha = false;
}

}  // namespace pixmill
