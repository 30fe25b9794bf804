/*
 * Shared helpers for the dialogs: the dialog font, conversion of dialog units to pixels for that
 * font, label widths, tab order, and a modal dialog base class. CModalDialog sets the dialog font
 * in its constructor, so a subclass that builds a CDialogUnits from font() afterwards measures
 * that font. DoModal calls OnInitDialog just before exec, so controls are filled from values the
 * caller set after construction.
 */
#include "DialogBase.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <algorithm>

namespace pixmill {

namespace {

constexpr int kDialogPointSize = 9;

// Rounds to the nearest pixel: MulDiv(10, 7, 4) is (70 + 2) / 4 = 18.
int MulDiv(int value, int numerator, int denominator) {
    return (value * numerator + denominator / 2) / denominator;
}

}  // namespace

void PlaceLabel(QLabel* label, const QRect& rect) {
    QRect fitted = rect;
    // Only widens. A rect already wider than the text keeps its width, and the height always comes
    // from the rect.
    fitted.setWidth(std::max(rect.width(), label->sizeHint().width()));
    label->setGeometry(fitted);
}

void SetTabChain(std::initializer_list<QWidget*> widgets) {
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        // The first widget only starts the chain, so an empty or one-widget list sets no order.
        if (previous != nullptr) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

QFont DialogFont() {
    QFont font = QGuiApplication::font();
    if (QFontDatabase::hasFamily("IPAPGothic")) font = QFont("IPAPGothic");
    font.setPointSize(kDialogPointSize);
    return font;
}

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width of the Latin letters, as dialog templates measure their font.
    static const QString kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The advance of the 52 letters divided by 26 is twice the average width, and adding 1 before
    // halving rounds it. For an advance of 338: 338 / 26 = 13, then (13 + 1) / 2 = 7.
    m_nBaseX = (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
    m_nBaseY = metrics.height();
}

int CDialogUnits::X(int units) const {
    return MulDiv(units, m_nBaseX, 4);
}

int CDialogUnits::Y(int units) const {
    return MulDiv(units, m_nBaseY, 8);
}

QRect CDialogUnits::Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}

CModalDialog::CModalDialog(QWidget* parent) : QDialog(parent) {
    setFont(DialogFont());
}

CModalDialog::CDialogButtons CModalDialog::AddDefaultAndCancel(const CDialogUnits& du,
                                                               const QString& okText, int x,
                                                               int y) {
    constexpr int kWidth = 50;
    constexpr int kHeight = 14;
    // Puts the cancel button 3 units below the 14-unit-high default button.
    constexpr int kCancelBelow = 17;
    auto* ok = new QPushButton(okText, this);
    ok->setGeometry(du.Rect(x, y, kWidth, kHeight));
    // Only cancel is connected here, so the caller must connect the default button itself.
    ok->setDefault(true);
    auto* cancel = new QPushButton("ｷｬﾝｾﾙ", this);
    cancel->setGeometry(du.Rect(x, y + kCancelBelow, kWidth, kHeight));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return {ok, cancel};
}

int CModalDialog::DoModal() {
    OnInitDialog();
    return exec();
}

}  // namespace pixmill
