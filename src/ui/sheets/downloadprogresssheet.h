#pragma once

#include <QDialog>

namespace lyrio {

class MissingArtwork;

// The sheet shown while the missing-artwork batch runs: its progress line
// and "Cancel" (also Escape), which cancels the batch. The sheet stays
// until the batch has ended with its summary, then closes itself.
class DownloadProgressSheet : public QDialog {
    Q_OBJECT

public:
    DownloadProgressSheet(MissingArtwork& download, QWidget* parent);

    void reject() override;

private:
    MissingArtwork& m_download;
};

} // namespace lyrio
