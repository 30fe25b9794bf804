//	TinyScreen 65536 Color(RGB565) picture data
//	small
//	3 x 2 dot
const unsigned short small[3 * 2] =
{
	0x1F00, 0xE007, 0x00F8,
	0xFFFF, 0x0000, 0x0008
};
