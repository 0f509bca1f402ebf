#pragma once

#include "model/cdtrackmetadata.h"
#include "model/track.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace lyrio {

// The managed music folder, "Music/Lyrio", laid out as root / album / artist /
// file, and the two hidden sidecar files that may sit beside any audio file.
// Stateless; every function may run on any thread.
namespace MediaStore {

// The managed root: the user's Music folder + "/Lyrio". Not created here.
[[nodiscard]] QUrl root();

// Whether url lies strictly inside root, comparing path components after
// standardising both paths and resolving symbolic links. The root itself is
// not owned.
[[nodiscard]] bool owns(const QUrl& url, const QUrl& root = MediaStore::root());

// "." + file name + ".lyrio-tags" beside the audio file: the names chosen at
// CD import, as CDTrackMetadata JSON. Computed only; the disk is not touched.
[[nodiscard]] QUrl metadataSidecar(const QUrl& url);
// "." + file name + ".lyrio-cover" beside the audio file: the artwork bytes.
[[nodiscard]] QUrl sidecar(const QUrl& url);

// Copies the track's file into the managed folder (root / album / artist, or
// beside itself when root already owns it) under the first free name among
// "Name.ext", "Name (2).ext", "Name (3).ext", …, writes the names sidecar for
// CD tracks and the cover sidecar when the track has artwork, and returns the
// track relocated to the copy. With allowDuplicate false an existing file at
// the first name is taken as the copy instead. Throws FileError; a failed copy
// leaves nothing under the candidate name, and a failed sidecar write removes
// the copy again. Created folders stay.
[[nodiscard]] Track copy(
    const Track& track, const QUrl& root, bool allowDuplicate, const std::optional<CDTrackMetadata>& discMetadata);

// The copy that copy() would have made, when one is there already: among
// the names copy() would try ("Name.ext", "Name (2).ext", … up to the first
// free one), a file with the same size and SHA-256 as the track's file (the
// file itself when it lies there), and the track relocated to it. Reads the
// track's bytes at most once, and only when a file of its size is there.
// Not for CD tracks. Touches nothing.
[[nodiscard]] std::optional<Track> existingCopy(const Track& track, const QUrl& root);

// The text made into one safe path component: "/" and ":" become "∕",
// surrounding white space goes, a leading "." gets a "_" before it, an empty
// result is "Unknown", and a result over 200 UTF-8 bytes keeps its first 175
// bytes plus "-" and 16 hex digits of its SHA-256.
[[nodiscard]] QString component(const QString& text);

} // namespace MediaStore

} // namespace lyrio
