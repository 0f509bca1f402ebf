#include "cdimport/audiosource.h"

#include "cdimport/encoderfiles.h"

#include <algorithm>
#include <cmath>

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
    const int encoding = m_info.format & SF_FORMAT_SUBMASK;
    m_floating = encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE;
}

qint64 AudioSource::read(qint16* samples, qint64 frames)
{
    if (!m_floating) {
        const qint64 got = sf_readf_short(m_sndfile.get(), samples, frames);
        checkRead(frames, got);
        return got;
    }
    // libsndfile reads floating-point samples as integers either unscaled or
    // normalised to the file's peak (after a pass over the whole file); map
    // [-1, 1] onto the 16-bit range instead, clipping what lies beyond.
    m_floatBlock.resize(size_t(frames) * size_t(channels()));
    const qint64 got = read(m_floatBlock.data(), frames);
    const qint64 count = got * channels();
    for (qint64 i = 0; i < count; ++i)
        samples[i] = qint16(std::clamp(std::lrint(m_floatBlock[size_t(i)] * 32768.0f), -32768L, 32767L));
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
