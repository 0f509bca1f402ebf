/*
 * Turns the files and folders a user picked into rows for a disc import: candidateFiles expands
 * each folder one level and drops repeated paths, and readDiscChoice keeps only disc track files,
 * sorts them with the locale's collator and numbers each by its leading digits or, failing that,
 * its sorted position.
 */
#include "cdimport/discrows.h"

#include "model/track.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace lyrio {

namespace {

QString standardised(const QString& path) { return QDir::cleanPath(path); }

// The chosen items expanded into file paths, standardised and unique, in the
// order found.
QStringList candidateFiles(const QList<QUrl>& chosen)
{
    QStringList files;
    QSet<QString> seen;
    // The set catches repeats, so a file chosen both alone and through its folder appears once, at
    // its first place.
    const auto addFile = [&](const QString& path) {
        if (!seen.contains(path)) {
            seen.insert(path);
            files.append(path);
        }
    };
    for (const QUrl& url : chosen) {
        const QFileInfo info(url.toLocalFile());
        // Anything not a folder, including a path that does not exist, is kept as a file here; the
        // extension filter in readDiscChoice drops it later.
        if (!info.isDir()) {
            addFile(standardised(info.absoluteFilePath()));
            continue;
        }
        const QDir folder(info.absoluteFilePath());
        for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort))
            addFile(standardised(entry.absoluteFilePath()));
    }
    return files;
}

QString baseFolderName(const QUrl& first)
{
    const QFileInfo info(first.toLocalFile());
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QFileInfo(standardised(folder)).fileName();
}

} // namespace

bool isDiscTrackFile(const QString& fileName)
{
    static const QSet<QString> extensions{QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("aifc"),
                                          QStringLiteral("wav")};
    return extensions.contains(fileExtension(fileName).toLower());
}

int discTrackNumber(const QString& fileName, int position)
{
    qsizetype digits = 0;
    // Example: "03 Song.aiff" gives two digits and number 3; "Track 1.wav" starts with no digit,
    // so at position 0 it becomes 1; a digit run too long for an int fails toInt and also falls
    // back.
    while (digits < fileName.size() && fileName.at(digits) >= QLatin1Char('0') && fileName.at(digits) <= QLatin1Char('9'))
        ++digits;
    bool ok = false;
    const int number = digits > 0 ? fileName.first(digits).toInt(&ok) : 0;
    return ok ? number : position + 1;
}

DiscChoice readDiscChoice(const QList<QUrl>& chosen, const QLocale& locale)
{
    DiscChoice choice;
    if (chosen.isEmpty())
        return choice;
    // The disc name comes from the first chosen item even when that item yields no track file.
    choice.discName = baseFolderName(chosen.first());

    struct Entry {
        QString path;
        QString name;
    };
    QList<Entry> entries;
    for (const QString& path : candidateFiles(chosen)) {
        QString name = QFileInfo(path).fileName();
        if (isDiscTrackFile(name))
            entries.append({path, std::move(name)});
    }
    const QCollator collator = standardCollator(locale);
    // A stable sort keeps the found order among names the collator ranks equal.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return collator.compare(a.name, b.name) < 0; });

    for (int position = 0; position < entries.size(); ++position) {
        const Entry& entry = entries.at(position);
        choice.rows.append(DiscRow{QUrl::fromLocalFile(entry.path), discTrackNumber(entry.name, position),
                                   QFileInfo(entry.name).completeBaseName(), true});
    }
    return choice;
}

} // namespace lyrio
