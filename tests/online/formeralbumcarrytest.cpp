#include "library/player.h"
#include "online/artworklibrary.h"
#include "online/formeralbumcarry.h"
#include "platform/memorysettingsstore.h"
#include "platform/qsettingsstore.h"
#include "testenvironment.h"
#include "testimages.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace lyrio::test {
namespace {

const QString hits = QStringLiteral("Hits");
const QString greatestHits = QStringLiteral("Greatest Hits");
const AlbumID radioOne(QStringLiteral("Radio One"), greatestHits);

// What the version before albums were grouped by album artist stored: the
// album-level name under Ann's album, and its cover under the identity the
// album was shown with, (Ann, Greatest Hits), whose artwork file name is
// this key.
const QString formerCoverFile = QStringLiteral("0e869d81fae63ab60c8367a49916432eeffe17b44b9e61bfeece820dd08998f2.png");
const QByteArray formerNames
    = R"({"titles":{},"artists":{},"albums":[{"artist":"Ann","name":"Hits"},"Greatest Hits"]})";

class FormerAlbumCarry : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = home() + QStringLiteral("/carry-") + QString::number(++counter);
        QDir().mkpath(folder + QStringLiteral("/Artwork"));
        {
            QSettings ini(folder + QStringLiteral("/settings.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("customNames"), formerNames);
        }
        QFile cover(folder + QStringLiteral("/Artwork/") + formerCoverFile);
        ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
        cover.write(pngDeclaring(QSize(4, 4)));
        cover.close();

        standard.emplace(folder + QStringLiteral("/settings.ini"));
        SettingsStore::setStandard(&*standard);
        player.emplace(QUrl::fromLocalFile(folder + QStringLiteral("/Lyrio")), defaults);
        artwork.emplace(folder + QStringLiteral("/Artwork"));

        // A compilation of 14 artists, Ann among them, and Ann's own album.
        QList<Track> library;
        AlbumFacts compilation;
        compilation.albumArtist = QStringLiteral("Radio One");
        for (int i = 0; i < 14; ++i)
            library.append(Track(QUrl::fromLocalFile(QStringLiteral("/m/%1.mp3").arg(i)), QStringLiteral("S"),
                                 i == 3 ? QStringLiteral("Ann") : QStringLiteral("Artist %1").arg(i), hits, 60,
                                 nullptr, compilation));
        library.append(Track(QUrl::fromLocalFile(QStringLiteral("/m/solo.mp3")), QStringLiteral("S"),
                             QStringLiteral("Ann"), QStringLiteral("Solo"), 60, nullptr));
        player->setLibrary(library);
    }

    void TearDown() override
    {
        player.reset();
        SettingsStore::setStandard(nullptr);
    }

    static inline int counter = 0;
    QString folder;
    MemorySettingsStore defaults;
    std::optional<QSettingsStore> standard;
    std::optional<Player> player;
    std::optional<ArtworkLibrary> artwork;
};

} // namespace

TEST_F(FormerAlbumCarry, NamesAndArtworkFollowTheAlbumToItsAlbumArtistOnce)
{
    const Track& track = player->library().first();
    // Before: the compilation is one album, but its stored name and cover
    // are under the identity of one of its tracks.
    EXPECT_EQ(player->displayAlbumID(track), AlbumID(QStringLiteral("Radio One"), hits));
    EXPECT_FALSE(artwork->trackArt(track, player->displayAlbumID(track)));

    carryOverFormerAlbums(*player, *artwork);

    ASSERT_EQ(player->albums().size(), 2);
    EXPECT_EQ(player->albums().first().id, radioOne);
    EXPECT_EQ(player->albums().first().tracks.size(), 14);
    const ArtworkRef cover = artwork->trackArt(track, player->displayAlbumID(track));
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->bytes(), pngDeclaring(QSize(4, 4)));
    // Both entries stay, in memory and on disk, and the names are saved.
    EXPECT_TRUE(artwork->custom(ArtworkTarget::album(AlbumID(QStringLiteral("Ann"), greatestHits))));
    EXPECT_TRUE(QFile::exists(artwork->fileOf(ArtworkTarget::album(radioOne))));
    const auto saved = Names::fromJson(standard->data(QStringLiteral("customNames")).value_or(QByteArray()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->albums.value(AlbumID(QStringLiteral("Radio One"), hits)), greatestHits);
    EXPECT_EQ(saved->albums.value(AlbumID(QStringLiteral("Ann"), hits)), greatestHits);
    // Ann's own album keeps its name.
    EXPECT_EQ(player->albums().last().id, AlbumID(QStringLiteral("Ann"), QStringLiteral("Solo")));

    // Once: the user's removal of the carried cover stands at the next start.
    artwork->remove(ArtworkTarget::album(radioOne));
    ArtworkLibrary restarted(folder + QStringLiteral("/Artwork"));
    carryOverFormerAlbums(*player, restarted);
    EXPECT_FALSE(restarted.custom(ArtworkTarget::album(radioOne)));
}

TEST_F(FormerAlbumCarry, AnAlbumThatHasItsOwnEntriesKeepsThem)
{
    const QByteArray own = pngDeclaring(QSize(8, 8));
    QFile file(artwork->fileOf(ArtworkTarget::album(radioOne)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(own);
    file.close();
    ArtworkLibrary withOwn(folder + QStringLiteral("/Artwork"));
    carryOverFormerAlbums(*player, withOwn);
    EXPECT_EQ(withOwn.custom(ArtworkTarget::album(radioOne))->bytes(), own);
}

} // namespace lyrio::test
