/*
 * Tests the conversions between stored texts and the enums for track sorts, album sorts and CD
 * encodings, and the JSON form of CDTrackMetadata. Text lookups are exact and case-sensitive, and
 * they return no value for any other text. JSON decoding accepts any key order but refuses missing
 * fields and fields of the wrong type.
 */
#include "model/cdencoding.h"
#include "model/cdtrackmetadata.h"
#include "model/sortkeys.h"

#include <gtest/gtest.h>

using namespace lyrio;

TEST(SortKeys, StoredTextsConvertExactly)
{
    // 'Name' stores the title sort, and 'name' is not accepted.
    EXPECT_EQ(trackSortFromText(QStringLiteral("Name")), TrackSort::title);
    EXPECT_EQ(trackSortFromText(QStringLiteral("name")), std::nullopt);
    EXPECT_EQ(trackSortFromText(QStringLiteral("Album")), TrackSort::album);
    // The same word maps differently per enum: 'Album' names a track sort but not an album sort,
    // whose title text is 'Album Name'.
    EXPECT_EQ(albumSortFromText(QStringLiteral("Album")), std::nullopt);
    EXPECT_EQ(albumSortFromText(QStringLiteral("Album Name")), AlbumSort::title);
    EXPECT_EQ(albumSortFromText(QStringLiteral("Artist")), AlbumSort::artist);
    EXPECT_EQ(allTrackSorts(), (QList<TrackSort>{TrackSort::title, TrackSort::artist, TrackSort::album}));
    const AlbumID id(QStringLiteral("Artist X"), QStringLiteral("Album Y"));
    // key picks the artist or the title part of an AlbumID, depending on the album sort.
    EXPECT_EQ(key(AlbumSort::artist, id), QStringLiteral("Artist X"));
    EXPECT_EQ(key(AlbumSort::title, id), QStringLiteral("Album Y"));
}

TEST(CDEncoding, StoredTextsAndOrder)
{
    EXPECT_EQ(storedText(allCDEncodings().first()), QStringLiteral("AIFF (lossless)"));
    // Lookup needs the full stored label, bitrate included.
    EXPECT_EQ(cdEncodingFromText(QStringLiteral("MP3 (192 kbps)")), CDEncoding::mp3);
    EXPECT_EQ(cdEncodingFromText(QStringLiteral("mp3")), std::nullopt);
    EXPECT_EQ(cdEncodingFromText(QStringLiteral("FLAC (lossless)")), CDEncoding::flac);
    // FLAC is offered only while FLAC files are added, after the others.
    EXPECT_EQ(cdEncodings(FormatSet::standard),
              (QList<CDEncoding>{CDEncoding::aiff, CDEncoding::wav, CDEncoding::m4a, CDEncoding::mp3}));
    // The wider format set appends FLAC and nothing else, which gives the full list.
    EXPECT_EQ(cdEncodings(FormatSet::withFlacAndOpus), cdEncodings(FormatSet::standard) + QList{CDEncoding::flac});
    EXPECT_EQ(cdEncodings(FormatSet::withFlacAndOpus), allCDEncodings());
}

TEST(CDTrackMetadata, DecodesOnlyCompleteWellTypedRecords)
{
    const CDTrackMetadata record{3, QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B")};
    // A record survives a round trip, and key order in the JSON does not matter.
    EXPECT_EQ(CDTrackMetadata::fromJson(record.toJson()), record);
    EXPECT_EQ(CDTrackMetadata::fromJson(R"({"album":"B","artist":"A","title":"T","number":3})"), record);
    // The disc of a release of several, when the import knew it.
    const CDTrackMetadata onDisc{3, QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B"), 2};
    EXPECT_TRUE(onDisc.toJson().contains(R"("disc":2)"));
    // The disc key is written only when the record has a disc.
    EXPECT_FALSE(record.toJson().contains("disc"));
    EXPECT_EQ(CDTrackMetadata::fromJson(onDisc.toJson()), onDisc);
    // albumFacts carries the disc and the track number and leaves the other facts empty.
    EXPECT_EQ(onDisc.albumFacts(), (AlbumFacts{std::nullopt, 2, 3, std::nullopt, false}));
    const char* bad[] = {
        R"({"number":3,"title":"T","artist":"A","album":"B","disc":"2"})",
        R"({"number":3,"title":"T","artist":"A"})",
        R"({"number":"3","title":"T","artist":"A","album":"B"})",
        R"({"number":3.5,"title":"T","artist":"A","album":"B"})",
        R"({"number":3,"title":1,"artist":"A","album":"B"})",
        R"([1,2])",
        "not json",
    };
    // Each bad text breaks one rule: a string disc, a missing album, a string or fractional
    // number, a numeric title, an array, or text that is not JSON.
    for (const char* json : bad)
        EXPECT_EQ(CDTrackMetadata::fromJson(json), std::nullopt) << json;
}
