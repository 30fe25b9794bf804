/*
 * Implements the character-size dialog: two digit-only edits for width and height, each with an
 * up-down button beside it. The buttons and the Up and Down keys in the edits both step the member
 * values through Stepped and rewrite the edits. OnOK reads the edits back with ReadLeadingNumber,
 * so typed text is what counts in the end.
 */
#include "change2Dto1D.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <algorithm>
#include <cctype>
#include <climits>

namespace pixmill {

namespace {

QLineEdit* NewDigitsEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    // The validator accepts only digits, including an empty text, so no sign can be typed, and an
    // empty edit reads as 0 on OK.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    return edit;
}

// value - delta, never below 0 (the up arrow reports -1 and so raises the value).
int Stepped(int value, int delta) {
    // The sum is widened to long long so value - delta cannot overflow. For example, INT_MAX with
    // -1 stays INT_MAX, and 0 with +1 stays 0.
    const long long next = static_cast<long long>(value) - delta;
    return static_cast<int>(std::clamp<long long>(next, 0, INT_MAX));
}

}  // namespace

int ReadLeadingNumber(std::string_view text) {
    size_t i = 0;
    // Leading white space, one optional sign, then digits are read. Reading stops at the first
    // non-digit, and text with no digits gives 0.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // The cap at INT_MAX + 1 keeps a long run of digits from overflowing and lets a minus sign
        // reach exactly INT_MIN. "99999999999" gives INT_MAX.
        value = std::min(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

CSpinButton::CSpinButton(QWidget* parent)
    : QWidget(parent), m_pUp(new QToolButton(this)), m_pDown(new QToolButton(this)) {
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown->setArrowType(Qt::DownArrow);
    // Auto-repeat lets a held button keep stepping, and the lack of focus keeps the keyboard in
    // the edit.
    for (QToolButton* button : {m_pUp, m_pDown}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_pUp, &QToolButton::clicked, this, [this] { emit DeltaPos(-1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { emit DeltaPos(+1); });
}

void CSpinButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The up arrow gets the upper half rounded down and the down arrow the rest; for example, 17
    // pixels split into 8 and 9.
    const int upHeight = height() / 2;
    m_pUp->setGeometry(0, 0, width(), upHeight);
    m_pDown->setGeometry(0, upHeight, width(), height() - upHeight);
}

change2Dto1D::change2Dto1D(QWidget* parent) : CModalDialog(parent) {
    setWindowTitle("ﾀﾞｲｱﾛｸﾞ");
    const CDialogUnits du(font());
    setFixedSize(du.X(187), du.Y(45));

    const CDialogButtons buttons = AddDefaultAndCancel(du, "変換", 130, 7);
    m_pOkButton = buttons.ok;
    QPushButton* cancel = buttons.cancel;
    PlaceLabel(new QLabel("キャラクタの幅", this), du.Rect(7, 10, 44, 8));
    PlaceLabel(new QLabel("キャラクタの高さ", this), du.Rect(7, 24, 49, 8));
    // Each up-down button sits at the right end of its edit, as its buddy.
    m_editWidth = NewDigitsEdit(this);
    // The edit is shortened by the spin's 9 units, so the edit and its spin together fill 44
    // units.
    m_editWidth->setGeometry(du.Rect(64, 7, 44 - 9, 12));
    m_spinWidth = new CSpinButton(this);
    m_spinWidth->setGeometry(du.Rect(64 + 44 - 9, 7, 9, 12));
    m_editHeight = NewDigitsEdit(this);
    m_editHeight->setGeometry(du.Rect(64, 22, 44 - 9, 12));
    m_spinHeight = new CSpinButton(this);
    m_spinHeight->setGeometry(du.Rect(64 + 44 - 9, 22, 9, 12));
    // The dialog filters the edits' keys itself, so Up and Down step the value as the spin buttons
    // do.
    m_editWidth->installEventFilter(this);
    m_editHeight->installEventFilter(this);
    SetTabChain({m_editWidth, m_editHeight, m_pOkButton, cancel});

    connect(m_pOkButton, &QPushButton::clicked, this, &change2Dto1D::OnOK);
    connect(m_spinWidth, &CSpinButton::DeltaPos, this, &change2Dto1D::OnDeltaposSpinWidth);
    connect(m_spinHeight, &CSpinButton::DeltaPos, this, &change2Dto1D::OnDeltaposSpinHeight);
}

void change2Dto1D::OnInitDialog() {
    // The spin handlers step these member values, not the edits' text, so typed text is read only
    // on OK.
    m_editWidth->setText(QString::number(m_nWidthValue));
    m_editHeight->setText(QString::number(m_nHeightValue));
}

void change2Dto1D::OnDeltaposSpinWidth(int delta) {
    m_nWidthValue = Stepped(m_nWidthValue, delta);
    m_editWidth->setText(QString::number(m_nWidthValue));
}

void change2Dto1D::OnDeltaposSpinHeight(int delta) {
    m_nHeightValue = Stepped(m_nHeightValue, delta);
    m_editHeight->setText(QString::number(m_nHeightValue));
}

void change2Dto1D::OnOK() {
    // A value typed after the last step replaces the stepped one here.
    m_nWidthValue = ReadLeadingNumber(m_editWidth->text().toStdString());
    m_nHeightValue = ReadLeadingNumber(m_editHeight->text().toStdString());
    accept();
}

bool change2Dto1D::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // These are the same signs as the spin buttons: Up gives -1, which Stepped turns into
            // a rise of 1.
            const int delta = key == Qt::Key_Up ? -1 : +1;
            if (watched == m_editWidth) OnDeltaposSpinWidth(delta);
            if (watched == m_editHeight) OnDeltaposSpinHeight(delta);
            // The key is consumed, so it is not passed on to the edit.
            return true;
        }
    }
    // Every other event, including the keys of other widgets, goes to the base class.
    return CModalDialog::eventFilter(watched, event);
}

}  // namespace pixmill
