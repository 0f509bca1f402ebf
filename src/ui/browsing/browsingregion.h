#pragma once

#include "ui/browsing/browsingactions.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace lyrio {

class AlbumHeader;
class AlphabetIndex;
class ArtworkLibrary;
class BrowsingView;
class LibraryState;

// The browsing region of the library window: a gutter, the browsing
// content exactly B points wide (the card grid or the track list), then
// the alphabet index column. Rebuilds its content at the top whenever the
// browsing identity changes (mode, layout, open album, scroll reset), and
// rereads the items in place when the library, the search, the order or
// the names change. Main thread only.
class BrowsingRegion : public QWidget {
    Q_OBJECT

public:
    BrowsingRegion(LibraryState& state, ArtworkLibrary& artwork, BrowsingActions actions, QWidget* parent = nullptr);
    ~BrowsingRegion() override;

    // The view showing the tracks or albums.
    [[nodiscard]] QWidget* content() const;
    [[nodiscard]] BrowsingView* view() const { return m_content; }
    [[nodiscard]] AlphabetIndex* index() const { return m_index; }
    // Applies any rebuild or reread still waiting (they are coalesced into
    // one per turn of the event loop, and applied at once when the region
    // is about to be shown).
    void flush();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleRebuild();
    void scheduleReload();
    void rebuild();
    void reload();
    void relayout();
    void updateLetters();

    LibraryState& m_state;
    ArtworkLibrary& m_artwork;
    BrowsingActions m_actions;
    BrowsingView* m_content = nullptr;
    AlbumHeader* m_header = nullptr;
    AlphabetIndex* m_index = nullptr;
    QHash<QString, qsizetype> m_letterRows;
    bool m_rebuildPending = false;
    bool m_reloadPending = false;
    bool m_flushQueued = false;
};

} // namespace lyrio
