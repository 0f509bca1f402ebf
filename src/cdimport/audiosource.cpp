#include "cdimport/audiosource.h"

#include "cdimport/encoderfiles.h"

namespace lyrio::encoding {

AudioSource::AudioSource(const QString& path) : m_path(path), m_file(path)
{
    // Opening through QFile gives the system's own reason for a missing or
    // unreadable file; libsndfile would report most of them as missing.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw cannotOpen(path, m_file.errorString());
    m_sndfile.reset(sf_open_fd(m_file.handle(), SFM_READ, &m_info, SF_FALSE));
    if (!m_sndfile)
        throw cannotOpen(path, QString::fromUtf8(sf_strerror(nullptr)));
    // Floating-point sources are scaled to the full 16-bit range, not clipped.
    sf_command(m_sndfile.get(), SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
}

qint64 AudioSource::read(qint16* samples, qint64 frames)
{
    const qint64 got = sf_readf_short(m_sndfile.get(), samples, frames);
    checkRead(frames, got);
    return got;
}

qint64 AudioSource::read(float* samples, qint64 frames)
{
    const qint64 got = sf_readf_float(m_sndfile.get(), samples, frames);
    checkRead(frames, got);
    return got;
}

void AudioSource::checkRead(qint64 wanted, qint64 got) const
{
    if (got < wanted && sf_error(m_sndfile.get()) != SF_ERR_NO_ERROR)
        throw cannotRead(m_path, QString::fromUtf8(sf_strerror(m_sndfile.get())));
}

} // namespace lyrio::encoding
