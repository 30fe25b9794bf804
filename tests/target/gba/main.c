/* GBA test program: puts one converted picture on the screen and then writes the done
   marker the host test waits for.

   Built with, from the command line:
     PIC_FORMAT   16, 256 (characters on background 0 in mode 0) or 32768 (mode 3 bitmap)
     PIC_W PIC_H  the picture's size in pixels
     PIC_MAP      1: the converter's map (map.c, array PicMap) places the characters;
                  0: the program's own map, cell i shows character i
     PIC_BANK     gba16: the palette bank the map names, where the colours are loaded
   The picture is picture.c, the converter's C output with the data name Pic. */

typedef unsigned char u8;
typedef unsigned short u16;
typedef unsigned int u32;

#include "picture.c"
#if PIC_MAP
#include "map.c"
#endif
#ifndef PIC_BANK
#define PIC_BANK 0
#endif

#define REG_DISPCNT (*(volatile u16*)0x04000000)
#define REG_BG0CNT (*(volatile u16*)0x04000008)
#define BG_PALETTE ((volatile u16*)0x05000000)
#define VRAM ((volatile u16*)0x06000000)
#define DONE_MARKER (*(volatile u32*)0x0203FFF0)

enum {
    kScreenW = 240,
    kScreenH = 160,
    kForcedBlank = 1 << 7,
    kBg0On = 1 << 8,
    kBg2On = 1 << 10,
    kMapBlock = 31, /* screen base block of the 32 x 32 map: VRAM 0xF800 */
    kMapCells = 32,
    kDoneValue = 0x454E4F44 /* "DONE" */
};

static int Min(int a, int b) {
    return a < b ? a : b;
}

#if PIC_FORMAT == 32768

static void ShowPicture(void) {
    REG_DISPCNT = 3 | kBg2On | kForcedBlank;
    for (int y = 0; y < Min(PIC_H, kScreenH); ++y)
        for (int x = 0; x < Min(PIC_W, kScreenW); ++x)
            VRAM[y * kScreenW + x] = Pic[y * PIC_W + x];
    REG_DISPCNT = 3 | kBg2On;
}

#else

enum {
    kCellsW = PIC_W / 8,
    kCellsH = PIC_H / 8,
    kCharBytes = PIC_FORMAT == 16 ? 32 : 64,
    kColourBit = PIC_FORMAT == 16 ? 0 : 1 << 7,
    kPaletteStart = PIC_FORMAT == 16 ? PIC_BANK * 16 : 0
};

_Static_assert(sizeof Pic <= kMapBlock * 0x800, "the characters run into the map");
_Static_assert(sizeof Pic / kCharBytes <= 1024, "more characters than a map entry reaches");

/* Colour 0 of every bank is transparent: those pixels show the backdrop, entry 0 of the
   whole palette, which gets the picture's colour 0 also when the picture's bank is not 0. */
static void LoadPalette(void) {
    BG_PALETTE[0] = Palet[0];
    for (unsigned i = 0; i < sizeof Palet / sizeof Palet[0] && kPaletteStart + i < 256; ++i)
        BG_PALETTE[kPaletteStart + i] = Palet[i];
}

/* Video memory takes 16-bit writes only: two bytes of the character data at a time. */
static void LoadCharacters(void) {
    for (unsigned i = 0; i + 1 < sizeof Pic; i += 2)
        VRAM[i / 2] = (u16)(Pic[i] | Pic[i + 1] << 8);
}

static u16 MapEntry(int cx, int cy) {
#if PIC_MAP
    return PicMap[cy * kCellsW + cx];
#else
    return (u16)((cy * kCellsW + cx) | (PIC_FORMAT == 16 ? PIC_BANK << 12 : 0));
#endif
}

static void LoadMap(void) {
    volatile u16* map = VRAM + kMapBlock * 0x400;
    for (int cy = 0; cy < Min(kCellsH, kMapCells); ++cy)
        for (int cx = 0; cx < Min(kCellsW, kMapCells); ++cx)
            map[cy * kMapCells + cx] = MapEntry(cx, cy);
}

static void ShowPicture(void) {
    REG_DISPCNT = kForcedBlank;
    LoadPalette();
    LoadCharacters();
    LoadMap();
    REG_BG0CNT = (u16)(kColourBit | kMapBlock << 8);
    REG_DISPCNT = kBg0On;
}

#endif

int main(void) {
    ShowPicture();
    DONE_MARKER = kDoneValue;
    for (;;) {
    }
}
