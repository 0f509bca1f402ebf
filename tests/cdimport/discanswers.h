#pragma once

#include "cdimport/discids.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QtEndian>

#include <utility>

namespace lyrio::test {

// AccurateRip v1 of the three tracks of disc.cue (see the disc tests).
inline constexpr quint32 pinnedV1[] = { 0xb3be02ad, 0x64113e7d, 0xcbcbd4d0 };

// The identifier of the release discAnswer() gives.
inline const QString answeredRelease = QStringLiteral("00000000-0000-4000-8000-000000000001");

// One pressing of the disc in an AccurateRip answer: (confidence, v1) per
// track.
inline QByteArray dbarBlock(const DiscIds& ids, const QList<std::pair<int, quint32>>& entries)
{
    QByteArray bytes = ids.accurateRipHeader();
    for (const auto& [confidence, crc] : entries) {
        char entry[9] = { char(confidence) };
        qToLittleEndian<quint32>(crc, entry + 1);
        bytes.append(entry, sizeof entry);
    }
    return bytes;
}

// The catalogue's answer to a disc-ID lookup: one release, "Generated
// Disc", with one medium of `tracks` tracks named "Song N".
inline QByteArray discAnswer(int tracks)
{
    QJsonArray list;
    for (int i = 1; i <= tracks; ++i)
        list.append(QJsonObject { { QStringLiteral("title"), QStringLiteral("Song %1").arg(i) } });
    const QJsonObject release { { QStringLiteral("id"), answeredRelease },
        { QStringLiteral("title"), QStringLiteral("Generated Disc") },
        { QStringLiteral("media"), QJsonArray { QJsonObject { { QStringLiteral("tracks"), list } } } } };
    return QJsonDocument(QJsonObject { { QStringLiteral("releases"), QJsonArray { release } } })
        .toJson(QJsonDocument::Compact);
}

// The address path the disc-ID lookup of disc.cue asks.
inline constexpr const char* discIdPath = "/ws/2/discid/.z7ly52DledthaBd5IXfl1U5jx4-";

} // namespace lyrio::test
