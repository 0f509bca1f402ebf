#include "cdimport/discnames.h"

#include "model/track.h"

namespace lyrio {

std::optional<QList<CatalogRecording>> trackListOfLength(const CatalogRelease& release, qsizetype count)
{
    if (!release.media)
        return std::nullopt;
    for (const CatalogMedium& medium : *release.media) {
        if (medium.tracks && medium.tracks->size() == count)
            return medium.tracks;
    }
    return std::nullopt;
}

QString releaseChoiceLabel(const CatalogRelease& release)
{
    return release.title + QStringLiteral(" · ") + release.id.left(8);
}

DiscSubmission discSubmission(const QList<DiscRow>& rows, const QString& artist, const QString& effectiveAlbum)
{
    const QString trimmedArtist = artist.trimmed();
    const QString artistName = trimmedArtist.isEmpty() ? unknownArtist : trimmedArtist;
    const QString albumName = effectiveAlbum.isEmpty() ? QStringLiteral("Audio CD") : effectiveAlbum;
    DiscSubmission submission{{}, {}, AlbumID(artistName, albumName)};
    for (const DiscRow& row : rows) {
        if (!row.included)
            continue;
        const QString trimmedTitle = row.title.trimmed();
        const QString title = trimmedTitle.isEmpty() ? QStringLiteral("Track ") + QString::number(row.number)
                                                     : trimmedTitle;
        submission.urls.append(row.id);
        submission.disc.insert(row.id, CDTrackMetadata{row.number, title, artistName, albumName});
    }
    return submission;
}

} // namespace lyrio
