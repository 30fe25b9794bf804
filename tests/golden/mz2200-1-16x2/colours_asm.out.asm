	; MZ-2200 1 Color 16x2 picture data
	; colours
	; 20 x 10 dot
	; Character 1
	DW 0EEFEh, 0EFEEh
	; Character 2
	DW 0000Fh, 0000Eh
	; Character 3
	DW 0FEEFh, 00000h
	; Character 4
	DW 0000Eh, 00000h
