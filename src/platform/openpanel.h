#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace lyrio {

// What a modal open panel asks for.
struct OpenPanelRequest {
    QString title;
    QString prompt;          // the confirm button's label
    QString startFolder;     // empty: the panel's own choice
    QStringList mimeTypes;   // accepted file types; empty: any file
    bool files = true;
    bool folders = false;
    bool multiple = false;
};

// The platform's modal open panel. Main thread only; run() blocks in a
// nested event loop until the user confirms or cancels.
class OpenPanel {
public:
    virtual ~OpenPanel() = default;

    // The chosen file URLs; empty when the user cancelled.
    [[nodiscard]] virtual QList<QUrl> run(const OpenPanelRequest& request) = 0;
};

} // namespace lyrio
