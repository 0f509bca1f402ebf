/*
 * Declares the Qt D-Bus adaptors that export org.mpris.MediaPlayer2 and
 * org.mpris.MediaPlayer2.Player for an MprisService. Both adaptors are created as children of the
 * service and keep a reference to it, so they are deleted with it. The service registers itself
 * with ExportAdaptors, which exports these children. The Q_PROPERTY lines become the bus
 * properties and the slots become the bus methods.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace lyrio {

class MprisService;

// The two MPRIS 2 interfaces as Qt exports them. The property and slot names
// are the interface's own (D-Bus names come from them, and argument names
// from the parameter names); everything is forwarded to the MprisService that
// is their parent.

class MprisRootAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    explicit MprisRootAdaptor(MprisService* service);

    // Quit and Raise are always advertised; what they do depends on the hooks the service was
    // given.
    [[nodiscard]] bool canQuit() const { return true; }
    [[nodiscard]] bool canRaise() const { return true; }
    // No TrackList interface is exported alongside these two.
    [[nodiscard]] bool hasTrackList() const { return false; }
    [[nodiscard]] QString identity() const;
    [[nodiscard]] QString desktopEntry() const;
    [[nodiscard]] QStringList supportedUriSchemes() const;
    [[nodiscard]] QStringList supportedMimeTypes() const;

public Q_SLOTS:
    void Raise();
    void Quit();

private:
    MprisService& m_service;
};

class MprisPlayerAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    explicit MprisPlayerAdaptor(MprisService* service);

    [[nodiscard]] QString playbackStatus() const;
    [[nodiscard]] QString loopStatus() const;
    // Setter for the writable LoopStatus property; the service decides whether to accept the
    // value.
    void setLoopStatus(const QString& status);
    // Lyrio plays at one rate only; other rates are ignored.
    [[nodiscard]] double rate() const { return 1.0; }
    // Writable so that a client's attempt to set Rate gets no error. MinimumRate and MaximumRate
    // read the same rate(), so all three stay at 1.0.
    void setRate(double rate);
    [[nodiscard]] bool shuffle() const;
    void setShuffle(bool shuffle);
    [[nodiscard]] QVariantMap metadata() const;
    [[nodiscard]] double volume() const;
    // The service clamps the value to the range 0 to 1 before handing it to the Player.
    void setVolume(double volume);
    // Microseconds, computed at each read. Position is never sent in PropertiesChanged; only jumps
    // are reported, through Seeked.
    [[nodiscard]] qlonglong position() const;
    [[nodiscard]] bool canGoNext() const;
    [[nodiscard]] bool canGoPrevious() const;
    [[nodiscard]] bool canPlay() const;
    [[nodiscard]] bool canPause() const;
    [[nodiscard]] bool canSeek() const;
    // Always true; the other Can properties say what is possible at the moment.
    [[nodiscard]] bool canControl() const { return true; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong Offset);
    // The service compares TrackId with an id derived from the current track's URL before it
    // seeks.
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    // Only absolute local file URLs are accepted; anything else is answered with a D-Bus error.
    void OpenUri(const QString& Uri);

Q_SIGNALS:
    // Carries the new position in microseconds after a seek, or after a jump the service detects
    // while playing.
    void Seeked(qlonglong Position);

private:
    MprisService& m_service;
};

} // namespace lyrio
