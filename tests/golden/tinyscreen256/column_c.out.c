//	TinyScreen 256 Color picture data
//	column
//	1 x 3 dot
const unsigned char column[1 * 3] =
{
	0x00,
	0x49,
	0xFF
};
