// The colour-fitting dialog (編集 → ﾀｰｹﾞｯﾄ色に変換...): the target format, the dither mode
// and strength, and the colour count, with the picture beside the picture fitted to those
// settings. The fitted picture is computed again on every change, off the user-interface
// thread (CFitPreview); work for settings already changed again is stopped. OK hands the
// format and the settings to whoever runs the dialog, which fits the document's picture.
#pragma once

#include <vector>

#include "DialogBase.h"
#include "FitPreview.h"
#include "edit/Fit.h"

class QComboBox;
class QLabel;
class QSpinBox;

namespace pixmill {

// The dither modes as the dialog lists them, in the order of DitherModeNames().
QString DitherModeText(DitherMode mode);

class CFitDlg : public CModalDialog {
    Q_OBJECT
  public:
    explicit CFitDlg(QWidget* parent = nullptr);

    // The picture to fit and its mask (null for none). The dialog fits copies of them, so
    // the preview's worker never reads what the caller frees or changes.
    void SetPicture(const BmpImage* picture, const BmpImage* mask);

    // After OK: the format index and the settings chosen.
    int GetFormat() const { return m_nFormat; }
    const FitSettings& GetSettings() const { return m_settings; }

    void OnInitDialog() override;

    // The controls, for those that drive the dialog without a mouse.
    QComboBox* FormatList() const { return m_comboFormat; }
    QComboBox* DitherList() const { return m_comboDither; }
    QSpinBox* StrengthBox() const { return m_spinStrength; }
    QSpinBox* ColorsBox() const { return m_spinColors; }
    QLabel* OriginalPane() const { return m_paneOriginal; }
    QLabel* FittedPane() const { return m_paneFitted; }
    QLabel* StatusLine() const { return m_labelStatus; }
    QPushButton* OkButton() const { return m_pOkButton; }
    CFitPreview& Preview() { return m_preview; }

  public slots:
    void OnSettingsChanged();
    void OnFormatChanged();

  private:
    void CreateControls();
    void FillFormatList();
    void ReadSettings();
    void ShowFitted(quint64 job);

    std::shared_ptr<const BmpImage> m_pPicture;
    std::shared_ptr<const BmpImage> m_pMask;
    int m_nFormat = 0;
    FitSettings m_settings;
    std::vector<int> m_nFormatMap;  // format index of each position of the format list
    QComboBox* m_comboFormat = nullptr;
    QComboBox* m_comboDither = nullptr;
    QSpinBox* m_spinStrength = nullptr;
    QSpinBox* m_spinColors = nullptr;
    QLabel* m_paneOriginal = nullptr;
    QLabel* m_paneFitted = nullptr;
    QLabel* m_labelStatus = nullptr;
    QPushButton* m_pOkButton = nullptr;
    CFitPreview m_preview;  // last: its worker stops before the controls go
};

}  // namespace pixmill
