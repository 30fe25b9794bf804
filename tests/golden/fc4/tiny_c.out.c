// FC 4 Color picture data
// tiny
// 4 x 4 dot

unsigned char Palet[ 4 ] =
{
	0x0F, 0x30, 0x16, 0x02,
};

unsigned char tiny[0] =
{
};
