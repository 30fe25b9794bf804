// The conversion dialog: output path, target format and file kind. The format list offers
// the formats of the format table that suit the picture's bit count; the kind list shows
// the chosen format's kinds; the path's extension follows format and kind. OK hands the
// path, format index and kind index to whoever runs the dialog. For the character formats
// the dialog also offers 重複ﾀｲﾙ (every cell, repeats left out, mirror images left out too)
// and the map's path with its own 参照; other formats grey them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DialogBase.h"
#include "base/TileMap.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pixmill {

class CUserPrompts;

// Browse button: the file dialog's default extension and filters for an extension.
struct BrowseFilter {
    std::string_view defaultExtension;
    std::string_view filter;
};
BrowseFilter BrowseFilterFor(std::string_view extension);

class CSaveDlg : public CModalDialog {
    Q_OBJECT
  public:
    enum { IDD = 130 };
    explicit CSaveDlg(CUserPrompts& prompts, QWidget* parent = nullptr);

    // The path of the loaded picture; its extension (up to three characters) is dropped.
    void SetProposedPath(const std::string& path);
    void SetPictureBits(int bits) { m_nPictureBits = bits; }

    // After OK: the path as typed, the format index and the kind's position (-1 for none).
    const std::string& GetPath() const { return m_szPath; }
    int GetFormat() const { return m_nFormat; }
    int GetKind() const { return m_nKind; }
    // What to do with repeated characters and where the map goes: every cell and no map
    // unless a character format and 除く or 反転も除く were chosen.
    const TileOptions& GetTileOptions() const { return m_tileOptions; }

    void OnInitDialog() override;

    // The controls, for those that drive the dialog without a mouse.
    QComboBox* FormatList() const { return m_comboFormat; }
    QComboBox* KindList() const { return m_comboKind; }
    QLineEdit* PathEdit() const { return m_editPath; }
    QPushButton* OkButton() const { return m_pOkButton; }
    QPushButton* BrowseButton() const { return m_pBrowseButton; }
    QComboBox* TileList() const { return m_comboTiles; }
    QLineEdit* MapEdit() const { return m_editMap; }
    QPushButton* MapBrowseButton() const { return m_pMapBrowseButton; }

  public slots:
    void OnOK();
    void OnBnClickedBrowse();
    void OnCbnSelchangeFormat();
    void OnCbnSelchangeKind();
    void OnCbnSelchangeTiles();
    void OnBnClickedMapBrowse();

  private:
    void CreateControls();
    void FillFormatList();
    void FillKindList(int format);
    void ReadSelection();
    std::string_view CurrentExtension() const;
    void UpdatePath();
    // Greys the tile choice and the map for formats without characters, and 反転も除く for
    // those whose map cannot mirror; the map path only while repeats are left out.
    void UpdateTileControls();

    std::string m_szBasePath;  // the proposed output path without its extension
    std::string m_szPath;      // the path taken from the edit on OK
    int m_nFormat = 0;
    int m_nKind = 0;
    QComboBox* m_comboKind = nullptr;
    QLineEdit* m_editPath = nullptr;
    QComboBox* m_comboFormat = nullptr;
    std::vector<int> m_nFormatMap;  // format index of each position of the format list
    int m_nPictureBits = 0;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pBrowseButton = nullptr;
    QComboBox* m_comboTiles = nullptr;
    QLineEdit* m_editMap = nullptr;
    QPushButton* m_pMapBrowseButton = nullptr;
    std::string m_szMapBasePath;  // the map path without its extension
    TileOptions m_tileOptions;
    CUserPrompts& m_prompts;
};

}  // namespace pixmill
