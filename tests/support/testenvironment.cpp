/*
 * Gives each test process its own temporary home folder and points HOME and the XDG config, data
 * and cache variables into it. isolateHome has to run before anything reads those variables, and
 * removeHome deletes the folder afterwards. The path getters derive from homePath or from
 * build-time macros.
 */
#include "testenvironment.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace lyrio::test {

namespace {
// Stays empty until isolateHome succeeds, and removeHome does nothing while it is empty.
QString homePath;

// The overwrite flag 1 replaces any value the process inherited.
void setVariable(const char* name, const QString& value)
{
    ::setenv(name, value.toLocal8Bit().constData(), 1);
}
} // namespace

QString home() { return homePath; }
QString musicFolder() { return homePath + QStringLiteral("/Music"); }
QString binaryDir() { return QStringLiteral(LYRIO_BINARY_DIR); }
QString sourceDir() { return QStringLiteral(LYRIO_SOURCE_DIR); }
QString fixture(const QString& name) { return QStringLiteral(LYRIO_FIXTURE_DIR "/") + name; }

void isolateHome()
{
    // mkdtemp rewrites the trailing XXXXXX in place, so the string's own buffer is passed and then
    // read back as the created folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "lyrio-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary home");
    homePath = QString::fromLocal8Bit(pattern.c_str());
    const QDir dir(homePath);
    // mkpath creates nested parts such as ".local/share" in one call.
    for (const char* sub : {".config", ".local/share", ".cache", "Music"})
        dir.mkpath(QString::fromLatin1(sub));
    setVariable("HOME", homePath);
    setVariable("XDG_CONFIG_HOME", homePath + QStringLiteral("/.config"));
    setVariable("XDG_DATA_HOME", homePath + QStringLiteral("/.local/share"));
    setVariable("XDG_CACHE_HOME", homePath + QStringLiteral("/.cache"));
    // Where QStandardPaths finds the Music folder; the variable itself is ignored.
    QFile dirs(homePath + QStringLiteral("/.config/user-dirs.dirs"));
    // If the file cannot be opened, nothing is written and no error is raised.
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_MUSIC_DIR=\"$HOME/Music\"\n");
}

void removeHome()
{
    if (!homePath.isEmpty())
        QDir(homePath).removeRecursively();
}

} // namespace lyrio::test
