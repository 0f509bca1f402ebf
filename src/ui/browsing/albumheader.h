#pragma once

#include "ui/browsing/browsingactions.h"

#include <QWidget>

class QLabel;

namespace lyrio {

class ArtworkLibrary;
class Cover;
class EditableName;
class LibraryState;

// The head of an open album above its tracks: the album's cover, its name
// (renamed in place), its artist, "Play Album" and the "Artwork" menu.
// Shown while an album is open and has browsed tracks.
class AlbumHeader : public QWidget {
    Q_OBJECT

public:
    AlbumHeader(LibraryState& state, ArtworkLibrary& artwork, const BrowsingActions& actions,
                QWidget* parent = nullptr);

    // Rereads the album's tracks, name and artwork.
    void reload();
    [[nodiscard]] Cover& cover() const { return *m_cover; }

    [[nodiscard]] QSize sizeHint() const override;

private:
    LibraryState& m_state;
    ArtworkLibrary& m_artwork;
    Cover* m_cover = nullptr;
    EditableName* m_name = nullptr;
    QLabel* m_artist = nullptr;
};

} // namespace lyrio
