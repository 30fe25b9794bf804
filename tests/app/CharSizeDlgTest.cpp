// The character-size dialog: the values it starts with, the up-down steps taken from the
// value it holds (not from what was typed), the floor at 0, and reading the edits on OK.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "change2Dto1D.h"

namespace pixmill {
namespace {

// Each test gets a fresh change2Dto1D and drives it through real mouse clicks and key presses, so
// the checks cover what the widgets do rather than calling handlers directly.
class CharSizeDlgTest : public testing::Test {
  protected:
    // The setters run before OnInitDialog because the edits are filled during init; the first test
    // shows the given 32 and 16 appearing in them after Open.
    void Open(int width, int height) {
        m_dialog.SetCharWidth(width);
        m_dialog.SetCharHeight(height);
        m_dialog.OnInitDialog();
    }
    static void Click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Clearing first makes keyClicks type into an empty edit, so the typed text replaces the old
    // value instead of being appended to it.
    void Retype(QLineEdit* edit, const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void PressOk() { QTest::mouseClick(m_dialog.OkButton(), Qt::LeftButton); }

    change2Dto1D m_dialog;
};

TEST_F(CharSizeDlgTest, ShowsTheValuesItWasGiven) {
    Open(32, 16);
    EXPECT_EQ(m_dialog.WidthEdit()->text(), "32");
    EXPECT_EQ(m_dialog.HeightEdit()->text(), "16");
    EXPECT_EQ(m_dialog.windowTitle(), "ﾀﾞｲｱﾛｸﾞ");
}

// The dialog holds 32, then 48 is typed; one up click shows 33, not 49, because the step starts
// from the held value; two downs then go from 33 to 31, and the height edit is untouched.
TEST_F(CharSizeDlgTest, ArrowsStepTheHeldValueNotTheTypedText) {
    Open(32, 32);
    Retype(m_dialog.WidthEdit(), "48");
    Click(m_dialog.WidthSpin()->UpButton());
    EXPECT_EQ(m_dialog.WidthEdit()->text(), "33");
    Click(m_dialog.WidthSpin()->DownButton());
    Click(m_dialog.WidthSpin()->DownButton());
    EXPECT_EQ(m_dialog.WidthEdit()->text(), "31");
    EXPECT_EQ(m_dialog.HeightEdit()->text(), "32");
    Click(m_dialog.HeightSpin()->UpButton());
    EXPECT_EQ(m_dialog.HeightEdit()->text(), "33");
    // The arrow keys in an edit step it as its buttons do.
    QTest::keyClick(m_dialog.HeightEdit(), Qt::Key_Up);
    EXPECT_EQ(m_dialog.HeightEdit()->text(), "34");
    QTest::keyClick(m_dialog.HeightEdit(), Qt::Key_Down);
    EXPECT_EQ(m_dialog.HeightEdit()->text(), "33");
}

// Width starts at 1: the first down gives 0 and the second stays at 0. Height starts at 0, so down
// keeps 0 and up gives 1.
TEST_F(CharSizeDlgTest, DownStopsAtZero) {
    Open(1, 0);
    Click(m_dialog.WidthSpin()->DownButton());
    Click(m_dialog.WidthSpin()->DownButton());
    EXPECT_EQ(m_dialog.WidthEdit()->text(), "0");
    Click(m_dialog.HeightSpin()->DownButton());
    EXPECT_EQ(m_dialog.HeightEdit()->text(), "0");
    Click(m_dialog.HeightSpin()->UpButton());
    EXPECT_EQ(m_dialog.HeightEdit()->text(), "1");
}

// "0016" is read as 16 with the leading zeros dropped, and an emptied height edit is read as 0; OK
// is still accepted.
TEST_F(CharSizeDlgTest, OkReadsTheEditsAsNumbers) {
    Open(32, 32);
    Retype(m_dialog.WidthEdit(), "0016");
    m_dialog.HeightEdit()->clear();
    PressOk();
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_dialog.GetCharWidth(), 16);
    EXPECT_EQ(m_dialog.GetCharHeight(), 0);
}

// Typing "1a-6" leaves "16": the letter and the minus sign are refused key by key, so no negative
// value can be typed.
TEST_F(CharSizeDlgTest, EditsTakeDigitsOnly) {
    Open(8, 8);
    Retype(m_dialog.WidthEdit(), "1a-6");
    EXPECT_EQ(m_dialog.WidthEdit()->text(), "16");
}

// ReadLeadingNumber skips leading spaces, takes an optional sign and reads digits until the first
// non-digit, giving 0 when there are none; values too large for an int are clamped to INT_MAX or
// INT_MIN, as the two 11-digit cases show.
TEST(ReadLeadingNumberTest, ReadsAsAtoiDoes) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"", 0},
        {"32", 32},
        {"  7x", 7},
        {"-5", -5},
        {"+12", 12},
        {"x12", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"007", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadLeadingNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace pixmill
