#include "platform/widgets/qfiledialogopenpanel.h"

#include <QFileDialog>

namespace lyrio {

QList<QUrl> QFileDialogOpenPanel::run(const OpenPanelRequest& request)
{
    QFileDialog dialog(m_parent, request.title, request.startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    if (request.folders && !request.files)
        dialog.setFileMode(QFileDialog::Directory);
    else if (request.multiple)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(QFileDialog::ExistingFile);
    if (!request.mimeTypes.isEmpty())
        dialog.setMimeTypeFilters(request.mimeTypes);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedUrls();
}

} // namespace lyrio
