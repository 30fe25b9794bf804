// The colour-fitting dialog, driven through its controls: what it lists, the colour count
// each format allows, the preview that follows every change and is the core's fit byte for
// byte, refused settings, and what OK hands back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <vector>

#include "AppFixture.h"
#include "BmpFixture.h"
#include "FitDlg.h"
#include "base/FormatTable.h"

namespace pixmill {
namespace {

// A smooth 24-bit picture of many colours: every fit has something to choose.
std::unique_ptr<BmpImage> Gradient(int width, int height) {
    // The channels mix x and y differently, so a 16 x 16 picture has many distinct colours. Every
    // channel stays below 256: red and green reach at most 15 * 15 = 225 and blue at most 30 * 7 =
    // 210, so no value spills into the next channel.
    return test::MakeBmpImage(width, height, 24, {}, [](int x, int y) {
        return static_cast<uint32_t>((x * 15) << 16 | (y * 15) << 8 | ((x + y) * 7));
    });
}

// This copies the raw pixel buffer so that two images can be compared byte for byte with
// EXPECT_EQ.
std::vector<uint8_t> Bytes(const BmpImage& image) {
    return {image.Data(), image.Data() + image.Size()};
}

class FitDlgTest : public testing::Test {
  protected:
    // The picture and optional mask are set before OnInitDialog; the first test checks that the
    // original pane holds a pixmap after Open.
    void Open(const BmpImage& picture, const BmpImage* mask = nullptr) {
        m_dialog.SetPicture(&picture, mask);
        m_dialog.OnInitDialog();
    }
    // The format is chosen by the list text the format table gives, not by a fixed position; the
    // ASSERT fails the test when that text is not listed.
    void ChooseFormat(int format) {
        const QString text = QString::fromUtf8(FindFormat(format)->listText.data());
        const int position = m_dialog.FormatList()->findText(text);
        ASSERT_GE(position, 0) << format;
        m_dialog.FormatList()->setCurrentIndex(position);
    }
    // Waits for the preview of the newest settings.
    bool WaitForPreview() {
        // An earlier request's Finished can arrive while newer settings are pending. The wait ends
        // only when the last signal carries the number Newest() returns, and it returns whatever
        // ProcessEventsUntil reports.
        return test::ProcessEventsUntil([this] {
            return !m_finished.isEmpty() &&
                   m_finished.last().at(0).toULongLong() == m_dialog.Preview().Newest();
        });
    }
    // The core's own fit of `picture` to `format` with `settings`.
    static std::vector<uint8_t> Expected(const BmpImage& picture, const BmpImage* mask, int format,
                                         const FitSettings& settings) {
        // FitPicture is called directly with the format's colour model to get the reference bytes.
        // A failed fit yields an empty vector, so it compares unequal instead of dereferencing
        // null.
        std::unique_ptr<BmpImage> fitted;
        EXPECT_TRUE(FitPicture(picture, mask, *FindFormat(format)->colorModel, settings, fitted));
        return fitted ? Bytes(*fitted) : std::vector<uint8_t>{};
    }

    test::CScriptedPrompts m_prompts;
    CFitDlg m_dialog;
    // The spy is declared after m_dialog, so it is built after the dialog it watches. It records
    // every Finished argument list that WaitForPreview reads.
    QSignalSpy m_finished{&m_dialog.Preview(), &CFitPreview::Finished};
};

TEST_F(FitDlgTest, ListsEveryFormatAndEveryDitherModeAndStartsOnGba16) {
    const auto picture = Gradient(16, 16);
    Open(*picture);
    ASSERT_EQ(m_dialog.FormatList()->count(), static_cast<int>(AllFormats().size()));
    for (int i = 0; i < m_dialog.FormatList()->count(); ++i) {
        EXPECT_EQ(m_dialog.FormatList()->itemText(i),
                  QString::fromUtf8(AllFormats()[static_cast<size_t>(i)].listText.data()));
    }
    EXPECT_EQ(m_dialog.FormatList()->currentText(), "GBA/NDS 16 色");
    QStringList modes;
    for (int i = 0; i < m_dialog.DitherList()->count(); ++i)
        modes << m_dialog.DitherList()->itemText(i);
    EXPECT_EQ(modes, (QStringList{"標準", "なし", "ﾍﾞｲﾔｰ 2x2", "ﾍﾞｲﾔｰ 4x4", "ﾍﾞｲﾔｰ 8x8",
                                  "誤差拡散 Floyd-Steinberg", "誤差拡散 Atkinson"}));
    EXPECT_EQ(m_dialog.StrengthBox()->value(), 100);
    EXPECT_EQ(m_dialog.ColorsBox()->text(), "最大");
    EXPECT_FALSE(m_dialog.OriginalPane()->pixmap().isNull());
}

// Each format caps the count box at MaxFitColors of its colour model. After 200 is set under the
// 256-colour format, switching to FMT_GB_4 clamps the value to the new maximum of 4.
TEST_F(FitDlgTest, TheColourCountGoesUpToWhatTheFormatAllows) {
    const auto picture = Gradient(16, 16);
    Open(*picture);
    for (const FormatInfo& format : AllFormats()) {
        ChooseFormat(format.index);
        EXPECT_EQ(m_dialog.ColorsBox()->maximum(), MaxFitColors(*format.colorModel))
            << format.shortName;
    }
    ChooseFormat(FMT_GBA_256);
    m_dialog.ColorsBox()->setValue(200);
    ChooseFormat(FMT_GB_4);
    EXPECT_EQ(m_dialog.ColorsBox()->value(), 4);
}

// The dialog starts on GBA 16, so the first preview is compared with that format and default
// settings. Four quick changes follow, and only the fit with all four applied must be shown, with
// its colour count in the status line.
TEST_F(FitDlgTest, ThePreviewIsTheCoresFitOfTheNewestSettings) {
    const auto picture = Gradient(16, 16);
    Open(*picture);
    ASSERT_TRUE(WaitForPreview());
    ASSERT_NE(m_dialog.Preview().Result(), nullptr);
    EXPECT_EQ(Bytes(*m_dialog.Preview().Result()), Expected(*picture, nullptr, FMT_GBA_16, {}));
    EXPECT_FALSE(m_dialog.FittedPane()->pixmap().isNull());

    // Several changes in a row: the preview shows the last settings.
    ChooseFormat(FMT_GB_4);
    m_dialog.DitherList()->setCurrentIndex(5);  // Floyd-Steinberg
    m_dialog.StrengthBox()->setValue(60);
    m_dialog.ColorsBox()->setValue(3);
    ASSERT_TRUE(WaitForPreview());
    const FitSettings settings{DitherMode::Floyd, 60, 3};
    EXPECT_EQ(Bytes(*m_dialog.Preview().Result()), Expected(*picture, nullptr, FMT_GB_4, settings));
    EXPECT_EQ(m_dialog.StatusLine()->text(),
              QString("16 x 16, %1 色").arg(m_dialog.Preview().Result()->ColorCount()));
}

// The fit with the mask must match the core's masked fit and differ from the unmasked one, which
// proves the mask reaches the preview.
TEST_F(FitDlgTest, TheMaskTakesItsPartInThePreview) {
    const auto picture = Gradient(16, 16);
    // Only the left half is opaque (blue not 0).
    const auto mask =
        test::MakeBmpImage(16, 16, 24, {}, [](int x, int) { return x < 8 ? 0xFFFFFFu : 0u; });
    Open(*picture, mask.get());
    ChooseFormat(FMT_GBA_16);
    ASSERT_TRUE(WaitForPreview());
    EXPECT_EQ(Bytes(*m_dialog.Preview().Result()), Expected(*picture, mask.get(), FMT_GBA_16, {}));
    EXPECT_NE(Bytes(*m_dialog.Preview().Result()), Expected(*picture, nullptr, FMT_GBA_16, {}));
}

// The 4 x 4 picture is refused under the default format: there is no result, the error text is
// shown, OK is disabled and the fitted pane is cleared. Switching to a bitmap format gives a
// result and enables OK again.
TEST_F(FitDlgTest, ARefusedFitIsNamedAndOkIsClosed) {
    const auto picture = Gradient(4, 4);  // smaller than one 8 x 8 character
    Open(*picture);
    ASSERT_TRUE(WaitForPreview());
    EXPECT_EQ(m_dialog.Preview().Result(), nullptr);
    EXPECT_EQ(m_dialog.StatusLine()->text(),
              "the picture is 4 x 4, smaller than the target's 8 x 8 cell");
    EXPECT_FALSE(m_dialog.OkButton()->isEnabled());
    EXPECT_TRUE(m_dialog.FittedPane()->pixmap().isNull());

    ChooseFormat(FMT_GBA_32768);  // a bitmap format: any size
    ASSERT_TRUE(WaitForPreview());
    EXPECT_NE(m_dialog.Preview().Result(), nullptr);
    EXPECT_TRUE(m_dialog.OkButton()->isEnabled());
}

// The dither list follows the order checked in the first test, so index 3 comes back as
// DitherMode::Bayer4.
TEST_F(FitDlgTest, OkHandsBackTheFormatAndTheSettings) {
    const auto picture = Gradient(16, 16);
    Open(*picture);
    ChooseFormat(FMT_WS_16_PACKED);
    m_dialog.DitherList()->setCurrentIndex(3);  // bayer 4x4
    m_dialog.StrengthBox()->setValue(25);
    m_dialog.ColorsBox()->setValue(9);
    ASSERT_TRUE(WaitForPreview());
    QTest::mouseClick(m_dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_dialog.GetFormat(), FMT_WS_16_PACKED);
    EXPECT_EQ(m_dialog.GetSettings().mode, DitherMode::Bayer4);
    EXPECT_EQ(m_dialog.GetSettings().strengthPercent, 25);
    EXPECT_EQ(m_dialog.GetSettings().colors, 9);
}

}  // namespace
}  // namespace pixmill
