#pragma once

#include "ui/browsingactions.h"

#include <QWidget>

class QAbstractItemView;

namespace lyrio {

class ArtworkLibrary;
class LibraryState;

// The browsing region of the library window: a gutter, the browsing
// content exactly B points wide, then the alphabet index column. Rebuilds
// its content at the top whenever the browsing identity changes (mode,
// layout, open album, scroll reset).
class BrowsingRegion : public QWidget {
    Q_OBJECT

public:
    BrowsingRegion(LibraryState& state, ArtworkLibrary& artwork, BrowsingActions actions, QWidget* parent = nullptr);

    // The view showing the tracks or albums.
    [[nodiscard]] QWidget* content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void relayout();

    LibraryState& m_state;
    ArtworkLibrary& m_artwork;
    BrowsingActions m_actions;
    QWidget* m_content = nullptr;
    QWidget* m_index = nullptr;
};

} // namespace lyrio
