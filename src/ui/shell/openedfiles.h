#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

namespace lyrio {

class Player;

// Files the desktop asks Lyrio to open (command-line arguments, relative to
// `workingDirectory`) as absolute file URLs, in order.
[[nodiscard]] QList<QUrl> openedFileUrls(const QStringList& arguments, const QString& workingDirectory);

// Adds each opened file to the library with an import of its own.
void addOpenedFiles(Player& player, const QList<QUrl>& urls);

} // namespace lyrio
