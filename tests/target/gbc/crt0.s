; Start-up code of the Game Boy Color test program (sdas syntax for the sm83). The
; cartridge header from 0x104 to 0x14F is left zero and filled by pixmill-target header.
        .module crt0
        .globl  _main
        .globl  s__INITIALIZER, l__INITIALIZER, s__INITIALIZED
        .globl  s__DATA, l__DATA

        .area   _HEADER (ABS)
        .org    0x100
        nop
        jp      start

        .org    0x150
start:
        di
        ld      sp, #0xE000
        ; initialised data: from its place in the cartridge to its place in RAM
        ld      hl, #s__INITIALIZER
        ld      de, #s__INITIALIZED
        ld      bc, #l__INITIALIZER
copy:
        ld      a, b
        or      c
        jr      z, copied
        ld      a, (hl+)
        ld      (de), a
        inc     de
        dec     bc
        jr      copy
copied:
        ; zeroed data
        ld      hl, #s__DATA
        ld      bc, #l__DATA
clear:
        ld      a, b
        or      c
        jr      z, cleared
        xor     a
        ld      (hl+), a
        dec     bc
        jr      clear
cleared:
        call    gsinit
        call    _main
done:
        jr      done

        ; the order of the areas: code and constants in the cartridge, then RAM
        .area   _HOME
        .area   _CODE
        .area   _INITIALIZER
        .area   _GSINIT
gsinit:
        .area   _GSFINAL
        ret
        .area   _DATA
        .area   _INITIALIZED
        .area   _BSS
        .area   _HEAP
