// pixmill-target: the host side of the proof on emulated consoles.
//
//   pixmill-target picture DEPTH WIDTH HEIGHT CHARACTERS SEED OUT.bmp [X,Y]
//       a random picture of DEPTH 4, 8 or 24 bits built from CHARACTERS random 8 x 8
//       characters, each cell one of them as it is or mirrored left-right, top-bottom or both;
//       with X,Y the pixel there changed to another colour
//   pixmill-target header gba|gbc|gbc-only ROM
//       fills the cartridge header of a program built by scripts/test-target.sh: title, codes
//       and checksums (GBA: the complement check; GB: the CGB flag 0x80 for gbc, 0xC0 for
//       gbc-only, the header checksum and the global checksum, the file padded to 32 KiB)
//   pixmill-target run gba|gbc ROM REFERENCE.png WIDTH HEIGHT [FRAME.png]
//       runs the program in the emulator core until it writes its done marker, and compares
//       the screen with the reference picture over the WIDTH x HEIGHT pixels the data covers
//       (whole characters: the reference may be larger) as far as the screen shows them;
//       FRAME.png, when given, receives the screen on a difference
//
// Exit status: 0 equal (or done), 1 a difference or a failure, 2 a usage error.

#include <fcntl.h>
#include <mgba-util/vfs.h>
#include <mgba/core/core.h>
#include <mgba/gb/core.h>
#include <mgba/gba/core.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Usage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure(path + ": cannot open");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw Failure(path + ": cannot write");
}

int Number(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || value > 100000) throw Usage("not a number: " + std::string(text));
        value = value * 10 + (c - '0');
    }
    if (text.empty()) throw Usage("empty number");
    return value;
}

// ---- pictures ----------------------------------------------------------------------------

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A picture as colour indexes (4 and 8 bits) or as one colour per pixel (24 bits).
struct Picture {
    int depth = 24;
    int width = 0;
    int height = 0;
    std::vector<Rgb> palette;
    std::vector<std::uint32_t> pixels;  // index, or 0xRRGGBB for 24 bits
};

using Character = std::array<std::uint32_t, 64>;

std::uint32_t Mirrored(const Character& c, int x, int y, int orientation) {
    const int sx = (orientation & 1) ? 7 - x : x;
    const int sy = (orientation & 2) ? 7 - y : y;
    return c[static_cast<std::size_t>(sy * 8 + sx)];
}

// Values of a 24-bit picture come from a small set of colours so that characters repeat.
Picture RandomPicture(int depth, int width, int height, int characters, unsigned seed) {
    std::mt19937 random(seed);
    Picture picture{depth, width, height, {}, {}};
    const int colours = depth == 24 ? 32 : 1 << depth;
    std::vector<std::uint32_t> values;
    for (int i = 0; i < colours; ++i) {
        const Rgb c{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                    static_cast<std::uint8_t>(random())};
        if (depth != 24) picture.palette.push_back(c);
        values.push_back(depth == 24 ? (std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b)
                                     : static_cast<std::uint32_t>(i));
    }
    std::vector<Character> set(static_cast<std::size_t>(characters));
    for (Character& c : set)
        for (std::uint32_t& v : c)
            v = values[random() % values.size()];
    picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int cy = 0; cy * 8 < height; ++cy)
        for (int cx = 0; cx * 8 < width; ++cx) {
            const Character& c = set[random() % set.size()];
            const int orientation = static_cast<int>(random() % 4);
            for (int y = cy * 8; y < std::min(height, cy * 8 + 8); ++y)
                for (int x = cx * 8; x < std::min(width, cx * 8 + 8); ++x)
                    picture.pixels[static_cast<std::size_t>(y * width + x)] =
                        Mirrored(c, x - cx * 8, y - cy * 8, orientation);
        }
    return picture;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One BMP row: indexes packed from the high bits, or blue, green, red; padded to 4 bytes.
std::vector<std::uint8_t> BmpRow(const Picture& picture, int y) {
    std::vector<std::uint8_t> row;
    for (int x = 0; x < picture.width; ++x) {
        const std::uint32_t v = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
        if (picture.depth == 24) {
            row.insert(row.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16)});
        } else if (picture.depth == 8) {
            row.push_back(static_cast<std::uint8_t>(v));
        } else if (x % 2 == 0) {
            row.push_back(static_cast<std::uint8_t>(v << 4));
        } else {
            row.back() = static_cast<std::uint8_t>(row.back() | v);
        }
    }
    row.resize((row.size() + 3) / 4 * 4, 0);
    return row;
}

std::vector<std::uint8_t> BmpFile(const Picture& picture) {
    std::vector<std::uint8_t> pixels;
    for (int y = picture.height - 1; y >= 0; --y) {
        const std::vector<std::uint8_t> row = BmpRow(picture, y);
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    const auto offset = static_cast<std::uint32_t>(14 + 40 + 4 * picture.palette.size());
    std::vector<std::uint8_t> out{'B', 'M'};
    Put32(out, offset + static_cast<std::uint32_t>(pixels.size()));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(picture.width));
    Put32(out, static_cast<std::uint32_t>(picture.height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(picture.depth));
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(pixels.size()));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, static_cast<std::uint32_t>(picture.palette.size()));
    Put32(out, 0);
    for (const Rgb& c : picture.palette)
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The pixel at (x, y) gets the next colour index, or the next colour of the 24-bit picture's
// set: a picture one pixel away from the random one.
void ChangePixel(Picture& picture, const std::string& at) {
    const std::size_t comma = at.find(',');
    if (comma == std::string::npos) throw Usage("the pixel to change is X,Y");
    const int x = Number(at.substr(0, comma));
    const int y = Number(at.substr(comma + 1));
    if (x >= picture.width || y >= picture.height) throw Usage("the pixel to change is outside");
    std::uint32_t& v = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
    v = picture.depth == 24 ? v ^ 0x808080 : (v + 1) % (1u << picture.depth);
}

int MakePicture(const std::vector<std::string>& args) {
    if (args.size() != 6 && args.size() != 7)
        throw Usage("picture DEPTH WIDTH HEIGHT CHARACTERS SEED OUT.bmp [X,Y]");
    const int depth = Number(args[0]);
    if (depth != 4 && depth != 8 && depth != 24) throw Usage("DEPTH is 4, 8 or 24");
    const int characters = std::max(1, Number(args[3]));
    Picture picture = RandomPicture(depth, Number(args[1]), Number(args[2]), characters,
                                    static_cast<unsigned>(Number(args[4])));
    if (args.size() == 7) ChangePixel(picture, args[6]);
    WriteFile(args[5], BmpFile(picture));
    return 0;
}

// ---- cartridge headers ---------------------------------------------------------------------

void PutText(std::vector<std::uint8_t>& rom, std::size_t at, std::string_view text) {
    std::copy(text.begin(), text.end(), rom.begin() + static_cast<std::ptrdiff_t>(at));
}

// GBA: title at 0xA0, game and maker codes, the fixed value 0x96 at 0xB2, and at 0xBD the
// complement check: minus the sum of bytes 0xA0 to 0xBC, minus 0x19.
void GbaHeader(std::vector<std::uint8_t>& rom, const std::string& path) {
    if (rom.size() < 0xC0 || rom[3] != 0xEA) throw Failure(path + ": no GBA start branch at 0");
    PutText(rom, 0xA0, "PIXMILL TEST");
    PutText(rom, 0xAC, "PXMT");
    PutText(rom, 0xB0, "01");
    rom[0xB2] = 0x96;
    std::uint8_t check = 0;
    for (std::size_t i = 0xA0; i <= 0xBC; ++i)
        check = static_cast<std::uint8_t>(check - rom[i]);
    rom[0xBD] = static_cast<std::uint8_t>(check - 0x19);
}

// GB: title, CGB flag at 0x143, a 32 KiB cartridge without a mapper; at 0x14D the header
// checksum (x = x - byte - 1 over 0x134 to 0x14C) and at 0x14E the sum of every other byte of
// the cartridge, high byte first.
void GbHeader(std::vector<std::uint8_t>& rom, const std::string& path, std::uint8_t cgbFlag) {
    if (rom.size() > 0x8000) throw Failure(path + ": over 32 KiB, which needs a mapper");
    if (rom.size() < 0x150 || rom[0x100] != 0x00 || rom[0x101] != 0xC3)
        throw Failure(path + ": no 'nop; jp' entry at 0x100");
    rom.resize(0x8000, 0xFF);
    std::fill(rom.begin() + 0x134, rom.begin() + 0x150, 0);
    PutText(rom, 0x134, "PIXMILLTEST");
    rom[0x143] = cgbFlag;
    PutText(rom, 0x144, "01");
    rom[0x14A] = 0x01;
    rom[0x14B] = 0x33;
    std::uint8_t x = 0;
    for (std::size_t i = 0x134; i <= 0x14C; ++i)
        x = static_cast<std::uint8_t>(x - rom[i] - 1);
    rom[0x14D] = x;
    unsigned sum = 0;
    for (std::size_t i = 0; i < rom.size(); ++i)
        if (i != 0x14E && i != 0x14F) sum += rom[i];
    rom[0x14E] = static_cast<std::uint8_t>(sum >> 8);
    rom[0x14F] = static_cast<std::uint8_t>(sum);
}

int WriteHeader(const std::vector<std::string>& args) {
    if (args.size() != 2) throw Usage("header gba|gbc|gbc-only ROM");
    std::vector<std::uint8_t> rom = ReadFile(args[1]);
    if (args[0] == "gba")
        GbaHeader(rom, args[1]);
    else if (args[0] == "gbc")
        GbHeader(rom, args[1], 0x80);
    else if (args[0] == "gbc-only")
        GbHeader(rom, args[1], 0xC0);
    else
        throw Usage("unknown console: " + args[0]);
    WriteFile(args[1], rom);
    return 0;
}

// ---- PNG ---------------------------------------------------------------------------------

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

RgbImage ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw Failure(path + ": " + image.message);
    image.format = PNG_FORMAT_RGB;
    RgbImage out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr))
        throw Failure(path + ": " + image.message);
    return out;
}

void WritePng(const std::string& path, const RgbImage& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr))
        throw Failure(path + ": " + image.message);
}

// ---- the emulator ------------------------------------------------------------------------

struct Console {
    bool gba = true;
    int screenW = 240;
    int screenH = 160;
};

Console ConsoleNamed(const std::string& name) {
    if (name == "gba") return {true, 240, 160};
    if (name == "gbc") return {false, 160, 144};
    throw Usage("unknown console: " + name);
}

// The programs write "DONE" here once the picture is in video memory and the screen is on:
// the end of the GBA's work RAM, the first bytes of the Game Boy's high RAM.
bool DoneMarker(mCore* core, const Console& console) {
    if (console.gba) return core->busRead32(core, 0x0203FFF0) == 0x454E4F44;
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < 4; ++i)
        value |= core->busRead8(core, 0xFF80 + i) << (8 * i);
    return value == 0x454E4F44;
}

struct CoreDeleter {
    void operator()(mCore* core) const { core->deinit(core); }
};

// The screen after the program is done, with the emulator's 8-bit colours.
RgbImage RunProgram(const Console& console, const std::string& romPath) {
    std::unique_ptr<mCore, CoreDeleter> core(console.gba ? GBACoreCreate() : GBCoreCreate());
    if (!core || !core->init(core.get())) throw Failure("cannot start the emulator core");
    mCoreInitConfig(core.get(), nullptr);
    unsigned width = 0, height = 0;
    core->desiredVideoDimensions(core.get(), &width, &height);
    std::vector<color_t> buffer(static_cast<std::size_t>(width) * height);
    core->setVideoBuffer(core.get(), buffer.data(), width);
    VFile* rom = VFileOpen(romPath.c_str(), O_RDONLY);
    if (!rom || !core->loadROM(core.get(), rom))
        throw Failure(romPath + ": the emulator does not take it");
    core->reset(core.get());
    int frames = 0;
    while (!DoneMarker(core.get(), console)) {
        if (++frames > 600) throw Failure(romPath + ": no done marker after 600 frames");
        core->runFrame(core.get());
    }
    // The frame that was being drawn when the marker came may be half old: two more.
    core->runFrame(core.get());
    core->runFrame(core.get());
    RgbImage screen{console.screenW, console.screenH, {}};
    for (int y = 0; y < console.screenH; ++y)
        for (int x = 0; x < console.screenW; ++x) {
            const color_t c =
                buffer[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
            screen.pixels.push_back({static_cast<std::uint8_t>(c),
                                     static_cast<std::uint8_t>(c >> 8),
                                     static_cast<std::uint8_t>(c >> 16)});
        }
    return screen;
}

// The emulator widens a 5-bit component c to 8 bits as (c << 3) | (c >> 2). A reference
// colour came from a 5-bit component too: its top 5 bits (>> 3) are that component, whatever
// the reference's own widening; it is widened the emulator's way before the comparison.
std::uint8_t EmulatorWidening(std::uint8_t reference) {
    const int c = reference >> 3;
    return static_cast<std::uint8_t>(c << 3 | c >> 2);
}

Rgb AsShown(Rgb reference) {
    return {EmulatorWidening(reference.r), EmulatorWidening(reference.g),
            EmulatorWidening(reference.b)};
}

std::string Describe(Rgb c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

int Compare(const std::vector<std::string>& args) {
    if (args.size() != 5 && args.size() != 6)
        throw Usage("run gba|gbc ROM REFERENCE.png WIDTH HEIGHT [FRAME.png]");
    const Console console = ConsoleNamed(args[0]);
    const RgbImage reference = ReadPng(args[2]);
    const int dataW = Number(args[3]), dataH = Number(args[4]);
    if (reference.width < dataW || reference.height < dataH)
        throw Failure(args[2] + ": " + std::to_string(reference.width) + " x " +
                      std::to_string(reference.height) + " pixels, less than the data's " +
                      args[3] + " x " + args[4]);
    const RgbImage screen = RunProgram(console, args[1]);
    const int w = std::min(dataW, console.screenW);
    const int h = std::min(dataH, console.screenH);
    long differences = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb expected = AsShown(reference.At(x, y));
            if (screen.At(x, y) == expected) continue;
            if (differences++ < 5)
                std::cerr << args[1] << ": (" << x << ", " << y << ") shows "
                          << Describe(screen.At(x, y)) << ", the reference "
                          << Describe(reference.At(x, y)) << " as " << Describe(expected) << "\n";
        }
    if (differences == 0) return 0;
    std::cerr << args[1] << ": " << differences << " of " << w * h << " pixels differ\n";
    if (args.size() == 6) WritePng(args[5], screen);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> all(argv + 1, argv + argc);
    try {
        if (all.empty()) throw Usage("picture|header|run ...");
        const std::vector<std::string> args(all.begin() + 1, all.end());
        if (all[0] == "picture") return MakePicture(args);
        if (all[0] == "header") return WriteHeader(args);
        if (all[0] == "run") return Compare(args);
        throw Usage("unknown command: " + all[0]);
    } catch (const Usage& e) {
        std::cerr << "pixmill-target: usage: " << e.what() << "\n";
        return 2;
    } catch (const Failure& e) {
        std::cerr << "pixmill-target: " << e.what() << "\n";
        return 1;
    }
}
