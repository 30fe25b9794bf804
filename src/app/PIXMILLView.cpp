#include "PIXMILLView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>

#include "PictureRender.h"
#include "UserPrompts.h"
#include "doc/PIXMILLDoc.h"
#include "picture/FileData.h"

namespace pixmill {

namespace {

constexpr int kScrollLine = 16;

BarSide SideOf(Qt::ToolBarArea area) {
    switch (area) {
        case Qt::BottomToolBarArea:
            return BarSide::Bottom;
        case Qt::LeftToolBarArea:
            return BarSide::Left;
        case Qt::RightToolBarArea:
            return BarSide::Right;
        default:
            return BarSide::Top;
    }
}

void SetScrollBar(QScrollBar* bar, int content, int page) {
    bar->setRange(0, std::max(0, content - page));
    bar->setPageStep(page);
    bar->setSingleStep(kScrollLine);
}

std::vector<std::string> LocalFileNames(const QMimeData* data) {
    std::vector<std::string> names;
    if (data == nullptr) return names;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) names.push_back(url.toLocalFile().toStdString());
    }
    return names;
}

}  // namespace

CPIXMILLView::CPIXMILLView(CPIXMILLDoc& doc, CUserPrompts& prompts, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc), m_prompts(prompts) {
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Every paint covers its whole area itself: white, then the picture.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    UpdateScrollRange();
}

const BmpImage* CPIXMILLView::ShownImage() const {
    switch (m_mode) {
        case ViewMode::Preview:
            return m_pPreview;
        case ViewMode::Diagnostic:
            return m_pDiagnostic;
        case ViewMode::Document:
            break;
    }
    return m_doc.GetShow() == 1 ? m_doc.GetMask() : m_doc.GetBitmap();
}

QPoint CPIXMILLView::ScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CPIXMILLView::SetMode(ViewMode mode) {
    // A switch made while the last mode had nothing to show keeps the older position.
    if (ShownImage() != nullptr) m_keptScroll = ScrollPosition();
    m_bScrollKept = true;
    m_mode = mode;
    OnUpdate();
}

void CPIXMILLView::SetConvertedImages(const BmpImage* preview, const BmpImage* diagnostic) {
    m_pPreview = preview;
    m_pDiagnostic = diagnostic;
    OnUpdate();
}

void CPIXMILLView::RestoreKeptScroll() {
    if (!m_bScrollKept || ShownImage() == nullptr) return;
    m_bScrollKept = false;
    horizontalScrollBar()->setValue(m_keptScroll.x());
    verticalScrollBar()->setValue(m_keptScroll.y());
}

QSize CPIXMILLView::ZoomedImageSize() const {
    const BmpImage* image = ShownImage();
    return image == nullptr ? QSize(0, 0) : ZoomedSize(*image, m_doc.GetZoom());
}

void CPIXMILLView::UpdateScrollRange() {
    const QSize content = ZoomedImageSize();
    // Judged by the room there is without scroll bars, so that bars shown for a larger
    // picture go away once the picture fits.
    const QSize room = maximumViewportSize();
    const bool fits = content.width() <= room.width() && content.height() <= room.height();
    const QSize page = fits ? room : viewport()->size();
    SetScrollBar(horizontalScrollBar(), content.width(), page.width());
    SetScrollBar(verticalScrollBar(), content.height(), page.height());
}

void CPIXMILLView::OnUpdate() {
    UpdateScrollRange();
    RestoreKeptScroll();
    viewport()->update();
}

void CPIXMILLView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Qt::white);
    const BmpImage* image = ShownImage();
    if (image == nullptr) return;
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect exposed = event->rect().translated(scroll);
    const QRect part = exposed.intersected(QRect(QPoint(0, 0), ZoomedImageSize()));
    if (part.isEmpty()) return;
    painter.drawImage(part.topLeft() - scroll, RenderZoomed(*image, m_doc.GetZoom(), part));
}

void CPIXMILLView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void CPIXMILLView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // A sideways wheel only scrolls; an up or down notch (or a notch of no size) zooms.
    if (delta.y() != 0 || delta.x() == 0) {
        m_doc.SetZoom(WheelZoom(m_doc.GetZoom(), delta.y()));
        UpdateScrollRange();
        viewport()->update();
    }
    // As a scrolling view does: the wheel also scrolls, unless Shift or Ctrl is held.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void CPIXMILLView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CPIXMILLView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CPIXMILLView::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    OnDropFiles(LocalFileNames(event->mimeData()));
}

void CPIXMILLView::OnDropFiles(const std::vector<std::string>& names) {
    const std::optional<DropChoice> choice = ChooseDroppedFile(names);
    if (!choice) return;
    const std::string& path = names[choice->index];
    if (m_doc.IsBusy()) {
        emit StatusMessage("変換中はﾌｧｲﾙを開けません");
        return;
    }
    CFile file;
    Status status = CFile::Read(path, file);
    if (status)
        status = choice->loader == DropLoader::Png ? m_doc.LoadPng(file) : m_doc.LoadBmp(file);
    if (!status) m_prompts.ShowError(this, QString::fromStdString(status.message));
}

FitFrame CPIXMILLView::MeasureFitFrame(const QMainWindow& frame) const {
    FitFrame fit;
    const QStatusBar* status = frame.findChild<QStatusBar*>();
    if (status != nullptr && status->isVisible()) {
        fit.statusBarVisible = true;
        fit.statusBarHeight = status->height();
    }
    fit.edgeX = frameWidth();
    fit.edgeY = frameWidth();
    if (const QToolBar* toolbar = frame.findChild<QToolBar*>(); toolbar && toolbar->isVisible()) {
        fit.toolbarVisible = true;
        fit.toolbarFloating = toolbar->isFloating();
        fit.toolbarSide = SideOf(frame.toolBarArea(const_cast<QToolBar*>(toolbar)));
        // A docked bar's own rectangle does not cover the view's edge as the arithmetic
        // expects; counting that edge in the bar's size makes the fit exact.
        const bool across = fit.toolbarSide == BarSide::Top || fit.toolbarSide == BarSide::Bottom;
        fit.toolbarWidth = toolbar->width() + (across ? 0 : 2 * fit.edgeX);
        fit.toolbarHeight = toolbar->height() + (across ? fit.edgeY : 0);
    }
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    fit.horizontalScrollBarHeight = scrollBar;
    fit.verticalScrollBarWidth = scrollBar;
    const QScreen* screen = frame.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int decorationHeight = frame.frameGeometry().height() - frame.height();
    fit.screenWidth = available.width();
    fit.screenHeight = available.height() - decorationHeight;
    return fit;
}

void CPIXMILLView::OnFitWindow() {
    const BmpImage* picture =
        m_doc.GetBitmap();  // the picture's size, also while the mask is shown
    auto* frame = qobject_cast<QMainWindow*>(window());
    if (picture == nullptr || frame == nullptr) return;
    frame->layout()->activate();  // the bars' sizes as they are now
    const QSize zoomed = ZoomedSize(*picture, m_doc.GetZoom());
    const FitExtra extra = FitWindowExtra(zoomed.width(), zoomed.height(), MeasureFitFrame(*frame));
    // The frame's client area is what holds the bars and the view: all of the window but
    // the menu bar, which wraps to more lines when the window gets narrower.
    FitWindowCalls calls;
    calls.nonClientWidth = [] { return 0; };
    calls.nonClientHeight = [frame] {
        frame->layout()->activate();
        const QWidget* menu = frame->menuWidget();
        if (menu == nullptr || !menu->isVisible()) return 0;
        const int wrapped = menu->heightForWidth(frame->width());
        return wrapped >= 0 ? wrapped : menu->sizeHint().height();
    };
    calls.resize = [frame](int width, int height) { frame->resize(width, height); };
    FitWindowToPicture(zoomed.width(), zoomed.height(), extra, calls);
}

}  // namespace pixmill
