/*
 * Parses BASIC REM and DATA lines through a CTextScanner, each line opened by its exact number and
 * keyword. ReadDataLines walks line numbers from firstNumber by step and gives each line an exact
 * count, 16 until the last takes the rest. A line numbered or filled differently from that is
 * refused with its Status.
 */
#include "base/BasicDataReader.h"

#include <algorithm>

#include "base/AsmDataReader.h"

namespace pixmill {

namespace {

constexpr size_t kValuesPerLine = 16;
constexpr int64_t kLargestValue = 255;

// "<number> <keyword> " at the start of a line.
Status ExpectLineStart(CTextScanner& scanner, int64_t number, std::string_view keyword) {
    // The number is part of the expected text, so a line out of sequence fails here; number 1010
    // with DATA expects '1010 DATA '.
    const std::string start = std::to_string(number) + " " + std::string(keyword) + " ";
    if (!scanner.Accept(start)) return scanner.Expected("line '" + start + "...'");
    return Status::Ok();
}

// One DATA line of exactly `count` values.
Status ReadDataLine(CTextScanner& scanner, int64_t number, size_t count,
                    std::vector<uint8_t>& values) {
    if (Status status = ExpectLineStart(scanner, number, "DATA"); !status) return status;
    for (size_t n = 1;; ++n) {
        // Anything but a digit, a minus sign or a space for instance, is refused before ReadNumber
        // reads.
        if (scanner.Rest().empty() || scanner.Rest()[0] < '0' || scanner.Rest()[0] > '9') {
            return scanner.Expected("a value 0 to 255");
        }
        int64_t value = 0;
        if (Status status = scanner.ReadNumber(value); !status) return status;
        // Only the upper bound needs checking, since the digit check above rules out negatives.
        if (value > kLargestValue) {
            return scanner.Error("value " + std::to_string(value) + " is outside 0 to 255");
        }
        values.push_back(static_cast<uint8_t>(value));
        const bool more = scanner.Accept(",");
        if (more && n == count) {
            return scanner.Error("more than " + std::to_string(count) + " values on line " +
                                 std::to_string(number));
        }
        if (!more && n < count) {
            return scanner.Expected("',' and " + std::to_string(count - n) + " more on line " +
                                    std::to_string(number));
        }
        if (!more) return ExpectLineEnd(scanner);
    }
}

}  // namespace

Status ExpectRemStart(CTextScanner& scanner, int number) {
    return ExpectLineStart(scanner, number, "REM");
}

Status ExpectRemLine(CTextScanner& scanner, int number, std::string_view text) {
    if (Status status = ExpectRemStart(scanner, number); !status) return status;
    if (!scanner.Accept(text)) return scanner.Expected("'" + std::string(text) + "'");
    return ExpectLineEnd(scanner);
}

Status ReadRemLine(CTextScanner& scanner, int number, std::string& text) {
    if (Status status = ExpectRemStart(scanner, number); !status) return status;
    text = std::string(scanner.ReadLine());
    return Status::Ok();
}

Status ReadDataLines(CTextScanner& scanner, int firstNumber, int step, size_t count,
                     std::vector<uint8_t>& values) {
    // values is replaced, not appended to.
    values.clear();
    values.reserve(count);
    for (int64_t number = firstNumber; values.size() < count; number += step) {
        const size_t onLine = std::min(kValuesPerLine, count - values.size());
        if (Status status = ReadDataLine(scanner, number, onLine, values); !status) return status;
    }
    return Status::Ok();
}

}  // namespace pixmill
