/* Game Boy Color test program: puts one gb4 picture on the background and then writes the
   done marker the host test waits for.

   Built with, from the command line:
     PIC_W PIC_H  the picture's size in pixels
     PIC_MAP      1: the converter's map and attributes (map.c, arrays PicMap and PicAttr)
                  place the characters; 0: the program's own map, cell i shows character i
                  (characters 256 and up from the second video bank)
     PIC_BANK     the palette the map names, where the colours are loaded
   The picture is picture.c, the converter's C output with the data name Pic; background
   palette PIC_BANK gets the first four of its colour words. */

#include "picture.c"
#if PIC_MAP
#include "map.c"
#endif
#ifndef PIC_BANK
#define PIC_BANK 0
#endif

#define REG(address) (*(volatile unsigned char*)(address))
#define LCDC REG(0xFF40)
#define LY REG(0xFF44)
#define VBK REG(0xFF4F)
#define BCPS REG(0xFF68)
#define BCPD REG(0xFF69)
#define VRAM ((volatile unsigned char*)0x8000)
#define BG_MAP ((volatile unsigned char*)0x9800)
#define DONE ((volatile unsigned char*)0xFF80)

#define CELLS_W (PIC_W / 8)
#define CELLS_H (PIC_H / 8)
#define MAP_CELLS 32
#define SHOWN_W (CELLS_W < MAP_CELLS ? CELLS_W : MAP_CELLS)
#define SHOWN_H (CELLS_H < MAP_CELLS ? CELLS_H : MAP_CELLS)
#define ATTR_BANK1 0x08
#define CHARACTERS (sizeof Pic / 16)

/* Initialised arrays live in the 8 KiB of work RAM, below the stack's 256 bytes. */
#if PIC_MAP
_Static_assert(sizeof Pic + sizeof PicMap + sizeof PicAttr <= 0x1F00, "over the work RAM");
#else
_Static_assert(sizeof Pic <= 0x1F00, "the characters do not fit the work RAM");
#endif
_Static_assert(sizeof Pic / 16 <= 512, "more characters than the two video banks hold");

static void LcdOff(void) {
    while (LY < 144) {
    }
    LCDC = 0;
}

/* Characters 0 to 255 in video bank 0, 256 to 511 in bank 1, both from 0x8000. */
static void LoadCharacters(void) {
    for (unsigned int n = 0; n < CHARACTERS; ++n) {
        VBK = n >= 256 ? 1 : 0;
        for (unsigned int i = 0; i < 16; ++i)
            VRAM[(n & 255) * 16 + i] = Pic[n * 16 + i];
    }
}

static void LoadPalette(void) {
    BCPS = 0x80 | PIC_BANK * 8; /* colour 0 of the palette, rising with each write */
    for (unsigned int i = 0; i < 4; ++i) {
        unsigned short word = i < sizeof Palet / sizeof Palet[0] ? Palet[i] : 0;
        BCPD = (unsigned char)(word & 0xFF);
        BCPD = (unsigned char)(word >> 8);
    }
}

static void LoadMap(void) {
    for (unsigned int cy = 0; cy < SHOWN_H; ++cy)
        for (unsigned int cx = 0; cx < SHOWN_W; ++cx) {
            unsigned int cell = cy * CELLS_W + cx;
#if PIC_MAP
            unsigned char tile = PicMap[cell];
            unsigned char attr = PicAttr[cell];
#else
            unsigned char tile = (unsigned char)(cell & 255);
            unsigned char attr = (cell >= 256 ? ATTR_BANK1 : 0) | PIC_BANK;
#endif
            VBK = 0;
            BG_MAP[cy * MAP_CELLS + cx] = tile;
            VBK = 1;
            BG_MAP[cy * MAP_CELLS + cx] = attr;
        }
    VBK = 0;
}

void main(void) {
    LcdOff();
    LoadCharacters();
    LoadPalette();
    LoadMap();
    LCDC = 0x91; /* on; characters from 0x8000; map at 0x9800; background on */
    DONE[0] = 'D';
    DONE[1] = 'O';
    DONE[2] = 'N';
    DONE[3] = 'E';
    for (;;) {
    }
}
