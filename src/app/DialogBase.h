// What the program's dialogs share: the dialog font, placement of controls in dialog
// units (so a dialog keeps its proportions with the font it gets), and the modal run that
// first fills the controls from what the caller preset.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <initializer_list>

class QLabel;
class QWidget;

namespace pixmill {

// "IPAPGothic" 9 pt where it is installed (the metric twin of the dialogs' Japanese font),
// otherwise the application's font at 9 pt.
QFont DialogFont();

// Converts dialog units to pixels for one font: a horizontal unit is a quarter of the
// font's average character width, a vertical one an eighth of its height.
class CDialogUnits {
  public:
    explicit CDialogUnits(const QFont& font);
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;

  private:
    int m_nBaseX;
    int m_nBaseY;
};

// Places a label as wide as `rect` says, or as its text needs if that is more.
void PlaceLabel(QLabel* label, const QRect& rect);

// Tab moves through `widgets` in this order.
void SetTabChain(std::initializer_list<QWidget*> widgets);

class CModalDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CModalDialog(QWidget* parent = nullptr);

    // Fills the controls from the values set before the dialog is shown.
    virtual void OnInitDialog() {}
    // OnInitDialog, then the dialog runs modally; QDialog::Accepted or Rejected.
    int DoModal();

  protected:
    struct CDialogButtons {
        QPushButton* ok;
        QPushButton* cancel;
    };
    // The default button, labelled `okText`, at (x, y) in dialog units and ｷｬﾝｾﾙ below it,
    // both 50 x 14 units; ｷｬﾝｾﾙ rejects the dialog. The caller sets the tab order.
    CDialogButtons AddDefaultAndCancel(const CDialogUnits& du, const QString& okText, int x, int y);
};

}  // namespace pixmill
