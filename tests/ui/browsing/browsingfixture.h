/*
 * Test fixture for the browsing region. SetUp wires recording playback and import doubles into the
 * player and makes an artwork library under the test home. show() then builds a LibraryState over
 * the player and window settings, builds a BrowsingRegion from that state and the artwork, shows
 * it and waits for it to be exposed. Tests usually fill the library and window settings first,
 * then call show(). TearDown releases the region, then the state, then the artwork, the reverse of
 * how each was built from the one before.
 */
#pragma once

#include "uitestsupport.h"

#include "online/artworklibrary.h"
#include "testenvironment.h"
#include "ui/browsing/browsingregion.h"
#include "ui/browsing/browsingview.h"
#include "ui/state/librarystate.h"

#include <QScrollBar>
#include <QTest>

#include <memory>

namespace lyrio::test {

// Keeps the list each selection was made in.
struct ListRecordingPlayback : RecordingPlayback {
    // Passes the call on to the base class so its call log still grows, then keeps the list.
    void select(const Track& track, const QList<Track>& list) override
    {
        RecordingPlayback::select(track, list);
        selectList = list;
    }
    QList<Track> selectList;
};

// Keeps list order, so tests can compare track orders with plain QStringList equality.
inline QStringList trackTitles(const QList<Track>& tracks)
{
    QStringList result;
    for (const Track& track : tracks)
        result.append(track.title());
    return result;
}

class BrowsingTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        player().setPlaybackControl(&playback);
        player().setImportRunner(&imports);
        artwork = std::make_unique<ArtworkLibrary>(home() + QStringLiteral("/artwork"));
    }
    void TearDown() override
    {
        region.reset();
        state.reset();
        artwork.reset();
        UiFixture::TearDown();
    }

    // Builds albums × tracksPerAlbum tracks named by album letter and track index, all by one
    // artist. For example, setLibrary(2, 2) gives titles "Track A0", "Track A1", "Track B0",
    // "Track B1" in albums "A Album" and "B Album".
    void setLibrary(int albums, int tracksPerAlbum)
    {
        QList<Track> library;
        for (int a = 0; a < albums; ++a) {
            for (int t = 0; t < tracksPerAlbum; ++t) {
                const QString name = QStringLiteral("%1%2").arg(QChar(u'A' + a)).arg(t);
                library.append(makeTrack(QStringLiteral("/music/%1.mp3").arg(name), QStringLiteral("Track ") + name,
                                         QStringLiteral("Artist"), QStringLiteral("%1 Album").arg(QChar(u'A' + a))));
            }
        }
        player().setLibrary(library);
    }

    // Each call makes a fresh state and region, replacing any earlier ones. EXPECT_TRUE is used
    // rather than ASSERT_TRUE because gtest's ASSERT macros only work in functions returning void.
    BrowsingRegion& show(int width = 1000, int height = 700)
    {
        state = std::make_unique<LibraryState>(player(), windowSettings);
        region = std::make_unique<BrowsingRegion>(*state, *artwork, actions);
        region->resize(width, height);
        region->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(region.get()));
        return *region;
    }

    BrowsingView& view() { return *region->view(); }
    QWidget* viewport() { return region->view()->viewport(); }
    // Only the vertical scroll offset is removed: content y 900 with the bar at 400 becomes
    // viewport y 500.
    QPoint toViewport(const QPointF& content) const
    {
        return (content - QPointF(0, region->view()->verticalScrollBar()->value())).toPoint();
    }

    // What the region is given for menus and drops; none unless a test sets them.
    BrowsingActions actions;
    // Tests read its recorded calls and, through selectList, the list each selection came from.
    ListRecordingPlayback playback;
    RecordingImports imports;
    std::unique_ptr<ArtworkLibrary> artwork;
    std::unique_ptr<LibraryState> state;
    std::unique_ptr<BrowsingRegion> region;
};

} // namespace lyrio::test
