/*
 * A CTextScanner walks a text view with a position and a line count that only Advance moves, so
 * every read keeps the line right for Error and Expected; reads look ahead through Rest and
 * consume only on success. ReadCArray builds on it: it skips leading comments, reads the type
 * words and the name up to '[', multiplies the size factors, then reads the braced values up to
 * the closing "};", each step returning the first failure with its line.
 */
#include "base/TextScanner.h"

#include <limits>

namespace pixmill {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Values no format writes; keeps the arithmetic below far from overflow.
constexpr int64_t kLargestNumber = int64_t{1} << 40;

}  // namespace

CTextScanner::CTextScanner(std::string_view text, std::string fileName)
    : m_text(text), m_strFileName(std::move(fileName)) {}

// Stops at the end of the text, so a count past it is harmless; each newline passed raises the
// line number.
void CTextScanner::Advance(size_t count) {
    for (size_t i = 0; i < count && m_nAt < m_text.size(); ++i) {
        if (m_text[m_nAt++] == '\n') ++m_nLine;
    }
}

void CTextScanner::SkipSpace() {
    while (!AtEnd() && IsBlank(m_text[m_nAt])) {
        Advance(1);
    }
}

void CTextScanner::SkipSpaceAndComments() {
    for (;;) {
        SkipSpace();
        // A comment runs to its line end, which ReadLine consumes; the loop then skips any blanks
        // and further comments after it.
        if (!Rest().starts_with("//")) return;
        ReadLine();
    }
}

bool CTextScanner::Accept(std::string_view literal) {
    if (!Rest().starts_with(literal)) return false;
    Advance(literal.size());
    return true;
}

Status CTextScanner::Expect(std::string_view literal) {
    if (Accept(literal)) return Status::Ok();
    return Expected("'" + std::string(literal) + "'");
}

std::string_view CTextScanner::ReadLine() {
    const std::string_view rest = Rest();
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // Without a newline the line is the rest of the text; a CR before the LF is dropped from the
    // returned view only, after the whole line end has been consumed.
    Advance(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

Status CTextScanner::ReadNumber(int64_t& value) {
    const std::string_view rest = Rest();
    size_t at = 0;
    const bool negative = rest.starts_with('-');
    if (negative) at = 1;
    int64_t number = 0;
    size_t digits = 0;
    // The '-' is taken before the prefix, so "-0x10" reads -16, and "0x1F" reads 31.
    if (rest.substr(at).starts_with("0x") || rest.substr(at).starts_with("0X")) {
        at += 2;
        for (; at < rest.size() && HexValue(rest[at]) >= 0; ++at, ++digits) {
            number = number * 16 + HexValue(rest[at]);
            // Checking after every digit keeps number at most 2^40 before the next multiply, so it
            // cannot overflow.
            if (number > kLargestNumber) return Error("number too large");
        }
    } else {
        for (; at < rest.size() && IsDigit(rest[at]); ++at, ++digits) {
            number = number * 10 + (rest[at] - '0');
            if (number > kLargestNumber) return Error("number too large");
        }
    }
    // Nothing has been consumed yet, so a lone "-" or "0x" leaves the scanner where it was.
    if (digits == 0) return Expected("a number");
    Advance(at);
    value = negative ? -number : number;
    return Status::Ok();
}

Status CTextScanner::ReadIdentifier(std::string& identifier) {
    const std::string_view rest = Rest();
    if (rest.empty() || !IsIdentifierStart(rest[0])) return Expected("a name");
    size_t length = 1;
    while (length < rest.size() && (IsIdentifierStart(rest[length]) || IsDigit(rest[length]))) {
        ++length;
    }
    identifier = std::string(rest.substr(0, length));
    Advance(length);
    return Status::Ok();
}

Status CTextScanner::Expected(std::string_view what) const {
    return Error("expected " + std::string(what));
}

Status CTextScanner::Error(std::string_view message) const {
    return Status::Error(m_strFileName + ": line " + std::to_string(m_nLine) + ": " +
                         std::string(message));
}

namespace {

// "TYPE WORDS NAME[": every word but the last is the type.
Status ReadDeclarationNames(CTextScanner& scanner, CArrayText& array) {
    std::vector<std::string> words;
    for (;;) {
        scanner.SkipSpace();
        if (scanner.Accept("[")) break;
        std::string word;
        if (Status status = scanner.ReadIdentifier(word); !status) {
            // A failure on the first word keeps ReadIdentifier's "expected a name"; after a word
            // the message names '[' too.
            return words.empty() ? status : scanner.Expected("a name or '['");
        }
        words.push_back(std::move(word));
    }
    // "const unsigned short map[" gives type "const unsigned short" and name "map"; a single word
    // has no type and is refused.
    if (words.size() < 2) return scanner.Expected("a type and a name before '['");
    array.name = words.back();
    words.pop_back();
    for (const std::string& word : words) {
        array.type += (array.type.empty() ? "" : " ") + word;
    }
    return Status::Ok();
}

// "4 ]", " 4 ]" or "96 * 64]".
Status ReadDeclaredSize(CTextScanner& scanner, CArrayText& array) {
    array.declaredSize = 1;
    for (;;) {
        scanner.SkipSpace();
        int64_t factor = 0;
        if (Status status = scanner.ReadNumber(factor); !status) return status;
        // Each factor and each running product is held to 2^31, so one multiply reaches at most
        // 2^62 and stays in range; "96 * 64" gives 6144, and a factor 0 gives a size that takes no
        // values.
        if (factor < 0 || factor > (int64_t{1} << 31)) return scanner.Error("bad array size");
        array.declaredSize *= factor;
        if (array.declaredSize > (int64_t{1} << 31)) return scanner.Error("array too large");
        scanner.SkipSpace();
        if (scanner.Accept("]")) return Status::Ok();
        if (Status status = scanner.Expect("*"); !status) return scanner.Expected("'*' or ']'");
    }
}

bool StartsNumber(std::string_view rest) {
    return !rest.empty() && (IsDigit(rest[0]) || rest[0] == '-');
}

Status ReadValues(CTextScanner& scanner, CArrayText& array, int64_t largest) {
    for (;;) {
        scanner.SkipSpaceAndComments();
        if (scanner.Accept("}")) break;
        if (!StartsNumber(scanner.Rest())) return scanner.Expected("a number or '}'");
        int64_t value = 0;
        if (Status status = scanner.ReadNumber(value); !status) return status;
        // The range is checked before the count, so a value both out of range and one too many
        // reports the range.
        if (value < 0 || value > largest) {
            return scanner.Error("value " + std::to_string(value) + " is outside 0 to " +
                                 std::to_string(largest));
        }
        if (static_cast<int64_t>(array.values.size()) >= array.declaredSize) {
            return scanner.Error("more values than the declared " +
                                 std::to_string(array.declaredSize));
        }
        array.values.push_back(value);
        scanner.SkipSpaceAndComments();
        // After a comma the loop comes back to the '}' test at its top, which is what allows a
        // comma after the last value; "{}" gives an empty array.
        if (scanner.Accept("}")) break;
        if (!scanner.Accept(",")) return scanner.Expected("',' or '}'");
    }
    scanner.SkipSpace();
    return scanner.Expect(";");
}

}  // namespace

Status ReadCArray(CTextScanner& scanner, CArrayText& array, int64_t largest) {
    // Reset first, so a failed read leaves no values of an earlier array behind.
    array = CArrayText{};
    scanner.SkipSpaceAndComments();
    // Taken after leading blanks and comments, so it is the line where the declaration itself
    // starts.
    array.line = scanner.Line();
    if (scanner.AtEnd()) return scanner.Expected("an array declaration");
    if (Status status = ReadDeclarationNames(scanner, array); !status) return status;
    if (Status status = ReadDeclaredSize(scanner, array); !status) return status;
    scanner.SkipSpace();
    if (Status status = scanner.Expect("="); !status) return status;
    scanner.SkipSpace();
    if (Status status = scanner.Expect("{"); !status) return status;
    return ReadValues(scanner, array, largest);
}

}  // namespace pixmill
