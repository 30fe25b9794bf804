// How well a fitted picture's colours cover the original, without any dithering: for the
// colour-fitting quality comparison (bench/quality-palettes.sh builds and runs it; it is
// not part of the project's build).
//
//   palette-error ORIGINAL.png FITTED.png [--list]
//
// The colours of FITTED (every distinct colour it holds, at most 256) are taken as a
// palette; each pixel of ORIGINAL is matched to the nearest of them in Oklab, and the mean
// and the root mean square of those distances are printed (times 100: Oklab's L runs from
// 0 to 1). --list prints the colours too, darkest first, with their Oklab L, a and b.
// Both PNGs are read as 8-bit sRGB (any colour type; alpha is dropped onto black).
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace {

struct Lab {
    double L, a, b;
};

double linearFromSrgb(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

Lab labOf(uint32_t rgb) {
    const double r = linearFromSrgb((rgb >> 16 & 0xFF) / 255.0);
    const double g = linearFromSrgb((rgb >> 8 & 0xFF) / 255.0);
    const double b = linearFromSrgb((rgb & 0xFF) / 255.0);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

double distance(const Lab& x, const Lab& y) {
    return std::sqrt((x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) +
                     (x.b - y.b) * (x.b - y.b));
}

bool readPicture(const char* path, std::vector<uint32_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "palette-error: cannot read %s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, bytes.data(), 0, nullptr)) {
        std::fprintf(stderr, "palette-error: cannot read %s: %s\n", path, image.message);
        return false;
    }
    pixels.resize(bytes.size() / 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] =
            uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (argc == 4 && std::strcmp(argv[3], "--list") != 0) || argc > 4) {
        std::fprintf(stderr, "usage: palette-error ORIGINAL.png FITTED.png [--list]\n");
        return 2;
    }
    std::vector<uint32_t> original, fitted;
    if (!readPicture(argv[1], original) || !readPicture(argv[2], fitted)) return 1;
    const std::set<uint32_t> distinct(fitted.begin(), fitted.end());
    if (distinct.size() > 256) {
        std::fprintf(stderr, "palette-error: %s holds %zu colours, more than 256\n", argv[2],
                     distinct.size());
        return 1;
    }
    std::vector<std::pair<uint32_t, Lab>> palette;
    for (const uint32_t rgb : distinct)
        palette.push_back({rgb, labOf(rgb)});
    std::sort(palette.begin(), palette.end(),
              [](const auto& x, const auto& y) { return x.second.L < y.second.L; });
    // Each distinct colour of the original once, with its count.
    std::vector<uint32_t> sorted = original;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0, squares = 0;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        const Lab lab = labOf(sorted[i]);
        double best = 1e9;
        for (const auto& entry : palette)
            best = std::min(best, distance(lab, entry.second));
        sum += double(j - i) * best;
        squares += double(j - i) * best * best;
        i = j;
    }
    const double n = double(original.size());
    std::printf("%zu colours, mean %.3f, rms %.3f\n", palette.size(), 100 * sum / n,
                100 * std::sqrt(squares / n));
    if (argc == 4) {
        for (const auto& [rgb, lab] : palette)
            std::printf("  #%06X  L %.3f a %+.3f b %+.3f\n", rgb, lab.L, lab.a, lab.b);
    }
    return 0;
}
