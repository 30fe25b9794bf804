// PS2 16 Color picture data
// odd
// 5 x 2 dot

const unsigned short Palet16[ 3 ] =
{
	0x0000, 0x801F, 0x83E0
};

const unsigned int Palet32[ 3 ] =
{
	0x00000000, 0xFF0000FF, 0xFF00FF00
};

unsigned short odd[10] =
{
	0x01, 0x20, 0x12, 0x01
};
