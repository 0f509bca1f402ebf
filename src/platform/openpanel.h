#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace lyrio {

// What a modal open panel asks for.
struct OpenPanelRequest {
    QString title;
    QString prompt; // the confirm button's label
    QString startFolder; // empty: the panel's own choice
    // Accepted file types, offered together as one filter named
    // `filterName`, so every accepted file shows at once; empty, as
    // `extraPatterns` too: any file.
    QStringList mimeTypes;
    // File-name patterns accepted besides those of `mimeTypes`, in the same
    // filter, for kinds of file the MIME database has no type for ("*.nrg").
    QStringList extraPatterns;
    QString filterName;
    bool files = true;
    bool folders = false;
    bool multiple = false;

    // The file-name patterns of `mimeTypes`, then `extraPatterns`, each once,
    // in their order.
    [[nodiscard]] QStringList patterns() const;
    // The filter as a file dialog shows it: "Images (*.png *.jpg …)"; empty
    // for any file.
    [[nodiscard]] QString nameFilter() const;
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
