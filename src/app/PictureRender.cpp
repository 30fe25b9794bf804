/*
 * Builds a nearest-neighbour zoomed image of one clipped rectangle of a picture. Each output
 * column is mapped once to a source column. Each source row the rectangle needs is read once into
 * a buffer that spans only the source columns it covers. When consecutive output lines map to the
 * same source row, the earlier line is copied instead of read again.
 */
#include "PictureRender.h"

#include <vector>

#include "ViewGeometry.h"
#include "picture/BmpImage.h"
#include "picture/DibAccess.h"

namespace pixmill {

namespace {

// For each zoomed column of the area, the index of its source column within the span of
// source columns the area covers.
std::vector<int> SourceColumns(const QRect& area, int sourceWidth, int zoomedWidth,
                               int64_t firstSource) {
    std::vector<int> columns(static_cast<size_t>(area.width()));
    for (int i = 0; i < area.width(); ++i) {
        const int64_t source = SourceIndexOf(area.left() + i, sourceWidth, zoomedWidth);
        // Offsets are relative to the first source column so they index the row buffer directly:
        // if the area's left edge maps to source column 10, its first entries are 0.
        columns[static_cast<size_t>(i)] = static_cast<int>(source - firstSource);
    }
    return columns;
}

}  // namespace

QSize ZoomedSize(const BmpImage& image, int zoom) {
    return QSize(static_cast<int>(ZoomedLength(image.Width(), zoom)),
                 static_cast<int>(ZoomedLength(image.Height(), zoom)));
}

QImage RenderZoomed(const BmpImage& image, int zoom, const QRect& area) {
    const QSize zoomed = ZoomedSize(image, zoom);
    // An area wholly outside the zoomed picture gives a null QImage.
    const QRect part = area.intersected(QRect(QPoint(0, 0), zoomed));
    if (part.isEmpty()) return {};

    CDibAccess dib;
    dib.Attach(&image);
    const int64_t firstColumn = SourceIndexOf(part.left(), image.Width(), zoomed.width());
    // QRect::right() is inclusive, so the buffer below needs last minus first plus one entries.
    const int64_t lastColumn = SourceIndexOf(part.right(), image.Width(), zoomed.width());
    const std::vector<int> columns =
        SourceColumns(part, image.Width(), zoomed.width(), firstColumn);
    std::vector<QRgb> sourceRow(static_cast<size_t>(lastColumn - firstColumn + 1));

    QImage result(part.size(), QImage::Format_RGB32);
    // Starts at -1 so that the first line always reads its source row.
    int64_t previousRow = -1;
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const int64_t row = SourceIndexOf(part.top() + y, image.Height(), zoomed.height());
        if (row == previousRow) {
            std::copy_n(reinterpret_cast<const QRgb*>(result.constScanLine(y - 1)), part.width(),
                        line);
            continue;
        }
        previousRow = row;
        for (size_t i = 0; i < sourceRow.size(); ++i) {
            // A 32-bit pixel's top byte is not part of its colour.
            const uint32_t rgb = dib.GetPixel(static_cast<int>(firstColumn + int64_t(i)),
                                              static_cast<int>(row), false);
            // Format_RGB32 keeps its top byte at 0xFF, so it is forced to that here.
            sourceRow[i] = 0xFF000000u | (rgb & 0x00FFFFFFu);
        }
        for (int x = 0; x < part.width(); ++x)
            line[x] = sourceRow[static_cast<size_t>(columns[x])];
    }
    return result;
}

}  // namespace pixmill
