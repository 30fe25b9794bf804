/*
 * Parses the assembler text that the DW and comment writers produce, through a CTextScanner, and
 * stops at the first mismatch with its Status. ReadDwLineOf reads one data line under a limit that
 * is either a ceiling (ReadDwLine, ReadDwLines) or an exact count (ReadDwWords). Words are
 * appended as they are read, so a failed read leaves a partial line in the vector.
 */
#include "base/AsmDataReader.h"

#include <algorithm>

namespace pixmill {

namespace {

constexpr std::string_view kCommentStart = "\t; ";
constexpr std::string_view kDwStart = "\tDW ";
constexpr size_t kWordsPerLine = 16;
constexpr size_t kHexDigits = 4;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "0XXXXh".
Status ReadWord(CTextScanner& scanner, uint16_t& word) {
    const std::string_view rest = scanner.Rest();
    // Nothing is consumed until all six characters, '0', four hex digits and 'h', check out.
    if (rest.size() < kHexDigits + 2 || rest[0] != '0' || rest[kHexDigits + 1] != 'h') {
        return scanner.Expected("a word written 0XXXXh");
    }
    unsigned value = 0;
    for (size_t i = 1; i <= kHexDigits; ++i) {
        const int digit = HexDigit(rest[i]);
        if (digit < 0) return scanner.Expected("a word written 0XXXXh");
        // Four hex digits reach at most 0xFFFF, so the cast below loses nothing; 0FF80h gives 15,
        // 255, 4088, 65408.
        value = value * 16 + static_cast<unsigned>(digit);
    }
    scanner.Accept(rest.substr(0, kHexDigits + 2));
    word = static_cast<uint16_t>(value);
    return Status::Ok();
}

// A data line of at most `limit` words, or of exactly `limit` when `exact`.
Status ReadDwLineOf(CTextScanner& scanner, size_t limit, bool exact, std::vector<uint16_t>& words) {
    if (!scanner.Accept(kDwStart)) return scanner.Expected("a data line 'DW ...'");
    for (size_t count = 1;; ++count) {
        uint16_t word = 0;
        if (Status status = ReadWord(scanner, word); !status) return status;
        words.push_back(word);
        const bool more = scanner.Accept(", ");
        // With limit 16, a ', ' after the 16th word announces a 17th, which is refused.
        if (more && count == limit) {
            return scanner.Error("more than " + std::to_string(limit) + " words on a data line");
        }
        // Only exact reads refuse a short line; a ceiling accepts one to limit words.
        if (!more && exact && count < limit) {
            return scanner.Expected("', ' and " + std::to_string(limit - count) +
                                    " more on this data line");
        }
        if (!more) return ExpectLineEnd(scanner);
    }
}

}  // namespace

Status ExpectLineEnd(CTextScanner& scanner) {
    // End of text counts as a line end, so a last line without CR LF still reads.
    if (scanner.AtEnd() || scanner.Accept("\r\n") || scanner.Accept("\n")) return Status::Ok();
    return scanner.Expected("the end of the line");
}

Status ExpectAsmComment(CTextScanner& scanner, std::string_view text) {
    if (!scanner.Accept(kCommentStart) || !scanner.Accept(text)) {
        return scanner.Expected("the comment line '; " + std::string(text) + "'");
    }
    return ExpectLineEnd(scanner);
}

Status ReadAsmComment(CTextScanner& scanner, std::string& text) {
    if (!scanner.Accept(kCommentStart)) return scanner.Expected("a comment line '; ...'");
    text = std::string(scanner.ReadLine());
    return Status::Ok();
}

bool AtDwLine(const CTextScanner& scanner) {
    return scanner.Rest().starts_with(kDwStart);
}

Status ReadDwLine(CTextScanner& scanner, std::vector<uint16_t>& words) {
    return ReadDwLineOf(scanner, kWordsPerLine, false, words);
}

Status ReadDwLines(CTextScanner& scanner, std::vector<uint16_t>& words) {
    // Stops at the first line that does not start with a tab and DW, and leaves it unread; a
    // malformed data line ends the whole read with its error.
    while (AtDwLine(scanner)) {
        if (Status status = ReadDwLine(scanner, words); !status) return status;
    }
    return Status::Ok();
}

Status ReadDwWords(CTextScanner& scanner, size_t count, std::vector<uint16_t>& words) {
    words.clear();
    words.reserve(count);
    while (words.size() < count) {
        // For example, count 40 reads exact lines of 16, 16 and 8, so only the last line may be
        // short.
        const size_t onLine = std::min(kWordsPerLine, count - words.size());
        if (Status status = ReadDwLineOf(scanner, onLine, true, words); !status) return status;
    }
    return Status::Ok();
}

Status ExpectTextEnd(CTextScanner& scanner) {
    scanner.SkipSpace();
    if (!scanner.AtEnd()) return scanner.Expected("the end of the file");
    return Status::Ok();
}

}  // namespace pixmill
