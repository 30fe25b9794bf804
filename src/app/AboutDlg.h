// The About box: program name, version and what it is for.
#pragma once

#include "DialogBase.h"

namespace pixmill {

class CAboutDlg : public CModalDialog {
    Q_OBJECT
  public:
    enum { IDD = 100 };
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace pixmill
