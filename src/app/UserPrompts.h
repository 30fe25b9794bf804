// Everything the program asks the user in a window of its own: file names, error
// messages, modal dialogs. The main frame and the dialogs go through one CUserPrompts, so
// the tests can answer in place of a person.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

class QWidget;

namespace pixmill {

class CModalDialog;

// Filters written as the program keeps them ("PNG file|*.png|全てのファイル|*.*||") in the
// form Qt's file dialogs take ("PNG file (*.png)"). "*.*" means every file, also one
// without a dot in its name.
QStringList FileDialogFilters(std::string_view filter);

struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString proposedName;   // path the dialog starts with
    QString defaultSuffix;  // added to a name typed without one ("png")
    QStringList filters;    // the first one is selected
    bool confirmOverwrite = false;
};

class CUserPrompts {
  public:
    virtual ~CUserPrompts() = default;
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<QString> AskFileName(QWidget* parent, const FileDialogRequest& request);
    virtual void ShowError(QWidget* parent, const QString& message);
    // Runs a dialog modally; QDialog::Accepted or Rejected.
    virtual int RunModal(CModalDialog& dialog);
};

}  // namespace pixmill
