//	TinyScreen 256 Color picture data
//	small
//	3 x 2 dot
const unsigned char small[3 * 2] =
{
	0x03, 0x1C, 0xE0,
	0xFF, 0x00, 0x20
};
