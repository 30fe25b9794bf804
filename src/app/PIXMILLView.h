// The one view: the picture (or the mask, while it is shown) at the top left of a white
// area, zoomed by repeating pixels. The scroll range follows the zoomed picture. The wheel
// zooms in steps; files dropped on the view are loaded; the main window can be fitted to
// the zoomed picture.
#pragma once

#include <QAbstractScrollArea>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "ViewGeometry.h"

class QMainWindow;

namespace pixmill {

class CPIXMILLDoc;
class CUserPrompts;
class BmpImage;

class CPIXMILLView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    CPIXMILLView(CPIXMILLDoc& doc, CUserPrompts& prompts, QWidget* parent = nullptr);

    // The document changed: the scroll range follows the zoomed picture and all is redrawn.
    void OnUpdate();

    // Loads the first of the names that looks like a PNG or BMP file, into the picture or,
    // while the mask is shown, the mask. Refused while a conversion runs.
    void OnDropFiles(const std::vector<std::string>& names);

    // Resizes the main window so that the view shows the zoomed picture whole.
    void OnFitWindow();
    // What the fitting reads of the main window around the view.
    FitFrame MeasureFitFrame(const QMainWindow& frame) const;

    // The image drawn: the picture, or the mask while it is shown; in the converted modes
    // the preview or the diagnostic picture. Null when there is none (yet).
    const BmpImage* ShownImage() const;

    // Switches what is shown. The zoom stays, and so does the scroll position (as far as
    // the new image reaches), also when the image of the new mode comes later.
    void SetMode(ViewMode mode);
    ViewMode Mode() const { return m_mode; }
    // The images of the converted modes, borrowed until the next call; null while there are
    // none.
    void SetConvertedImages(const BmpImage* preview, const BmpImage* diagnostic);

  signals:
    // A short message for the status bar.
    void StatusMessage(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    QSize ZoomedImageSize() const;
    void UpdateScrollRange();
    QPoint ScrollPosition() const;
    // Goes back to the position kept at the last switch, once there is an image to scroll.
    void RestoreKeptScroll();

    CPIXMILLDoc& m_doc;
    CUserPrompts& m_prompts;
    ViewMode m_mode = ViewMode::Document;
    const BmpImage* m_pPreview = nullptr;
    const BmpImage* m_pDiagnostic = nullptr;
    QPoint m_keptScroll;
    bool m_bScrollKept = false;
};

}  // namespace pixmill
