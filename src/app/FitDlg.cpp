/*
 * Builds the colour-fitting dialog and keeps its fitted preview up to date. Every control change
 * goes through ReadSettings into m_nFormat and m_settings, and OnSettingsChanged then hands
 * CFitPreview a job that holds copies of the picture, mask, colour model and settings.
 * CFitPreview's Finished signal reaches ShowFitted, which shows the newest result or its error and
 * enables OK only when a fitted picture exists. SetPicture must be called before DoModal, because
 * OnInitDialog draws the original pane and fills the format list, and filling that list starts the
 * first preview.
 */
#include "FitDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>

#include "PictureRender.h"
#include "ViewGeometry.h"
#include "base/FormatTable.h"

namespace pixmill {

namespace {

// The format the list starts on: 16 colours, the commonest console target.
constexpr int kInitialFormat = FMT_GBA_16;

// Passes the size explicitly, so the view does not need a terminating null.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The whole picture, drawn as large as `pane` allows (see ZoomToFit).
QPixmap PaneImage(const BmpImage& picture, const QSize& pane) {
    // The zoom is chosen for the pane's inner size, and the whole zoomed picture is rendered from
    // its origin.
    const int zoom = ZoomToFit(picture.Width(), picture.Height(), pane.width(), pane.height());
    return QPixmap::fromImage(
        RenderZoomed(picture, zoom, QRect(QPoint(0, 0), ZoomedSize(picture, zoom))));
}

}  // namespace

QString DitherModeText(DitherMode mode) {
    switch (mode) {
        case DitherMode::Default:
            return "標準";
        case DitherMode::None:
            return "なし";
        case DitherMode::Bayer2:
            return "ﾍﾞｲﾔｰ 2x2";
        case DitherMode::Bayer4:
            return "ﾍﾞｲﾔｰ 4x4";
        case DitherMode::Bayer8:
            return "ﾍﾞｲﾔｰ 8x8";
        case DitherMode::Floyd:
            return "誤差拡散 Floyd-Steinberg";
        case DitherMode::Atkinson:
            return "誤差拡散 Atkinson";
    }
    // Reached only by a value outside the listed modes, which gets an empty text.
    return {};
}

CFitDlg::CFitDlg(QWidget* parent) : CModalDialog(parent) {
    setWindowTitle("ﾀｰｹﾞｯﾄ色に変換");
    // Runs after the base constructor has set the dialog font, so the dialog units below measure
    // that font.
    CreateControls();
    connect(&m_preview, &CFitPreview::Finished, this, &CFitDlg::ShowFitted);
}

void CFitDlg::CreateControls() {
    const CDialogUnits du(font());
    // Fixed at 355 x 190 dialog units, so the size follows the font rather than a pixel count.
    setFixedSize(du.X(355), du.Y(190));

    const CDialogButtons buttons = AddDefaultAndCancel(du, "OK", 298, 7);
    m_pOkButton = buttons.ok;
    m_comboFormat = new QComboBox(this);
    m_comboFormat->setGeometry(du.Rect(40, 7, 120, 13));
    m_comboDither = new QComboBox(this);
    m_comboDither->setGeometry(du.Rect(40, 23, 120, 13));
    m_spinStrength = new QSpinBox(this);
    m_spinStrength->setGeometry(du.Rect(40, 39, 45, 13));
    m_spinStrength->setRange(0, 100);
    m_spinStrength->setSuffix(" %");
    m_spinColors = new QSpinBox(this);
    m_spinColors->setGeometry(du.Rect(120, 39, 40, 13));
    // The box starts at its minimum, 0, where Qt shows this text instead of a number. The maximum
    // is set later per format in OnFormatChanged.
    m_spinColors->setSpecialValueText("最大");
    PlaceLabel(new QLabel("変換形式", this), du.Rect(7, 9, 30, 8));
    PlaceLabel(new QLabel("ﾃﾞｨｻﾞ", this), du.Rect(7, 25, 30, 8));
    PlaceLabel(new QLabel("強さ", this), du.Rect(7, 41, 30, 8));
    PlaceLabel(new QLabel("色数", this), du.Rect(95, 41, 22, 8));
    PlaceLabel(new QLabel("元の絵", this), du.Rect(7, 58, 60, 8));
    PlaceLabel(new QLabel("変換後", this), du.Rect(180, 58, 60, 8));
    // Gives both picture panes the same centred, sunken, white look; only their geometry differs.
    for (QLabel** pane : {&m_paneOriginal, &m_paneFitted}) {
        *pane = new QLabel(this);
        (*pane)->setAlignment(Qt::AlignCenter);
        (*pane)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        (*pane)->setStyleSheet("background: white");
    }
    m_paneOriginal->setGeometry(du.Rect(7, 68, 168, 105));
    m_paneFitted->setGeometry(du.Rect(180, 68, 168, 105));
    m_labelStatus = new QLabel(this);
    m_labelStatus->setGeometry(du.Rect(7, 177, 341, 9));
    SetTabChain(
        {m_comboFormat, m_comboDither, m_spinStrength, m_spinColors, m_pOkButton, buttons.cancel});

    // The combo box keeps the order of DitherModeNames(), so ReadSettings can map a combo box
    // index straight back to the mode.
    for (const DitherModeName& entry : DitherModeNames())
        m_comboDither->addItem(DitherModeText(entry.mode));
    // Set before the signals below are connected, so neither filling the lists nor this value
    // starts a preview.
    m_spinStrength->setValue(100);

    // The settings are read again before accept, so GetFormat and GetSettings return exactly what
    // is on screen.
    connect(m_pOkButton, &QPushButton::clicked, this, [this] {
        ReadSettings();
        accept();
    });
    // A format change goes through OnFormatChanged, which adjusts the colour maximum before the
    // preview restarts.
    connect(m_comboFormat, &QComboBox::currentIndexChanged, this, &CFitDlg::OnFormatChanged);
    connect(m_comboDither, &QComboBox::currentIndexChanged, this, &CFitDlg::OnSettingsChanged);
    connect(m_spinStrength, &QSpinBox::valueChanged, this, &CFitDlg::OnSettingsChanged);
    connect(m_spinColors, &QSpinBox::valueChanged, this, &CFitDlg::OnSettingsChanged);
}

void CFitDlg::SetPicture(const BmpImage* picture, const BmpImage* mask) {
    // A null pointer stays null; otherwise the image is copied into a shared pointer that the
    // preview jobs can hold.
    m_pPicture = picture ? std::make_shared<const BmpImage>(*picture) : nullptr;
    m_pMask = mask ? std::make_shared<const BmpImage>(*mask) : nullptr;
}

void CFitDlg::OnInitDialog() {
    if (m_pPicture != nullptr) {
        // The pane's geometry is already set by CreateControls, so its contents size is known
        // before the dialog is shown.
        const QSize pane = m_paneOriginal->contentsRect().size();
        m_paneOriginal->setPixmap(PaneImage(*m_pPicture, pane));
    }
    // Last, because filling the list ends in OnFormatChanged, which starts the first preview with
    // the loaded picture.
    FillFormatList();
}

void CFitDlg::FillFormatList() {
    // Blocks signals, so clearing and adding items does not call OnFormatChanged for every item;
    // it is called once at the end instead.
    const QSignalBlocker blocker(m_comboFormat);
    m_comboFormat->clear();
    m_nFormatMap.clear();
    int initialPosition = 0;
    for (const FormatInfo& format : AllFormats()) {
        // If kInitialFormat is not in the table, the list starts at position 0.
        if (format.index == kInitialFormat) initialPosition = static_cast<int>(m_nFormatMap.size());
        m_nFormatMap.push_back(format.index);
        m_comboFormat->addItem(FromUtf8(format.listText));
    }
    m_comboFormat->setCurrentIndex(initialPosition);
    // The open list shows whole texts even where the closed box cuts them.
    m_comboFormat->view()->setMinimumWidth(m_comboFormat->view()->sizeHintForColumn(0) + 24);
    OnFormatChanged();
}

void CFitDlg::ReadSettings() {
    const int position = m_comboFormat->currentIndex();
    const bool listed = position >= 0 && position < static_cast<int>(m_nFormatMap.size());
    // An index of -1 (an empty list) or any other unlisted position falls back to kInitialFormat;
    // an unlisted dither position falls back to Default.
    m_nFormat = listed ? m_nFormatMap[static_cast<size_t>(position)] : kInitialFormat;
    const int mode = m_comboDither->currentIndex();
    m_settings.mode = mode >= 0 && mode < static_cast<int>(DitherModeNames().size())
                          ? DitherModeNames()[static_cast<size_t>(mode)].mode
                          : DitherMode::Default;
    m_settings.strengthPercent = m_spinStrength->value();
    m_settings.colors = m_spinColors->value();
}

// The colour count offers what the new format allows; a count it does not allow becomes
// its largest.
void CFitDlg::OnFormatChanged() {
    // Reads the settings first, so m_nFormat is already the newly chosen format.
    ReadSettings();
    const FormatInfo* format = FindFormat(m_nFormat);
    if (format != nullptr && format->colorModel != nullptr) {
        // Blocks the spin box so that the value clamped by setMaximum does not start a second
        // preview; OnSettingsChanged below starts one.
        const QSignalBlocker blocker(m_spinColors);
        m_spinColors->setMaximum(MaxFitColors(*format->colorModel));
    }
    OnSettingsChanged();
}

void CFitDlg::OnSettingsChanged() {
    ReadSettings();
    // Without a picture, the settings are still read but no preview is requested.
    if (m_pPicture == nullptr) return;
    const FormatInfo* format = FindFormat(m_nFormat);
    // A format without a colour model requests no preview, and the status line keeps its previous
    // text.
    if (format == nullptr || format->colorModel == nullptr) return;
    m_labelStatus->setText("計算中...");
    // The captures are copies: shared pointers and a settings value. Later control changes and the
    // dialog's own members never reach a job that is already queued.
    m_preview.Request(
        [picture = m_pPicture, mask = m_pMask, model = format->colorModel, settings = m_settings](
            const ProgressCallback& keepGoing, std::unique_ptr<BmpImage>& result) {
            // keepGoing is CFitPreview's callback, so FitPicture can stop once newer settings are
            // requested.
            return FitPicture(*picture, mask.get(), *model, settings, result, keepGoing);
        });
}

// The job number is unused because CFitPreview emits Finished only for the newest job.
void CFitDlg::ShowFitted(quint64) {
    const std::shared_ptr<const BmpImage> fitted = m_preview.Result();
    // OK is disabled while the newest fit failed, so a failed fit cannot be accepted.
    m_pOkButton->setEnabled(fitted != nullptr);
    if (fitted == nullptr) {
        m_paneFitted->clear();
        m_labelStatus->setText(m_preview.Error());
        return;
    }
    m_paneFitted->setPixmap(PaneImage(*fitted, m_paneFitted->contentsRect().size()));
    const QString size = QString("%1 x %2").arg(fitted->Width()).arg(fitted->Height());
    // Palette pictures show their colour count and deeper ones their bit depth, for example "240 x
    // 160, 16 色" or "240 x 160, 24 ﾋﾞｯﾄ".
    m_labelStatus->setText(fitted->BitCount() <= 8
                               ? QString("%1, %2 色").arg(size).arg(fitted->ColorCount())
                               : QString("%1, %2 ﾋﾞｯﾄ").arg(size).arg(fitted->BitCount()));
}

}  // namespace pixmill
