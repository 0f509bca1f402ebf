/*
 * Builds and runs a modal QFileDialog for an OpenPanelRequest. makeDialog maps the request's
 * flags, prompt and name filter onto a new dialog, and run() executes it, deletes it and returns
 * the chosen URLs. A request for files and folders together gets a private subclass whose confirm
 * button takes any selection that exists.
 */
#include "platform/widgets/qfiledialogopenpanel.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace lyrio {

namespace {

// QFileDialog's own accept() enters a chosen folder instead of returning
// it; this one returns whatever exists of the choice, folders included.
class FilesAndFoldersDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // Ends the dialog at once when every selected path exists. An empty selection, or a path that
    // does not exist such as a typed name, goes to QFileDialog's own handling.
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        const bool existing = !chosen.isEmpty()
            && std::all_of(chosen.begin(), chosen.end(), [](const QString& path) { return QFileInfo::exists(path); });
        if (existing)
            QDialog::accept();
        else
            QFileDialog::accept();
    }
};

} // namespace

QFileDialog* QFileDialogOpenPanel::makeDialog(const OpenPanelRequest& request, QWidget* parent)
{
    const bool both = request.files && request.folders;
    QFileDialog* dialog = both ? new FilesAndFoldersDialog(parent, request.title, request.startFolder)
                               : new QFileDialog(parent, request.title, request.startFolder);
    // A desktop's own dialog would bring back QFileDialog's accept().
    dialog->setOption(QFileDialog::DontUseNativeDialog, both);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!request.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
    // Folders alone take Directory mode, where `multiple` is not consulted. Any request that
    // includes files, files and folders among them, takes a file mode, and the subclass above lets
    // folders through.
    if (request.folders && !request.files)
        dialog->setFileMode(QFileDialog::Directory);
    else if (request.multiple)
        dialog->setFileMode(QFileDialog::ExistingFiles);
    else
        dialog->setFileMode(QFileDialog::ExistingFile);
    // With an empty filter, no name filter is set.
    if (const QString filter = request.nameFilter(); !filter.isEmpty())
        dialog->setNameFilter(filter);
    return dialog;
}

QList<QUrl> QFileDialogOpenPanel::run(const OpenPanelRequest& request)
{
    // Owned here and deleted on return, even though the dialog also has a parent.
    const std::unique_ptr<QFileDialog> dialog(makeDialog(request, m_parent));
    // Cancelling yields an empty list.
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedUrls();
}

} // namespace lyrio
