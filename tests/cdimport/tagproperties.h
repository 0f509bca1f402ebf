#pragma once

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

namespace lyrio::test {

// The first value of each of `keys` among a file's tags, as TagLib's
// format-independent names give them; keys the file lacks are left out.
inline QMap<QString, QString> tagProperties(const QString& path, const QStringList& keys)
{
    const TagLib::FileRef file(QFile::encodeName(path).constData());
    QMap<QString, QString> found;
    if (file.isNull())
        return found;
    const TagLib::PropertyMap properties = file.file()->properties();
    for (const QString& key : keys) {
        const auto values = properties.find(TagLib::String(key.toStdString()));
        if (values != properties.end() && !values->second.isEmpty())
            found.insert(key, QString::fromStdString(values->second.front().to8Bit(true)));
    }
    return found;
}

} // namespace lyrio::test
