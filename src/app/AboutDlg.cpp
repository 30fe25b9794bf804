/*
 * Builds the modal About box. An icon scaled to 32 x 32 sits top-left beside the version text, and
 * a right-aligned default OK button accepts the dialog. SetFixedSize pins the dialog to its
 * layout's size hint, so it cannot be resized.
 */
#include "AboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pixmill {

CAboutDlg::CAboutDlg(QWidget* parent) : CModalDialog(parent) {
    setWindowTitle("PIXMILL のﾊﾞｰｼﾞｮﾝ情報");
    auto* icon = new QLabel;
    icon->setPixmap(QPixmap(":/icons/pixmill.xpm").scaled(32, 32));
    auto* text = new QLabel(QString("PIXMILL Version %1\nBitmap file converter\n\n"
                                    "BMP と PNG の絵をレトロ機や小型ボード用のデータに変換します。")
                                .arg(PIXMILL_VERSION));
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    // Giving the layout `this` installs it on the dialog. The widgets added below are reparented
    // to the dialog, which deletes them with itself.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace pixmill
