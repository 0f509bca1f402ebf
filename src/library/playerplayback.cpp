/*
 * Hands each playback request to the installed PlaybackControl, doing nothing when none is set,
 * and ends playback itself in stopPlayback. That method tears down the decode task, audio player
 * and temporary file, then resets current, elapsed, duration, loading and playing.
 */
#include "library/player.h"

#include <QFile>

namespace lyrio {

void Player::select(const Track& track, const QList<Track>& list)
{
    if (m_playback)
        m_playback->select(track, list);
}

void Player::play(const Track& track, const QList<Track>& list)
{
    if (m_playback)
        m_playback->play(track, list);
}

void Player::activateTrack(const Track& track, const QList<Track>& list)
{
    if (m_playback)
        m_playback->activateTrack(track, list);
}

void Player::toggle()
{
    if (m_playback)
        m_playback->toggle();
}

void Player::toggleCurrentTrack()
{
    if (m_playback)
        m_playback->toggleCurrentTrack();
}

void Player::seek(double seconds)
{
    if (m_playback)
        m_playback->seek(seconds);
}

void Player::tick()
{
    if (m_playback)
        m_playback->tick();
}

void Player::previous()
{
    if (m_playback)
        m_playback->previous();
}

void Player::next()
{
    if (m_playback)
        m_playback->next();
}

} // namespace lyrio

namespace lyrio {

void Player::stopPlayback()
{
    // Changing the request id before anything else supersedes any start still in flight.
    request = QUuid::createUuid();
    if (decodeTask)
        decodeTask->cancel();
    decodeTask.reset();
    if (audio)
        audio->stop();
    audio.reset();
    cleanTemporaryFile();
    // The reset goes through the setters, so each observable field emits its change signal.
    setCurrent(std::nullopt);
    m_progress.setElapsed(0);
    setDuration(0);
    setLoading(false);
    setPlaying(false);
}

void Player::cleanTemporaryFile()
{
    if (!temporaryFile)
        return;
    // The result of remove is ignored, and the field is cleared even when deletion failed.
    QFile::remove(temporaryFile->toLocalFile());
    temporaryFile.reset();
}

} // namespace lyrio
