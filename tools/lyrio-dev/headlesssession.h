#pragma once

#include "arguments.h"

#include "cdimport/cdtrackimporter.h"
#include "import/importer.h"
#include "library/player.h"
#include "platform/qsettingsstore.h"

#include <QJsonObject>
#include <QSet>

namespace lyrio::dev {

// What the import, restore, remove and cd-import subcommands take:
// PATH... --root DIR --settings FILE and the command's own flags and options
// with a value.
struct SessionArguments {
    QList<QUrl> paths; // absolute file URLs
    QString root;      // absolute path
    QString settings;
    QSet<QString> flags;
    QHash<QString, QString> options;
};
[[nodiscard]] SessionArguments parseSessionArguments(Arguments& arguments, const QStringList& allowedFlags,
    bool takesPaths, const QString& usage, const QStringList& valueOptions = {});

// A Player with its Importer (and CD track importer) on a settings file (which also serves as the
// standard store), importing into the managed folder given, as the
// application runs them but without a window.
class HeadlessSession {
public:
    explicit HeadlessSession(const SessionArguments& arguments);
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    [[nodiscard]] Player& player() { return m_player; }
    // Runs the event loop until no import run is going.
    void waitForImports();
    // {"library":[track…],"alert":text or null,"unavailableCount":n,"importRevision":n}
    [[nodiscard]] QJsonObject stateJson() const;

private:
    // Serves the settings file as the standard store while the session lives.
    struct StandardStore {
        explicit StandardStore(SettingsStore& store) { SettingsStore::setStandard(&store); }
        StandardStore(const StandardStore&) = delete;
        StandardStore& operator=(const StandardStore&) = delete;
        ~StandardStore() { SettingsStore::setStandard(nullptr); }
    };

    QSettingsStore m_settings;
    StandardStore m_standard{m_settings};
    Player m_player;
    CDTrackImporter m_discReader;
    Importer m_importer;
};

} // namespace lyrio::dev
