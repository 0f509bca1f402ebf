#pragma once

#include "media/tagfacts.h"

#include <QByteArray>

#include <optional>

namespace lyrio {

// Applies one Vorbis comment ("KEY=value", UTF-8) to the facts: TITLE,
// ARTIST and ALBUM set their field to the value as written, ALBUMARTIST (or
// "ALBUM ARTIST") the album artist; DISCNUMBER, TRACKNUMBER, DATE and
// COMPILATION the numbers, year and flag they start with; a
// METADATA_BLOCK_PICTURE (Base64 of a FLAC picture block) or COVERART
// (Base64 of the image) sets the art. The key is the first non-empty run
// before a "=", matched without case; the value is everything after that
// "=". Comments without a key and a non-blank value, and pictures that do
// not decode, change nothing. Later comments override earlier ones.
void applyVorbisComment(const QByteArray& comment, TagFacts& facts);

// The image carried in a FLAC picture block (big-endian fields: type, media
// type, description, four 32-bit numbers, then the image data and its
// length), or nothing when a length runs past the end.
[[nodiscard]] std::optional<QByteArray> pictureFromBlock(const QByteArray& block);

// Base64 with padding and nothing outside its alphabet, not even white
// space; nothing for anything else.
[[nodiscard]] std::optional<QByteArray> strictBase64(const QByteArray& text);

} // namespace lyrio
