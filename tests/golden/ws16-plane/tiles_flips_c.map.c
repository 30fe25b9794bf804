// WS Plain 16 Color map data
// tiles
// 32 x 16 dot

const unsigned short tiles_map[8] =
{
	0x1E00, 0x1E00, 0x5E00, 0x1E01, 0x9E00, 0xDE00, 0x1E02, 0x9E02
};
