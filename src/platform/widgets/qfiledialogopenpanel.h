#pragma once

#include "platform/openpanel.h"

class QWidget;

namespace lyrio {

// OpenPanel on QFileDialog, shown modal over an optional parent window.
class QFileDialogOpenPanel final : public OpenPanel {
public:
    explicit QFileDialogOpenPanel(QWidget* parent = nullptr) : m_parent(parent) {}

    QList<QUrl> run(const OpenPanelRequest& request) override;

private:
    QWidget* m_parent;
};

} // namespace lyrio
