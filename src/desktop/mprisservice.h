#pragma once

#include "desktop/mprisvalues.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <optional>

namespace lyrio {

class Player;
class Track;

// What the media-player interface needs from the application, so that it
// needs no widgets: bring the window forward, end the application, and the
// file of the artwork the window shows for a track (an empty URL when none).
struct MprisHooks {
    std::function<void()> raise;
    std::function<void()> quit;
    // Unset: the track's own artwork file, when it has one.
    std::function<QUrl(const Track&)> artwork;
};

// The MPRIS 2 service of Lyrio ("org.mpris.MediaPlayer2.lyrio"): the root and
// Player interfaces on /org/mpris/MediaPlayer2, driven by the Player and the
// playback engine installed in it. Sends PropertiesChanged for every change
// of a property (Qt sends none by itself) and Seeked after every jump of the
// position, whoever caused it.
//
// Main thread only. The Player must outlive the service.
class MprisService final : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    // Why a request was refused.
    enum class Refusal { none, unsupported, invalid };

    MprisService(Player& player, MprisHooks hooks, QObject* parent = nullptr);
    ~MprisService() override;

    // Exports the interfaces on `bus` and takes the name; false when the bus
    // is not connected or the name belongs to someone else.
    bool publish(QDBusConnection bus);

    // --- The Player interface, as its adaptor calls it ----------------------
    [[nodiscard]] QString playbackStatus() const;
    [[nodiscard]] QVariantMap metadata() const;
    // Microseconds.
    [[nodiscard]] qlonglong position() const;
    [[nodiscard]] double volume() const;
    // Clamped to 0–1.
    void setVolume(double volume);
    [[nodiscard]] bool shuffle() const;
    void setShuffle(bool shuffle);
    [[nodiscard]] QString loopStatus() const;
    // A refused value leaves the mode as it was and reports it again, so that
    // a client that showed the value it asked for shows the real one. (Qt
    // gives a property write no way to answer with a D-Bus error.)
    Refusal setLoopStatus(const QString& status);
    [[nodiscard]] bool canGoNext() const;
    [[nodiscard]] bool canGoPrevious() const;
    [[nodiscard]] bool canPlay() const;
    [[nodiscard]] bool canPause() const;
    [[nodiscard]] bool canSeek() const;

    void play();
    void pause();
    void playPause();
    // Pauses and returns to the start of the track; Play goes on from there.
    void stop();
    void next();
    void previous();
    void seek(qlonglong offsetMicroseconds);
    void setPosition(const QDBusObjectPath& trackId, qlonglong positionMicroseconds);
    // Imports a file URL and plays the track once it is in the library (at
    // once when it already is). Anything but a file URL is refused.
    Refusal openUri(const QString& uri);

    void raise();
    void quit();

    // Every property of the Player interface that PropertiesChanged covers
    // (Position is left out: clients follow it from Rate and Seeked).
    [[nodiscard]] QVariantMap playerProperties() const;
    // Looks at every property again, e.g. after the artwork of a track
    // changed where the Player does not see it.
    void refresh();

    // Answers the D-Bus method call being handled with an error, when there
    // is one.
    void refuse(Refusal refusal, const QString& message);

Q_SIGNALS:
    // After the position jumped; microseconds.
    void seeked(qlonglong position);
    // The properties that changed since the last report, per interface; also
    // sent on the bus as org.freedesktop.DBus.Properties.PropertiesChanged.
    void propertiesChanged(const QString& interfaceName, const QVariantMap& changed);

private:
    [[nodiscard]] std::optional<mpris::TrackFacts> currentFacts() const;
    [[nodiscard]] QUrl artworkOf(const Track& track) const;
    [[nodiscard]] double elapsedNow() const;
    void scheduleUpdate();
    // Reports the property in the next PropertiesChanged even if unchanged.
    void reannounce(const QString& property);
    void sendChanges();
    // After a seek asked for here: tell the clients at once.
    void seekTo(double seconds);
    void followPosition();
    void resetPositionBaseline();
    void playWhenImported();
    void playInLibrary(const Track& track);

    Player& m_player;
    const MprisHooks m_hooks;
    // The bus the service is published on, once it is.
    std::optional<QDBusConnection> m_bus;
    bool m_updateQueued = false;
    QVariantMap m_reported;
    bool m_stopped = false;
    bool m_seeking = false;
    // Where the position was when last seen, and since when it has played on.
    double m_lastElapsed = 0;
    QElapsedTimer m_sinceLastElapsed;
    // A file asked for by OpenUri, waiting for its import.
    struct OpenRequest {
        QString fileName;
        qsizetype librarySize;
    };
    std::optional<OpenRequest> m_open;
};

} // namespace lyrio
