#pragma once

#include "platform/openpanel.h"

class QFileDialog;
class QWidget;

namespace lyrio {

// OpenPanel on QFileDialog, shown modal over an optional parent window. A
// request for files and folders together gets Qt's own dialog, whose
// confirm button then takes a chosen folder as it is (a double click still
// enters it): the desktop's dialogs offer files or folders, never both.
class QFileDialogOpenPanel final : public OpenPanel {
public:
    explicit QFileDialogOpenPanel(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }

    QList<QUrl> run(const OpenPanelRequest& request) override;

    // The dialog run() shows for `request`, not yet shown.
    [[nodiscard]] static QFileDialog* makeDialog(const OpenPanelRequest& request, QWidget* parent);

private:
    QWidget* m_parent;
};

} // namespace lyrio
