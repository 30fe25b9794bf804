	; MZ-2200 8 Color 16x2 picture data
	; colours
	; 20 x 10 dot
	; Character 1
	DW 0ACAAh, 0CAACh
	DW 0CECCh, 0ECCEh
	DW 00CF0h, 0CF0Ch
	; Character 2
	DW 0000Ah, 0000Ah
	DW 0000Ch, 0000Ch
	DW 0000Fh, 00000h
	; Character 3
	DW 0AACAh, 00000h
	DW 0CCECh, 00000h
	DW 0F0CFh, 00000h
	; Character 4
	DW 0000Ch, 00000h
	DW 0000Eh, 00000h
	DW 0000Ch, 00000h
