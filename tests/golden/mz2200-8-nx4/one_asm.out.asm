	; MZ-2200 8 Color picture data
	; one
	; Num: 1, 1 x 4 dot
	DW 00001h, 00000h, 00000h, 00000h
	DW 00001h, 00000h, 00000h, 00000h
	DW 00001h, 00000h, 00000h, 00000h
