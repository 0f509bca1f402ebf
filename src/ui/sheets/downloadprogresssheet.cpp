/*
 * Builds and runs the modal sheet that follows a MissingArtwork batch. The constructor lays out a
 * headline, a progress label and a bar that both follow the batch's progress text, a note and
 * Cancel, then listens for the batch to stop running. Cancel and Escape both reach reject(), which
 * cancels a running batch instead of closing. The sheet therefore closes itself, as Accepted, only
 * once runningChanged reports that the batch has stopped.
 */
#include "ui/sheets/downloadprogresssheet.h"

#include "online/missingartwork.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace lyrio {

DownloadProgressSheet::DownloadProgressSheet(MissingArtwork& download, QWidget* parent)
    : QDialog(parent)
    , m_download(download)
{
    setWindowTitle(QStringLiteral("Download Missing Album Artwork"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(410);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* headline = new QLabel(QStringLiteral("Download Missing Album Artwork"), this);
    QFont font = headline->font();
    font.setPixelSize(13);
    font.setBold(true);
    headline->setFont(font);
    column->addWidget(headline);

    auto* progressLabel = new QLabel(download.progress(), this);
    progressLabel->setWordWrap(true);
    auto* bar = new QProgressBar(this);
    // A range of 0 to 0 makes the bar indeterminate: it shows motion, not a fraction, since only a
    // progress text is read from the batch.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    // The bar shows no text, so its accessible name carries the progress line and is kept in step
    // with the label in the lambda below.
    bar->setAccessibleName(download.progress());
    column->addWidget(progressLabel);
    column->addWidget(bar);
    connect(&download, &MissingArtwork::progressChanged, this, [this, progressLabel, bar] {
        progressLabel->setText(m_download.progress());
        bar->setAccessibleName(m_download.progress());
    });

    auto* note = new QLabel(QStringLiteral("Searching MusicBrainz and the Cover Art Archive."), this);
    note->setForegroundRole(QPalette::PlaceholderText);
    note->setWordWrap(true);
    column->addWidget(note);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &DownloadProgressSheet::reject);
    column->addWidget(cancel, 0, Qt::AlignLeft);

    // Closing is driven by the batch, not the button: whether it finished or was cancelled, the
    // sheet is done once running() turns false.
    connect(&download, &MissingArtwork::runningChanged, this, [this] {
        if (!m_download.running())
            done(QDialog::Accepted);
    });
}

// Once the batch is no longer running, a reject falls through to the plain dialog close.
void DownloadProgressSheet::reject()
{
    // The batch ends with its summary; the sheet closes when it has.
    if (m_download.running())
        m_download.cancel();
    else
        QDialog::reject();
}

} // namespace lyrio
