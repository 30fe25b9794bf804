// SSIM of two pictures in linear light, for the colour-fitting quality comparison
// (bench/quality.sh builds and runs it; it is not part of the project's build).
//
//   ssim-linear REFERENCE.png TEST.png      prints the SSIM, 1 for identical pictures
//
// Both PNGs are read as 8-bit sRGB (any colour type; alpha is dropped onto black), the
// sRGB curve is undone (IEC 61966-2-1), and the usual SSIM (Wang, Bovik, Sheikh and
// Simoncelli 2004: an 11 x 11 Gaussian window of sigma 1.5, K1 = 0.01, K2 = 0.03, dynamic
// range 1) is computed on each of the linear R, G and B planes. The printed figure is the
// mean of the three planes' mean SSIM. Windows are clipped at the borders: each sum covers
// the part of the window inside the picture and is divided by that part's weight.
#include <png.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::array<std::vector<double>, 3> planes;  // linear R, G, B in 0..1, by rows
};

double linearFromSrgb(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

bool readPicture(const char* path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "ssim-linear: cannot read %s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, bytes.data(), 0, nullptr)) {
        std::fprintf(stderr, "ssim-linear: cannot read %s: %s\n", path, image.message);
        return false;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    std::array<double, 256> linear{};
    for (int v = 0; v < 256; ++v)
        linear[static_cast<size_t>(v)] = linearFromSrgb(v / 255.0);
    const size_t count = size_t(picture.width) * size_t(picture.height);
    for (int c = 0; c < 3; ++c) {
        picture.planes[size_t(c)].resize(count);
        for (size_t i = 0; i < count; ++i)
            picture.planes[size_t(c)][i] = linear[bytes[i * 3 + size_t(c)]];
    }
    return true;
}

// The normalised 11-tap Gaussian of sigma 1.5.
std::array<double, 11> gaussianTaps() {
    std::array<double, 11> taps{};
    for (int i = 0; i < 11; ++i)
        taps[size_t(i)] = std::exp(-((i - 5) * (i - 5)) / (2 * 1.5 * 1.5));
    return taps;
}

// The Gaussian-weighted mean of `plane` around every pixel, the window clipped at the borders.
std::vector<double> windowMean(const std::vector<double>& plane, int width, int height) {
    static const std::array<double, 11> taps = gaussianTaps();
    std::vector<double> rows(plane.size());
    std::vector<double> out(plane.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0, weight = 0;
            for (int k = -5; k <= 5; ++k)
                if (x + k >= 0 && x + k < width) {
                    sum += taps[size_t(k + 5)] * plane[size_t(y) * size_t(width) + size_t(x + k)];
                    weight += taps[size_t(k + 5)];
                }
            rows[size_t(y) * size_t(width) + size_t(x)] = sum / weight;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0, weight = 0;
            for (int k = -5; k <= 5; ++k)
                if (y + k >= 0 && y + k < height) {
                    sum += taps[size_t(k + 5)] * rows[size_t(y + k) * size_t(width) + size_t(x)];
                    weight += taps[size_t(k + 5)];
                }
            out[size_t(y) * size_t(width) + size_t(x)] = sum / weight;
        }
    return out;
}

std::vector<double> product(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = a[i] * b[i];
    return out;
}

double meanSsim(const std::vector<double>& a, const std::vector<double>& b, int width, int height) {
    const double c1 = 0.01 * 0.01, c2 = 0.03 * 0.03;
    const std::vector<double> muA = windowMean(a, width, height);
    const std::vector<double> muB = windowMean(b, width, height);
    const std::vector<double> aa = windowMean(product(a, a), width, height);
    const std::vector<double> bb = windowMean(product(b, b), width, height);
    const std::vector<double> ab = windowMean(product(a, b), width, height);
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double varA = aa[i] - muA[i] * muA[i];
        const double varB = bb[i] - muB[i] * muB[i];
        const double cov = ab[i] - muA[i] * muB[i];
        sum += (2 * muA[i] * muB[i] + c1) * (2 * cov + c2) /
               ((muA[i] * muA[i] + muB[i] * muB[i] + c1) * (varA + varB + c2));
    }
    return sum / double(a.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ssim-linear REFERENCE.png TEST.png\n");
        return 2;
    }
    Picture reference, test;
    if (!readPicture(argv[1], reference) || !readPicture(argv[2], test)) return 1;
    if (reference.width != test.width || reference.height != test.height) {
        std::fprintf(stderr, "ssim-linear: %s is %d x %d, %s %d x %d\n", argv[1], reference.width,
                     reference.height, argv[2], test.width, test.height);
        return 1;
    }
    double sum = 0;
    for (size_t c = 0; c < 3; ++c)
        sum += meanSsim(reference.planes[c], test.planes[c], reference.width, reference.height);
    std::printf("%.6f\n", sum / 3);
    return 0;
}
