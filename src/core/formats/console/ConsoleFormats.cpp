#include "formats/console/ConsoleFormats.h"

#include "convert/CharacterRun.h"

namespace pixmill {

void WriteFormat(CConversionJob& job, const CharacterFacts& facts) {
    ConvertCharacters(job, facts.encoding, {facts.map, facts.decoding.indexBits});
}

Status ReadFormat(CDecodeJob& job, const CharacterFacts& facts) {
    return DecodeCharacters(job, facts.encoding, facts.decoding, facts.map);
}

void CheckFormatLoss(const CLossInput& input, const CharacterFacts& facts, CLossReport& report) {
    CheckCharacterLoss(input, facts.encoding, facts.decoding, report);
}

void WriteFormat(CConversionJob& job, const BitmapFacts& facts) {
    ConvertBitmap(job, facts.encoding);
}

Status ReadFormat(CDecodeJob& job, const BitmapFacts& facts) {
    return DecodeBitmap(job, facts.encoding, facts.decoding);
}

void CheckFormatLoss(const CLossInput& input, const BitmapFacts& facts, CLossReport& report) {
    CheckBitmapLoss(input, facts.encoding, facts.decoding, report);
}

}  // namespace pixmill
