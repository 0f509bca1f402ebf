/*
 * Works out displayed names from Names, a set of overrides keyed by track path (album overrides
 * also by AlbumID) that fall back to the tags, and builds new Names for a rename. renamed widens
 * an album rename to whole displayed albums, and renamedTargets writes or removes the per-path
 * overrides. pathsWithOtherNames reports which track paths show different names between two Names.
 */
#include "library/names.h"

#include "model/track.h"

#include <QSet>

namespace lyrio {

// For albums, a per-track album override wins, then the album override for the track's AlbumID,
// then the AlbumID's own name.
QString displayName(const Names& names, NameField field, const Track& track)
{
    switch (field) {
    case NameField::title:
        return names.titles.value(track.path(), track.title());
    case NameField::artist:
        return names.artists.value(track.path(), track.artist());
    case NameField::album:
        if (names.trackAlbums) {
            const auto it = names.trackAlbums->constFind(track.path());
            if (it != names.trackAlbums->cend())
                return *it;
        }
        return albumDisplayName(names, track.albumID());
    }
    Q_UNREACHABLE();
}

QString albumDisplayName(const Names& names, const AlbumID& id)
{
    return names.albums.value(id, id.name());
}

// The artist override of a track, keyed by its path, also replaces its displayed album artist.
QString displayAlbumArtist(const Names& names, const Track& track)
{
    return names.artists.value(track.path(), track.albumArtist());
}

AlbumID displayAlbumID(const Names& names, const Track& track)
{
    return AlbumID(displayAlbumArtist(names, track), displayName(names, NameField::album, track));
}

namespace {

// Returns the given tracks first, then every library track not among them (matched by id) whose
// displayed album equals one of theirs. Renaming the album of one track of a four-track album thus
// yields four targets.
QList<Track> wholeDisplayedAlbums(const Names& names, const QList<Track>& tracks, const QList<Track>& library)
{
    QSet<AlbumID> albums;
    QSet<QUrl> given;
    for (const Track& track : tracks) {
        albums.insert(displayAlbumID(names, track));
        given.insert(track.id());
    }
    QList<Track> targets = tracks;
    for (const Track& track : library) {
        if (!given.contains(track.id()) && albums.contains(displayAlbumID(names, track)))
            targets.append(track);
    }
    return targets;
}

void setOrRemove(QHash<QString, QString>& table, const QString& path, const QString& value, const QString& base)
{
    // Canonically equivalent texts are equal: a rename to the tag's value in
    // another Unicode form still removes the override.
    if (value.normalized(QString::NormalizationForm_C) == base.normalized(QString::NormalizationForm_C))
        table.remove(path);
    else
        table.insert(path, value);
}

} // namespace

// A name that is only whitespace is refused, leaving the caller's Names unchanged.
std::optional<Names> renamed(const Names& names, NameField field, const QList<Track>& tracks,
                             const QString& newName, bool individualAlbums, const QList<Track>& library)
{
    if (newName.trimmed().isEmpty())
        return std::nullopt;
    return renamedTargets(names, field,
                          field == NameField::album && !individualAlbums ? wholeDisplayedAlbums(names, tracks, library)
                                                                         : tracks,
                          newName);
}

std::optional<Names> renamedTargets(const Names& names, NameField field, const QList<Track>& targets,
                                    const QString& newName)
{
    const QString value = newName.trimmed();
    if (value.isEmpty())
        return std::nullopt;

    Names result = names;
    // An album rename needs the per-track table to exist before entries can be set in it.
    if (field == NameField::album && !result.trackAlbums)
        result.trackAlbums.emplace();
    for (const Track& track : targets) {
        switch (field) {
        case NameField::title:
            setOrRemove(result.titles, track.path(), value, track.title());
            break;
        case NameField::artist:
            setOrRemove(result.artists, track.path(), value, track.artist());
            break;
        case NameField::album:
            // The base is the album name as shown without per-track overrides. Renaming back to it
            // drops the override instead of storing a copy.
            setOrRemove(*result.trackAlbums, track.path(), value, albumDisplayName(names, track.albumID()));
            break;
        }
    }
    return result;
}

namespace {

// Collects every key present in only one table or holding different values. Implicitly shared
// copies are equal, so the scan is skipped.
void addDifferences(const QHash<QString, QString>& a, const QHash<QString, QString>& b, QSet<QString>& paths)
{
    if (a.isSharedWith(b))
        return;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.cend() || *other != *it)
            paths.insert(it.key());
    }
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        if (!a.contains(it.key()))
            paths.insert(it.key());
    }
}

} // namespace

std::optional<QSet<QString>> pathsWithOtherNames(const Names& before, const Names& after)
{
    // Album-level overrides apply by AlbumID, not by path. When they differ, nullopt says the
    // changed paths cannot be listed.
    if (before.albums != after.albums)
        return std::nullopt;
    QSet<QString> paths;
    addDifferences(before.titles, after.titles, paths);
    addDifferences(before.artists, after.artists, paths);
    // An absent table and an empty one name the same.
    static const QHash<QString, QString> none;
    // With value_or, a missing table compares as an empty one, so creating an empty table reports
    // no paths.
    addDifferences(before.trackAlbums.value_or(none), after.trackAlbums.value_or(none), paths);
    return paths;
}

} // namespace lyrio
