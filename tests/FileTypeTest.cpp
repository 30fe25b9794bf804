// Telling BMP from PNG by the first bytes, the message for a file of the other type, and
// CFile::Read checking a file's head before reading the rest.
#include "picture/FileType.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "picture/FileData.h"

namespace pixmill {
namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kPngHead = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'};
const Bytes kBmpHead = {'B', 'M', 0x36, 0x10, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0};

struct SniffCase {
    const char* what;
    Bytes head;
    PictureFileType type;
};

TEST(SniffPictureType, TellsTheTypeByTheFirstBytes) {
    const std::vector<SniffCase> cases = {
        {"BMP", kBmpHead, PictureFileType::Bmp},
        {"the two BMP signature bytes alone", {'B', 'M'}, PictureFileType::Bmp},
        {"OS/2 bitmap array", {'B', 'A', 0, 0}, PictureFileType::Bmp},
        {"PNG", kPngHead, PictureFileType::Png},
        {"the PNG signature alone", Bytes(kPngHead.begin(), kPngHead.begin() + 8),
         PictureFileType::Png},
        {"PNG signature cut short", Bytes(kPngHead.begin(), kPngHead.begin() + 7),
         PictureFileType::Unknown},
        {"PNG whose CR LF became LF",
         {0x89, 'P', 'N', 'G', '\n', 0x1A, '\n', 0},
         PictureFileType::Unknown},
        {"lower-case bm", {'b', 'm', 0, 0}, PictureFileType::Unknown},
        {"one B", {'B'}, PictureFileType::Unknown},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, PictureFileType::Unknown},
        {"nothing", {}, PictureFileType::Unknown},
    };
    for (const SniffCase& c : cases) {
        EXPECT_EQ(SniffPictureType(c.head), c.type) << c.what;
    }
}

struct TypeCheckCase {
    const char* name;
    Bytes head;
    const char* message;  // empty when the file is of the type its name chooses
};

constexpr const char* kPngNamedBmp =
    "is a PNG file, not a BMP file (its name does not end in .png)";
constexpr const char* kBmpNamedPng = "is a BMP file, not a PNG file (its name ends in .png)";

TEST(CheckPictureType, SaysWhatAFileOfTheOtherTypeIs) {
    const std::vector<TypeCheckCase> cases = {
        {"pic.bmp", kBmpHead, ""},
        {"pic.png", kPngHead, ""},
        {"pic.PnG", kPngHead, ""},
        {"no-extension", kBmpHead, ""},
        {"pic.bmp", kPngHead, kPngNamedBmp},
        {"pic.png.bmp", kPngHead, kPngNamedBmp},
        {"no-extension", kPngHead, ""},
        {"png", kPngHead, ""},  // no extension: by the first bytes
        {"/pictures.png/pic", kPngHead, ""},
        {"/dev/stdin", kPngHead, ""},
        {"pic.gif", kBmpHead, ""},
        {"pic.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, "not a BMP or PNG file"},
        {"no-extension", {}, "file is empty"},
        {"pic.png", kBmpHead, kBmpNamedPng},
        {"PIC.PNG", {'B', 'A', 0, 0}, kBmpNamedPng},
        {".png", kBmpHead, kBmpNamedPng},
        {"pic.bmp", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, "not a BMP or PNG file"},
        {"pic.png", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, "not a BMP or PNG file"},
        {"pic.png", {0x89, 'P', 'N', 'G'}, "not a BMP or PNG file"},
        {"pic.bmp", {}, "file is empty"},
        {"pic.png", {}, "file is empty"},
    };
    for (const TypeCheckCase& c : cases) {
        const Status status = CheckPictureType(c.name, c.head);
        EXPECT_EQ(status.ok, std::string(c.message).empty()) << c.name;
        EXPECT_EQ(status.message, c.message) << c.name;
    }
}

// ---------------------------------------------------------------------------------------
// CFile::Read with a head check

// A check that records what it was given and then applies the type check for `name`.
struct RecordingCheck {
    std::string name;
    std::vector<Bytes> heads;

    CFile::HeadCheck Check() {
        return [this](std::span<const uint8_t> head) {
            heads.emplace_back(head.begin(), head.end());
            return CheckPictureType(name, head);
        };
    }
};

// A file of the wrong type is refused on its first bytes: the check is given the head
// only, the message names the path, and the file is not read into `file`.
TEST(CFileRead, LargeFileOfTheWrongTypeIsRefusedOnItsHead) {
    test::TempDir dir;
    const std::string path = dir.File("x.bmp");
    test::WriteFileBytes(path, Bytes(2 << 20, 0));
    RecordingCheck check{"x.bmp", {}};
    CFile file;
    const Status status = CFile::Read(path, file, check.Check());
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.message, path + ": not a BMP or PNG file");
    ASSERT_EQ(check.heads.size(), 1u);
    EXPECT_EQ(check.heads[0], Bytes(CFile::kHeadSize, 0));
    EXPECT_TRUE(file.m_data.empty());
    EXPECT_TRUE(file.m_strGivenPath.empty());
}

// Read through a pipe, whatever Read takes is gone from it: after a refused head everything
// behind the head must still be there.
TEST(CFileRead, RefusedHeadLeavesTheRestUnread) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    Bytes content = kPngHead;
    content.resize(CFile::kHeadSize + 1000, 0x5A);
    ASSERT_EQ(::write(ends[1], content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
    ::close(ends[1]);

    RecordingCheck check{"x.bmp", {}};
    CFile file;
    const std::string path = "/dev/fd/" + std::to_string(ends[0]);
    const Status status = CFile::Read(path, file, check.Check());
    EXPECT_EQ(status.message, path + ": " + kPngNamedBmp);
    ASSERT_EQ(check.heads.size(), 1u);
    EXPECT_EQ(check.heads[0], Bytes(content.begin(), content.begin() + CFile::kHeadSize));

    Bytes rest(content.size());
    size_t left = 0;
    for (ssize_t n; (n = ::read(ends[0], rest.data() + left, rest.size() - left)) > 0;) {
        left += static_cast<size_t>(n);
    }
    ::close(ends[0]);
    EXPECT_EQ(left, content.size() - CFile::kHeadSize);
}

// A passing check sees the first kHeadSize bytes (all of a shorter file) and the whole file
// is read after it; without a check the same bytes are read.
TEST(CFileRead, PassingHeadCheckReadsTheWholeFile) {
    test::TempDir dir;
    for (const size_t size :
         {size_t{0}, size_t{10}, CFile::kHeadSize, CFile::kHeadSize + 1, size_t{200000}}) {
        SCOPED_TRACE(size);
        Bytes content(size);
        for (size_t i = 0; i < size; ++i) {
            content[i] = static_cast<uint8_t>(i * 7 + i / 251);
        }
        const std::string path = dir.File("f" + std::to_string(size) + ".bmp");
        test::WriteFileBytes(path, content);

        std::vector<Bytes> heads;
        CFile checked;
        const Status status = CFile::Read(path, checked, [&](std::span<const uint8_t> head) {
            heads.emplace_back(head.begin(), head.end());
            return Status::Ok();
        });
        ASSERT_TRUE(status.ok) << status.message;
        EXPECT_EQ(checked.m_data, content);
        EXPECT_EQ(checked.m_strGivenPath, path);
        ASSERT_EQ(heads.size(), 1u);
        const size_t headSize = std::min(size, CFile::kHeadSize);
        EXPECT_EQ(heads[0], Bytes(content.begin(), content.begin() + headSize));

        CFile plain;
        ASSERT_TRUE(CFile::Read(path, plain).ok);
        EXPECT_EQ(plain.m_data, content);
    }
}

}  // namespace
}  // namespace pixmill
