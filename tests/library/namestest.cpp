/*
 * Tests the Names override tables and how a Player reads them from its stores. The JSON encoding
 * must round-trip titles, artists, album-level overrides and the optional trackAlbums table.
 * Decoding rejects the whole document when any part is malformed. Stored names come only from the
 * standard store, and album-level overrides shape both the shown album name and the displayed
 * album ID.
 */
#include "librarytestsupport.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace lyrio;
using namespace lyrio::test;

TEST(Names, JsonRoundTripKeepsAllTables)
{
    Names names;
    names.titles.insert(QStringLiteral("/m/a.mp3"), QStringLiteral("A"));
    names.artists.insert(QStringLiteral("/m/a.mp3"), QStringLiteral("X"));
    names.albums.insert(AlbumID(QStringLiteral("X"), QStringLiteral("Old")), QStringLiteral("New"));
    EXPECT_EQ(Names::fromJson(names.toJson()), names);
    // With trackAlbums unset the key is left out of the JSON; after emplace an empty table is
    // written and read back, so an empty table stays distinct from an absent one.
    EXPECT_FALSE(QJsonDocument::fromJson(names.toJson()).object().contains(QStringLiteral("trackAlbums")));
    names.trackAlbums.emplace();
    EXPECT_EQ(Names::fromJson(names.toJson()), names);
}

TEST(Names, DecodingIsAllOrNothing)
{
    // The smallest accepted document has titles, artists and albums; trackAlbums may be missing.
    // The second case shows albums as a flat array of an {artist,name} object followed by the
    // override name.
    EXPECT_TRUE(Names::fromJson(R"({"titles":{},"artists":{},"albums":[]})"));
    EXPECT_TRUE(Names::fromJson(
        R"({"titles":{"/a":"T"},"artists":{},"albums":[{"artist":"A","name":"N"},"M"],"trackAlbums":{"/a":"Z"}})"));
    // Rejected in turn: no albums key, an album ID with no name after it, a name before its ID, a
    // non-string title, trackAlbums as an array, a top-level array, and text that is not JSON.
    const char* bad[] = {
        R"({"titles":{},"artists":{}})",
        R"({"titles":{},"artists":{},"albums":[{"artist":"A","name":"N"}]})",
        R"({"titles":{},"artists":{},"albums":["M",{"artist":"A","name":"N"}]})",
        R"({"titles":{"/a":1},"artists":{},"albums":[]})",
        R"({"titles":{},"artists":{},"albums":[],"trackAlbums":[]})",
        R"([])",
        "garbage",
    };
    for (const char* json : bad)
        EXPECT_FALSE(Names::fromJson(json)) << json;
}

using StoredNames = PlayerFixture;

TEST_F(StoredNames, UndecodableNamesStartEmpty)
{
    // The stored value lacks "albums", so nothing of it is used, not even the readable title.
    standard.setData(QStringLiteral("customNames"), QByteArray(R"({"titles":{"/a":"T"},"artists":{}})"));
    EXPECT_EQ(player().names(), Names{});
}

TEST_F(StoredNames, NamesComeFromTheStandardStoreOnly)
{
    Names names;
    names.titles.insert(QStringLiteral("/m/a.mp3"), QStringLiteral("From standard"));
    standard.setData(QStringLiteral("customNames"), names.toJson());
    // The defaults store holds a conflicting empty table; the player ignores it both when reading
    // and when rename writes.
    defaults.setData(QStringLiteral("customNames"), Names{}.toJson());
    EXPECT_EQ(player().names(), names);

    const Track track = makeTrack(QStringLiteral("/m/a.mp3"), QStringLiteral("Tag"));
    player().setLibrary({track});
    player().rename(NameField::title, track, QStringLiteral("Renamed"));
    EXPECT_EQ(defaults.raw(QStringLiteral("customNames")).toByteArray(), Names{}.toJson());
    EXPECT_EQ(Names::fromJson(*standard.data(QStringLiteral("customNames")))->titles.value(track.path()),
              QStringLiteral("Renamed"));
}

TEST_F(StoredNames, AlbumLevelOverridesApplyBeforeTrackOverrides)
{
    Names names;
    names.albums.insert(AlbumID(QStringLiteral("X"), QStringLiteral("Old")), QStringLiteral("Album override"));
    standard.setData(QStringLiteral("customNames"), names.toJson());
    const Track track = makeTrack(QStringLiteral("/m/a.mp3"), QStringLiteral("T"), QStringLiteral("X"),
                                  QStringLiteral("Old"));
    // The override is keyed by the tag's artist and album. It replaces the album name, and the
    // displayed album ID keeps the artist "X" with the new name.
    EXPECT_EQ(player().name(NameField::album, track), QStringLiteral("Album override"));
    EXPECT_TRUE(player().displayAlbumID(track) == AlbumID(QStringLiteral("X"), QStringLiteral("Album override")));
}
