/*
 * Implements the two MPRIS adaptors as thin forwarders. Each property read, property write and
 * method call goes straight to the MprisService that owns them, and that service holds the logic
 * and reads the Player. The adaptors themselves supply only the fixed identity values. OpenUri
 * passes the service's refusal back to the service's refuse(), which answers a bus caller with an
 * error.
 */
#include "desktop/mprisadaptors.h"

#include "desktop/mprisservice.h"

namespace lyrio {

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service)
    , m_service(*service)
{
}

QString MprisRootAdaptor::identity() const { return QStringLiteral("Lyrio"); }

// The same string as applicationId, naming the desktop entry that belongs to this player.
QString MprisRootAdaptor::desktopEntry() const { return QStringLiteral("org.lyrio.Lyrio"); }

QStringList MprisRootAdaptor::supportedUriSchemes() const { return {QStringLiteral("file")}; }

QStringList MprisRootAdaptor::supportedMimeTypes() const { return mpris::supportedMimeTypes(); }

void MprisRootAdaptor::Raise() { m_service.raise(); }

void MprisRootAdaptor::Quit() { m_service.quit(); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service)
    , m_service(*service)
{
    // Relays the service's seeked signal as the interface's Seeked signal, which Qt exports from
    // the adaptor.
    connect(service, &MprisService::seeked, this, &MprisPlayerAdaptor::Seeked);
}

QString MprisPlayerAdaptor::playbackStatus() const { return m_service.playbackStatus(); }

QString MprisPlayerAdaptor::loopStatus() const { return m_service.loopStatus(); }

// A refused value gets no bus error here. The service announces LoopStatus again instead, so
// clients see the value still in force.
void MprisPlayerAdaptor::setLoopStatus(const QString& status) { static_cast<void>(m_service.setLoopStatus(status)); }

void MprisPlayerAdaptor::setRate(double) {}

bool MprisPlayerAdaptor::shuffle() const { return m_service.shuffle(); }

void MprisPlayerAdaptor::setShuffle(bool shuffle) { m_service.setShuffle(shuffle); }

QVariantMap MprisPlayerAdaptor::metadata() const { return m_service.metadata(); }

double MprisPlayerAdaptor::volume() const { return m_service.volume(); }

void MprisPlayerAdaptor::setVolume(double volume) { m_service.setVolume(volume); }

qlonglong MprisPlayerAdaptor::position() const { return m_service.position(); }

bool MprisPlayerAdaptor::canGoNext() const { return m_service.canGoNext(); }

bool MprisPlayerAdaptor::canGoPrevious() const { return m_service.canGoPrevious(); }

bool MprisPlayerAdaptor::canPlay() const { return m_service.canPlay(); }

bool MprisPlayerAdaptor::canPause() const { return m_service.canPause(); }

bool MprisPlayerAdaptor::canSeek() const { return m_service.canSeek(); }

void MprisPlayerAdaptor::Next() { m_service.next(); }

void MprisPlayerAdaptor::Previous() { m_service.previous(); }

void MprisPlayerAdaptor::Pause() { m_service.pause(); }

void MprisPlayerAdaptor::PlayPause() { m_service.playPause(); }

void MprisPlayerAdaptor::Stop() { m_service.stop(); }

void MprisPlayerAdaptor::Play() { m_service.play(); }

// Offset is a relative move in microseconds and may be negative.
void MprisPlayerAdaptor::Seek(qlonglong Offset) { m_service.seek(Offset); }

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position)
{
    m_service.setPosition(TrackId, Position);
}

void MprisPlayerAdaptor::OpenUri(const QString& Uri)
{
    // openUri always runs first. refuse then sends an error only when openUri refused and the call
    // came over the bus.
    m_service.refuse(m_service.openUri(Uri), QStringLiteral("Only file URLs can be opened: ") + Uri);
}

} // namespace lyrio
