	; MZ-2200 1 Color 16x8 picture data
	; colours
	; 20 x 10 dot
	; Character 1
	DW 0EEFEh, 0FBBFh, 0FEEFh, 0BFBBh, 0EFEEh, 0BBFBh, 0EEFEh, 0FBBFh
	; Character 2
	DW 0000Fh, 0000Bh, 0000Eh, 0000Bh, 0000Eh, 0000Fh, 0000Fh, 0000Bh
	; Character 3
	DW 0FEEFh, 0BFBBh, 00000h, 00000h, 00000h, 00000h, 00000h, 00000h
	; Character 4
	DW 0000Eh, 0000Bh, 00000h, 00000h, 00000h, 00000h, 00000h, 00000h
