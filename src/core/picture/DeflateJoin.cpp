#include "picture/DeflateJoin.h"

#include <array>
#include <cstring>
#include <vector>

namespace pixmill {

namespace {

constexpr unsigned kMaxCodeBits = 15;
constexpr unsigned kLiteralLengthSymbols = 288;
constexpr unsigned kDistanceSymbols = 32;
constexpr unsigned kEndOfBlock = 256;
constexpr unsigned kLastLengthSymbol = 285;
constexpr unsigned kLastDistanceSymbol = 29;

// Reads bits lowest first from a byte buffer. Past the end it reads zero bits, and
// Overran() tells that it did.
class BitReader {
  public:
    BitReader(const uint8_t* data, size_t length) : m_data(data), m_length(length) {}

    // Makes at least 56 bits ready for Look and Skip.
    void Refill() {
        if (m_next + 8 <= m_length) {
            uint64_t word = 0;
            std::memcpy(&word, m_data + m_next, 8);
            m_bits |= word << m_count;
            m_next += (63 - m_count) / 8;
            m_count |= 56;
            return;
        }
        for (; m_count < 56; m_count += 8, ++m_next) {
            const uint64_t byte = m_next < m_length ? m_data[m_next] : 0;
            m_bits |= byte << m_count;
        }
    }
    // The next `count` bits, of those made ready.
    uint32_t Look(unsigned count) const {
        return static_cast<uint32_t>(m_bits & ((uint64_t{1} << count) - 1));
    }
    void Skip(unsigned count) {
        m_bits >>= count;
        m_count -= count;
    }
    uint32_t Take(unsigned count) {
        Refill();
        const uint32_t value = Look(count);
        Skip(count);
        return value;
    }
    // Bits read so far.
    size_t Position() const { return m_next * 8 - m_count; }
    // Goes on at a byte: the bits up to it are taken as read.
    void SeekByte(size_t byte) {
        m_next = byte;
        m_bits = 0;
        m_count = 0;
    }
    bool Overran() const { return Position() > m_length * 8; }

  private:
    const uint8_t* m_data;
    size_t m_length;
    size_t m_next = 0;  // next byte to load
    uint64_t m_bits = 0;
    unsigned m_count = 0;  // bits loaded and not read
};

// A canonical Huffman code as a table indexed by the next kBits bits of the stream: the
// symbol and its code length, or length 0 where no code starts with those bits.
class HuffmanTable {
  public:
    // False when the lengths over-subscribe the code.
    bool Build(const uint8_t* lengths, unsigned symbols) {
        std::array<unsigned, kMaxCodeBits + 1> counts{};
        m_bits = 0;
        for (unsigned s = 0; s < symbols; ++s) {
            ++counts[lengths[s]];
            if (lengths[s] > m_bits) m_bits = lengths[s];
        }
        counts[0] = 0;
        std::array<unsigned, kMaxCodeBits + 2> nextCode{};
        int left = 1;
        for (unsigned bits = 1; bits <= kMaxCodeBits; ++bits) {
            left = left * 2 - static_cast<int>(counts[bits]);
            if (left < 0) return false;
            nextCode[bits + 1] = (nextCode[bits] + counts[bits]) << 1;
        }
        m_entries.assign(size_t{1} << m_bits, 0);
        for (unsigned s = 0; s < symbols; ++s) {
            if (lengths[s] != 0) Place(s, lengths[s], nextCode[lengths[s]]++);
        }
        return true;
    }

    // The next symbol, or nothing for bits that start no code. The bits must be ready.
    std::optional<unsigned> Decode(BitReader& in) const {
        const uint16_t entry = m_entries[in.Look(m_bits)];
        const unsigned length = entry & 0xF;
        if (length == 0) return std::nullopt;
        in.Skip(length);
        return entry >> 4;
    }

  private:
    // Codes are sent highest bit first, so the table is indexed by the reversed code.
    void Place(unsigned symbol, unsigned length, unsigned code) {
        unsigned reversed = 0;
        for (unsigned i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        const auto entry = static_cast<uint16_t>(symbol << 4 | length);
        for (size_t index = reversed; index < m_entries.size(); index += size_t{1} << length)
            m_entries[index] = entry;
    }

    unsigned m_bits = 0;
    std::vector<uint16_t> m_entries;
};

// Extra bits after a length symbol (257 and up) or a distance symbol.
unsigned LengthExtraBits(unsigned symbol) {
    return symbol < 265 || symbol == kLastLengthSymbol ? 0 : (symbol - 261) / 4;
}
unsigned DistanceExtraBits(unsigned symbol) {
    return symbol < 4 ? 0 : symbol / 2 - 1;
}

// Reads the symbols of a compressed block up to its end-of-block code. A symbol with its
// extra bits and its distance with theirs take at most 48 bits, so one refill covers them.
bool SkipSymbols(BitReader& in, const HuffmanTable& literals, const HuffmanTable& distances) {
    for (;;) {
        in.Refill();
        if (in.Overran()) return false;
        const std::optional<unsigned> symbol = literals.Decode(in);
        if (!symbol || *symbol > kLastLengthSymbol) return false;
        if (*symbol == kEndOfBlock) return !in.Overran();
        if (*symbol < kEndOfBlock) continue;
        in.Skip(LengthExtraBits(*symbol));
        const std::optional<unsigned> distance = distances.Decode(in);
        if (!distance || *distance > kLastDistanceSymbol) return false;
        in.Skip(DistanceExtraBits(*distance));
    }
}

bool SkipFixedBlock(BitReader& in) {
    std::array<uint8_t, kLiteralLengthSymbols + kDistanceSymbols> lengths{};
    for (unsigned s = 0; s < kLiteralLengthSymbols; ++s)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    for (unsigned s = 0; s < kDistanceSymbols; ++s)
        lengths[kLiteralLengthSymbols + s] = 5;
    HuffmanTable literals;
    HuffmanTable distances;
    return literals.Build(lengths.data(), kLiteralLengthSymbols) &&
           distances.Build(lengths.data() + kLiteralLengthSymbols, kDistanceSymbols) &&
           SkipSymbols(in, literals, distances);
}

// Reads the code lengths of a dynamic block's two codes, themselves coded.
bool ReadCodeLengths(BitReader& in, uint8_t* lengths, unsigned count) {
    static constexpr std::array<uint8_t, 19> kOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                       11, 4,  12, 3, 13, 2, 14, 1, 15};
    const unsigned lengthCodes = in.Take(4) + 4;
    std::array<uint8_t, 19> codeLengths{};
    for (unsigned i = 0; i < lengthCodes; ++i)
        codeLengths[kOrder[i]] = static_cast<uint8_t>(in.Take(3));
    HuffmanTable lengthCode;
    if (!lengthCode.Build(codeLengths.data(), codeLengths.size())) return false;
    for (unsigned i = 0; i < count;) {
        in.Refill();
        if (in.Overran()) return false;
        const std::optional<unsigned> symbol = lengthCode.Decode(in);
        if (!symbol) return false;
        if (*symbol < 16) {
            lengths[i++] = static_cast<uint8_t>(*symbol);
            continue;
        }
        if (*symbol == 16 && i == 0) return false;
        const uint8_t repeated = *symbol == 16 ? lengths[i - 1] : 0;
        const unsigned times = *symbol == 16   ? 3 + in.Take(2)
                               : *symbol == 17 ? 3 + in.Take(3)
                                               : 11 + in.Take(7);
        if (i + times > count) return false;
        for (unsigned t = 0; t < times; ++t)
            lengths[i++] = repeated;
    }
    return !in.Overran();
}

bool SkipDynamicBlock(BitReader& in) {
    const unsigned literalCount = in.Take(5) + 257;
    const unsigned distanceCount = in.Take(5) + 1;
    std::array<uint8_t, kLiteralLengthSymbols + kDistanceSymbols> lengths{};
    if (!ReadCodeLengths(in, lengths.data(), literalCount + distanceCount)) return false;
    HuffmanTable literals;
    HuffmanTable distances;
    return lengths[kEndOfBlock] != 0 && literals.Build(lengths.data(), literalCount) &&
           distances.Build(lengths.data() + literalCount, distanceCount) &&
           SkipSymbols(in, literals, distances);
}

bool SkipStoredBlock(BitReader& in, size_t length) {
    const size_t byte = (in.Position() + 7) / 8;
    if (byte + 4 > length) return false;
    in.SeekByte(byte);
    const uint32_t size = in.Take(16);
    if ((in.Take(16) ^ 0xFFFFu) != size) return false;
    if (byte + 4 + size > length) return false;
    in.SeekByte(byte + 4 + size);
    return true;
}

}  // namespace

std::optional<FinalDeflateBlock> FindFinalDeflateBlock(const uint8_t* data, size_t length) {
    BitReader in(data, length);
    for (;;) {
        const size_t headerBit = in.Position();
        const bool final = in.Take(1) != 0;
        const uint32_t type = in.Take(2);
        const bool read = type == 0   ? SkipStoredBlock(in, length)
                          : type == 1 ? SkipFixedBlock(in)
                          : type == 2 ? SkipDynamicBlock(in)
                                      : false;
        if (!read || in.Overran()) return std::nullopt;
        if (final) return FinalDeflateBlock{headerBit, in.Position()};
    }
}

std::optional<size_t> ContinueDeflateStream(uint8_t* data, size_t length) {
    const std::optional<FinalDeflateBlock> block = FindFinalDeflateBlock(data, length);
    if (!block) return std::nullopt;
    data[block->headerBit / 8] &= static_cast<uint8_t>(~(1u << (block->headerBit % 8)));
    // After the block: a header of three zero bits (not final, stored), zero bits up to the
    // byte boundary, and the stored block's length 0 and its complement.
    const size_t end = block->endBit;
    if (end % 8 != 0) data[end / 8] &= static_cast<uint8_t>((1u << (end % 8)) - 1);
    size_t next = (end + 7) / 8;
    const size_t headerEnd = (end + 3 + 7) / 8;
    for (; next < headerEnd; ++next)
        data[next] = 0;
    for (const uint8_t byte : {uint8_t{0x00}, uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0xFF}})
        data[next++] = byte;
    return next;
}

}  // namespace pixmill
