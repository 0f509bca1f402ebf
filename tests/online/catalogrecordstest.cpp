/*
 * Checks the JSON decoders for catalogue records: a release with optional media and tracks, and a
 * search answer with its list of releases. Every malformed input must surface as an OnlineError of
 * kind decoding.
 */
#include "online/catalogrecords.h"
#include "online/onlineerror.h"

#include <gtest/gtest.h>

namespace lyrio {
namespace {

// Runs the decoder and returns the kind of OnlineError it throws, or nullopt if it succeeds.
// Exceptions of any other type are not caught.
std::optional<OnlineError::Kind> searchFailure(const QByteArray& json)
{
    try {
        (void)decodeSearchResults(json);
    } catch (const OnlineError& error) {
        return error.kind();
    }
    return std::nullopt;
}

// Same as searchFailure, for decodeRelease.
std::optional<OnlineError::Kind> releaseFailure(const QByteArray& json)
{
    try {
        (void)decodeRelease(json);
    } catch (const OnlineError& error) {
        return error.kind();
    }
    return std::nullopt;
}

TEST(CatalogRecords, DecodesAReleaseWithMediaAndTracksIgnoringOtherMembers)
{
    // Unknown members such as status, format and length are ignored. A medium whose tracks are
    // null and a medium with no tracks member both decode with tracks absent.
    const CatalogRelease release = decodeRelease(R"({"id":"r1","title":"Kind of Blue","status":"Official",
        "media":[{"format":"CD","tracks":[{"title":"So What","length":562000},{"title":"Blue in Green"}]},
                 {"tracks":null},{}]})");
    EXPECT_EQ(release.id, QStringLiteral("r1"));
    EXPECT_EQ(release.title, QStringLiteral("Kind of Blue"));
    ASSERT_TRUE(release.media);
    ASSERT_EQ(release.media->size(), 3);
    EXPECT_EQ(release.media->at(0).tracks,
              (QList<CatalogRecording>{{QStringLiteral("So What")}, {QStringLiteral("Blue in Green")}}));
    EXPECT_FALSE(release.media->at(1).tracks);
    EXPECT_FALSE(release.media->at(2).tracks);
}

TEST(CatalogRecords, MissingOrNullMediaIsAbsent)
{
    // Missing or null media gives no list, while an empty array gives an empty list, so absent and
    // empty stay distinct.
    EXPECT_FALSE(decodeRelease(R"({"id":"r","title":"t"})").media);
    EXPECT_FALSE(decodeRelease(R"({"id":"r","title":"t","media":null})").media);
    EXPECT_EQ(decodeRelease(R"({"id":"r","title":"t","media":[]})").media, QList<CatalogMedium>());
}

TEST(CatalogRecords, RejectsWrongShapes)
{
    // Each input is wrong somewhere: empty or invalid JSON, an array at the top, a missing or
    // non-string id or title, media or tracks of the wrong type, a track without a string title,
    // cut-off JSON, and arrays nested 100000 levels deep.
    const QByteArray cases[] = {
        "",
        "not json",
        "[]",
        R"({"title":"t"})",
        R"({"id":"r"})",
        R"({"id":7,"title":"t"})",
        R"({"id":"r","title":null})",
        R"({"id":"r","title":"t","media":{}})",
        R"({"id":"r","title":"t","media":[1]})",
        R"({"id":"r","title":"t","media":[{"tracks":"x"}]})",
        R"({"id":"r","title":"t","media":[{"tracks":[{}]}]})",
        R"({"id":"r","title":"t","media":[{"tracks":[{"title":1}]}]})",
        R"({"id":"r","title":"t")",
        QByteArray(100000, '[') + QByteArray(100000, ']'),
    };
    for (const QByteArray& json : cases)
        EXPECT_EQ(releaseFailure(json), OnlineError::decoding) << json.left(80).constData();
}

TEST(CatalogRecords, SearchAnswerNeedsItsReleasesList)
{
    // The count member is not needed, but the releases list is, and each release in it needs both
    // an id and a title.
    EXPECT_EQ(decodeSearchResults(R"({"count":2,"releases":[{"id":"a","title":"A"},{"id":"b","title":"B"}]})").size(),
              2);
    EXPECT_EQ(searchFailure(R"({"count":0})"), OnlineError::decoding);
    EXPECT_EQ(searchFailure(R"({"releases":null})"), OnlineError::decoding);
    EXPECT_EQ(searchFailure(R"({"releases":[{"id":"a","title":"A"},{"id":"b"}]})"), OnlineError::decoding);
}

} // namespace
} // namespace lyrio
