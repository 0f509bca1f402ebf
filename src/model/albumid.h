#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace lyrio {

// The identity of an album: exact texts, canonically equivalent forms equal.
class AlbumID {
public:
    AlbumID(const QString& artist, const QString& name);

    [[nodiscard]] const QString& artist() const { return m_artist; }
    [[nodiscard]] const QString& name() const { return m_name; }

    // {"artist": …, "name": …}; both members required on reading.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<AlbumID> fromJson(const QJsonValue& value);

    friend bool operator==(const AlbumID& a, const AlbumID& b)
    {
        return a.m_artistKey == b.m_artistKey && a.m_nameKey == b.m_nameKey;
    }
    friend size_t qHash(const AlbumID& id, size_t seed = 0)
    {
        return qHashMulti(seed, id.m_artistKey, id.m_nameKey);
    }

private:
    QString m_artist;
    QString m_name;
    // Canonically composed forms, so equality and hashing ignore the encoding.
    QString m_artistKey;
    QString m_nameKey;
};

} // namespace lyrio
