// The character-size dialog of 1D to 2D: the width and height of one character in pixels,
// each in a digits-only edit with an up-down button beside it. The buttons step the value
// the dialog holds (not the text typed meanwhile); OK reads both edits as numbers.
#pragma once

#include <string_view>

#include "DialogBase.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace pixmill {

// The leading decimal number of a text, as the C library's atoi reads it: spaces, then a
// sign, then digits; 0 when there are none. Values beyond int are held at its limits.
int ReadLeadingNumber(std::string_view text);

// Two arrow buttons stacked, which report a step as the up-down control of the dialog
// templates does: -1 for up, +1 for down.
class CSpinButton : public QWidget {
    Q_OBJECT
  public:
    explicit CSpinButton(QWidget* parent = nullptr);
    QToolButton* UpButton() const { return m_pUp; }
    QToolButton* DownButton() const { return m_pDown; }

  signals:
    void DeltaPos(int delta);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* m_pUp;
    QToolButton* m_pDown;
};

class change2Dto1D : public CModalDialog {
    Q_OBJECT
  public:
    enum { IDD = 134 };
    explicit change2Dto1D(QWidget* parent = nullptr);

    void SetCharWidth(int width) { m_nWidthValue = width; }
    void SetCharHeight(int height) { m_nHeightValue = height; }
    int GetCharWidth() const { return m_nWidthValue; }
    int GetCharHeight() const { return m_nHeightValue; }

    void OnInitDialog() override;

    QLineEdit* WidthEdit() const { return m_editWidth; }
    QLineEdit* HeightEdit() const { return m_editHeight; }
    CSpinButton* WidthSpin() const { return m_spinWidth; }
    CSpinButton* HeightSpin() const { return m_spinHeight; }
    QPushButton* OkButton() const { return m_pOkButton; }

  public slots:
    void OnDeltaposSpinWidth(int delta);
    void OnDeltaposSpinHeight(int delta);
    void OnOK();

  protected:
    // The arrow keys in an edit step its value as its up-down button would.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* m_editWidth = nullptr;
    QLineEdit* m_editHeight = nullptr;
    CSpinButton* m_spinWidth = nullptr;
    CSpinButton* m_spinHeight = nullptr;
    int m_nWidthValue = 0;
    int m_nHeightValue = 0;
    QPushButton* m_pOkButton = nullptr;
};

}  // namespace pixmill
