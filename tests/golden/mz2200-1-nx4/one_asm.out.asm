	; MZ-2200 1 Color 1x4 picture data
	; one
	; 1 x 4 dot
	DW 00001h, 00000h, 00000h, 00000h
