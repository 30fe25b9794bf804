// WS Packed Pixel 16 Color map data
// tiles
// 32 x 16 dot

const unsigned short tiles_map[8] = {
	0x0000, 0x0000, 0x4000, 0x0001, 0x8000, 0xC000, 0x0002, 0x8002
};
