/*
 * Tests the helpers that turn picture and file names into output names, C identifiers and comment
 * text, plus the hex, decimal and narrowing helpers that the writers use. Most cases are
 * parameterized tables of input and exact result. Two tests compile generated C with the system
 * compilers. They check that the identifiers and comments still build and that each array keeps
 * its value.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CHarness.h"
#include "Process.h"
#include "TestFiles.h"
#include "base/Names.h"
#include "base/Narrow.h"
#include "base/TextFormat.h"

namespace pixmill {
namespace {

struct StripCase {
    const char* input;
    const char* expected;
};

class StripExtensionTest : public testing::TestWithParam<StripCase> {};

// The char-buffer and std::string overloads must agree; the 64-byte buffer holds every input in
// the table.
TEST_P(StripExtensionTest, RemovesShortExtensionsOnly) {
    char buffer[64];
    std::strcpy(buffer, GetParam().input);
    StripExtension(buffer);
    EXPECT_STREQ(buffer, GetParam().expected);
    std::string text = GetParam().input;
    StripExtension(text);
    EXPECT_EQ(text, GetParam().expected);
}

// Only a final extension of 1 to 3 characters is cut: ".bin" goes, while ".picture" and ".jpeg"
// stay; a name that is only ".ab" becomes empty.
INSTANTIATE_TEST_SUITE_P(Names, StripExtensionTest,
                         testing::Values(StripCase{"title.bmp", "title"}, StripCase{"out.c", "out"},
                                         StripCase{"a.png.bin", "a.png"},
                                         StripCase{"my.picture", "my.picture"},
                                         StripCase{"a.jpeg", "a.jpeg"}, StripCase{"noext", "noext"},
                                         StripCase{"a.", "a."},  // shorter than 3: unchanged
                                         StripCase{".ab", ""}, StripCase{"", ""}));

// With no extension in the last path component, the new one is appended instead.
TEST(NamesTest, SidePathReplacesOnlyTheFileNamesExtension) {
    EXPECT_EQ(SidePath("/pic/title.bin", ".dat"), "/pic/title.dat");
    EXPECT_EQ(SidePath("/pic/title", ".dat"), "/pic/title.dat");
    EXPECT_EQ(SidePath("title.c", ".dat"), "title.dat");
    // A dot in a folder name is not an extension of the file.
    EXPECT_EQ(SidePath("x.d/f", ".dat"), "x.d/f.dat");
    EXPECT_EQ(SidePath("out.v2/a.b/pic", ".pal"), "out.v2/a.b/pic.pal");
    EXPECT_EQ(SidePath("x.d/f.bin", ".dat"), "x.d/f.dat");
}

// MakeDataName drops the extension and keeps at most 59 bytes: 58 'a' plus a 3-byte character is
// 61 bytes, so the character is dropped whole, while 56 plus 3 is exactly 59 and stays.
TEST(NamesTest, DataNameIsCutAtACharacterBoundary) {
    // 58 ASCII bytes and a 3-byte character: the character does not fit in 59 bytes.
    const std::string title = std::string(58, 'a') + "色" + ".bmp";
    EXPECT_EQ(MakeDataName(title), std::string(58, 'a'));
    const std::string fits = std::string(56, 'a') + "色";
    EXPECT_EQ(MakeDataName(fits + ".png"), fits);
    EXPECT_EQ(MakeDataName(std::string(80, 'b')), std::string(59, 'b'));
}

TEST(NamesTest, DataNameControlCharactersBecomeUnderscores) {
    // Newline, carriage return, tab and DEL each become "_"; CleanDataName keeps "x.y" whole
    // because it removes no extension.
    EXPECT_EQ(MakeDataName("a\nb\rc\td\x7f.bmp"), "a_b_c_d_");
    EXPECT_EQ(CleanDataName("x.y\n"), "x.y_");
}

struct IdentifierCase {
    const char* name;
    const char* expected;
};

class CIdentifierTest : public testing::TestWithParam<IdentifierCase> {};

// Names in the declared list, C keywords, "main" and the predefined "linux", "unix" and "std" get
// "_" appended, case-sensitively, so "Linux" and "palet" pass unchanged.
TEST_P(CIdentifierTest, IsAPlainCIdentifier) {
    const std::string_view declared[] = {"Palet"};
    EXPECT_EQ(CIdentifier(GetParam().name, declared), GetParam().expected);
}

// Each run of characters outside ASCII letters and digits, including bad or cut UTF-8, becomes one
// "_". A result starting with a digit or "_" gets "pic" in front, and an empty name becomes "pic".
INSTANTIATE_TEST_SUITE_P(
    Names, CIdentifierTest,
    testing::Values(IdentifierCase{"title", "title"}, IdentifierCase{"my pic-1", "my_pic_1"},
                    IdentifierCase{"x[1];int y", "x_1_int_y"}, IdentifierCase{"8bit", "pic_8bit"},
                    IdentifierCase{"_hidden", "pic_hidden"}, IdentifierCase{"", "pic"},
                    IdentifierCase{"絵", "pic_"}, IdentifierCase{"hero絵2", "hero_2"},
                    IdentifierCase{"a×b–c\u00a0d", "a_b_c_d"},  // one "_" per character
                    IdentifierCase{"bad\xff\xfe", "bad_"},      // not UTF-8
                    IdentifierCase{"\xe8\x89", "pic_"},         // cut UTF-8 sequence
                    IdentifierCase{"int", "int_"}, IdentifierCase{"class", "class_"},
                    IdentifierCase{"main", "main_"}, IdentifierCase{"Palet", "Palet_"},
                    IdentifierCase{"linux", "linux_"}, IdentifierCase{"unix", "unix_"},
                    IdentifierCase{"std", "std_"}, IdentifierCase{"Linux", "Linux"},
                    IdentifierCase{"palet", "palet"}, IdentifierCase{"back\\", "back_"}));

TEST(NamesTest, IdentifierAvoidsEveryDeclaredName) {
    const std::string_view declared[] = {"Palet", "Palet_"};
    // The suffixed "Palet_" is declared too, so a further "_" is added until the name is free.
    EXPECT_EQ(CIdentifier("Palet", declared), "Palet__");
}

TEST(NamesTest, CommentTextCannotContinueTheLine) {
    EXPECT_EQ(CCommentText("plain name"), "plain name");
    EXPECT_EQ(CCommentText("ends\\"), "ends_");
    EXPECT_EQ(CCommentText(std::string("trigraph??") + "/"), "trigraph??_");
    EXPECT_EQ(CCommentText("in\\side"), "in\\side");
}

// Names that compilers hold before they read the file: gcc in its default GNU mode
// defines `linux` and `unix` as macros, and C++ code that includes any library header has
// the namespace `std`. The arrays compile under both.
TEST(NamesTest, PredefinedNamesCompileInGnuModesAndAsCpp) {
    test::TempDir dir;
    std::string source;
    for (const char* name : {"linux", "unix", "std"}) {
        // Each name must come out suffixed; otherwise gcc's GNU-mode macros would expand it, or it
        // would clash with the std namespace in C++.
        source += "unsigned char " + CIdentifier(name) + "[1] = {1};\n";
    }
    test::WriteFileBytes(dir.File("names.c"), {source.begin(), source.end()});
    // The C++ run pulls in <cstddef> first, so std is declared before the file's own code; -Werror
    // makes any warning fail the build.
    const std::vector<std::vector<std::string>> compilers = {
        {"/usr/bin/gcc", "-c", "-Werror", "names.c", "-o", "c.o"},
        {"/usr/bin/g++", "-x", "c++", "-include", "cstddef", "-c", "-Werror", "names.c", "-o",
         "cpp.o"},
    };
    for (const std::vector<std::string>& compiler : compilers) {
        const test::ProcessResult built = test::RunProcess(compiler, dir.Path());
        EXPECT_EQ(built.exitCode, 0) << compiler[0] << ": " << built.err;
    }
}

// The real check: every awkward name gives a C file that a strict C99 compiler accepts,
// with the comment line and the array both intact.
TEST(NamesTest, AwkwardNamesCompileAsCComments) {
    const std::vector<std::string> names = {"int",
                                            "Palet",
                                            "main",
                                            "8bit",
                                            "絵",
                                            "a×b",
                                            "bad\xff",
                                            "back\\",
                                            "trig??"
                                            "/",
                                            "\xe8\x89"};
    test::TempDir dir;
    std::string source;
    std::vector<std::string> arrays;
    for (size_t i = 0; i < names.size(); ++i) {
        // The index suffix keeps the array names distinct, even where two names clean to the same
        // identifier.
        const std::string id = CIdentifier(names[i]) + "_" + std::to_string(i);
        source += "// " + CCommentText(names[i]) + "\nunsigned char " + id + "[1] = {" +
                  std::to_string(i + 1) + "};\n";
        arrays.push_back(id);
    }
    test::WriteFileBytes(dir.File("names.c"), {source.begin(), source.end()});
    const test::ArrayBytes compiled = test::CompileAndDumpArrays(dir.File("names.c"), arrays);
    // One array per name, so none was swallowed by the comment line above it.
    ASSERT_EQ(compiled.size(), names.size());
    for (size_t i = 0; i < arrays.size(); ++i) {
        EXPECT_EQ(compiled.at(arrays[i]), std::vector<uint8_t>{static_cast<uint8_t>(i + 1)})
            << names[i];
    }
}

TEST(TextFormatTest, HexDecimalAndByteLines) {
    std::string text;
    AppendHex(text, 0xAB, 2);
    text += ' ';
    // Hex is uppercase, "0x"-prefixed and zero-padded to the given digit count; a negative decimal
    // keeps its sign.
    AppendHex(text, 0x7FFF, 4);
    text += ' ';
    AppendDecimal(text, -42);
    EXPECT_EQ(text, "0xAB 0x7FFF -42");
    text.clear();
    const uint8_t bytes[] = {0x00, 0x0F, 0xF0};
    // A byte line starts with a tab and puts ", " between values, with a trailing comma before the
    // newline.
    AppendCByteLine(text, bytes);
    EXPECT_EQ(text, "\t0x00, 0x0F, 0xF0,\n");
}

TEST(NarrowTest, ReportsValuesThatDoNotFit) {
    EXPECT_EQ(CheckedNarrow<uint16_t>(65535), uint16_t{65535});
    EXPECT_FALSE(CheckedNarrow<uint16_t>(65536));
    EXPECT_FALSE(CheckedNarrow<uint16_t>(-1));
    EXPECT_EQ(CheckedNarrow<uint8_t>(255), uint8_t{255});
    EXPECT_FALSE(CheckedNarrow<uint8_t>(256));
    // LineNumber gives start + step * index: 1000 + 10 * 6453 = 65530 fits 16 bits, 6454 gives
    // 65540, and -101 gives -10, so both of those fail.
    EXPECT_EQ(LineNumber(1000, 10, 6453), 65530);
    EXPECT_FALSE(LineNumber(1000, 10, 6454));  // 65540
    EXPECT_FALSE(LineNumber(1000, 10, -101));
}

}  // namespace
}  // namespace pixmill
