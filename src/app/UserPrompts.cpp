/*
 * Implements the default CUserPrompts with real Qt windows: a QFileDialog set up from a
 * FileDialogRequest, a warning box titled with the program name, and the dialog's own DoModal.
 * FileDialogFilters turns bar-separated filter strings into Qt name filters.
 */
#include "UserPrompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <vector>

#include "DialogBase.h"

namespace pixmill {

namespace {

std::vector<QString> SplitAtBars(std::string_view text) {
    std::vector<QString> parts;
    size_t start = 0;
    // Example: "A|*.a|B|*.*||" gives A, *.a, B and *.*. A final piece with no bar after it is kept
    // as well.
    while (start < text.size()) {
        const size_t bar = text.find('|', start);
        const size_t end = bar == std::string_view::npos ? text.size() : bar;
        if (end == start) break;  // "||" ends the list
        parts.push_back(
            QString::fromUtf8(text.data() + start, static_cast<qsizetype>(end - start)));
        start = end + 1;
    }
    return parts;
}

}  // namespace

QStringList FileDialogFilters(std::string_view filter) {
    const std::vector<QString> parts = SplitAtBars(filter);
    QStringList filters;
    // The parts are taken as name and pattern pairs, so an odd last part, a name without a
    // pattern, is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const QString& name = parts[i];
        const QString& pattern = parts[i + 1];
        const QString qtPattern = pattern == "*.*" ? QString("*") : pattern;
        // Qt takes the patterns from the last parenthesis of the name.
        const bool namesItsPattern = name.endsWith("(" + qtPattern + ")");
        // Example: "BIN file" with "*.bin" becomes "BIN file (*.bin)", while a name already ending
        // in "(*.bin)" is kept as it is.
        filters << (namesItsPattern ? name : name + " (" + qtPattern + ")");
    }
    return filters;
}

std::optional<QString> CUserPrompts::AskFileName(QWidget* parent,
                                                 const FileDialogRequest& request) {
    QFileDialog dialog(parent);
    const bool save = request.mode == FileDialogRequest::Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Overwriting is confirmed only when the request asks for it, and a default request does not.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setNameFilters(request.filters);
    if (!request.filters.isEmpty()) dialog.selectNameFilter(request.filters.first());
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.proposedName.isEmpty()) dialog.selectFile(request.proposedName);
    // A dialog accepted with no file selected also counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().first();
}

void CUserPrompts::ShowError(QWidget* parent, const QString& message) {
    QMessageBox::warning(parent, "PIXMILL", message);
}

int CUserPrompts::RunModal(CModalDialog& dialog) {
    return dialog.DoModal();
}

}  // namespace pixmill
