/*
 * Matches catalogue releases to a disc by finding a medium whose track count equals the number of
 * rows, and builds the import submission from the dialog's rows. mediumOfLength is the one search
 * behind both the track-list and the disc-number lookups.
 */
#include "cdimport/discnames.h"

#include "model/track.h"

namespace lyrio {

namespace {

// The place of the first medium with a track list of `count` entries.
std::optional<qsizetype> mediumOfLength(const CatalogRelease& release, qsizetype count)
{
    // A release without a media list matches no count.
    if (!release.media)
        return std::nullopt;
    for (qsizetype i = 0; i < release.media->size(); ++i) {
        const CatalogMedium& medium = release.media->at(i);
        if (medium.tracks && medium.tracks->size() == count)
            return i;
    }
    return std::nullopt;
}

} // namespace

std::optional<QList<CatalogRecording>> trackListOfLength(const CatalogRelease& release, qsizetype count)
{
    const std::optional<qsizetype> medium = mediumOfLength(release, count);
    if (!medium)
        return std::nullopt;
    return release.media->at(*medium).tracks;
}

std::optional<int> discOfTrackList(const CatalogRelease& release, qsizetype count)
{
    const std::optional<qsizetype> medium = mediumOfLength(release, count);
    // A release with a single medium gets no disc number. With two media and the match at place 1
    // the result is 2; with one medium matched at place 0 it is none, not 1.
    if (!medium || release.media->size() < 2)
        return std::nullopt;
    return int(*medium) + 1;
}

QString releaseChoiceLabel(const CatalogRelease& release)
{
    // QString::left returns the whole identifier when it is shorter than 8 characters.
    return release.title + QStringLiteral(" · ") + release.id.left(8);
}

DiscSubmission discSubmission(const QList<DiscRow>& rows, const QString& artist, const QString& effectiveAlbum,
                              std::optional<int> disc)
{
    const QString trimmedArtist = artist.trimmed();
    const QString artistName = trimmedArtist.isEmpty() ? unknownArtist : trimmedArtist;
    const QString albumName = effectiveAlbum.isEmpty() ? QStringLiteral("Audio CD") : effectiveAlbum;
    // The album identity uses the same fallback names the tracks carry, so every track of one
    // submission shares it.
    DiscSubmission submission{{}, {}, AlbumID(artistName, albumName)};
    for (const DiscRow& row : rows) {
        if (!row.included)
            continue;
        const QString trimmedTitle = row.title.trimmed();
        // Row 3 with a blank or all-space title becomes "Track 3".
        const QString title = trimmedTitle.isEmpty() ? QStringLiteral("Track ") + QString::number(row.number)
                                                     : trimmedTitle;
        submission.urls.append(row.id);
        submission.disc.insert(row.id, CDTrackMetadata{row.number, title, artistName, albumName, disc});
    }
    return submission;
}

} // namespace lyrio
