	; MZ-2200 1 Color 20x4 picture data
	; colours
	; 20 x 4 dot
	DW 0EEFEh, 0FEEFh, 0EFEEh, 0EEFEh, 0000Fh, 0000Eh, 0000Eh, 0000Fh
	; Num: 1, 20 x 4 dot
	DW 0FEEFh, 00000h, 00000h, 00000h, 0000Eh, 00000h, 00000h, 00000h
