/*
 * Implements the block-caching TagLib stream. The constructor opens the file and takes its length
 * once, and seek only moves a position. readBlock has load fill every block-aligned stretch a
 * request covers, then copies the bytes out of the held runs. Runs sit in a vector that runHolding
 * searches linearly. load reads each gap of missing blocks with one positional read, so the
 * descriptor's own offset is never used. Once more than cacheLimit bytes are held, every run is
 * dropped before the next load.
 */
#include "media/cachedfilestream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lyrio {

namespace {

// Runs start at multiples of this: a one-byte read at offset 20000 loads from 16384.
constexpr long blockSize = 16 * 1024;
// Past this the blocks read so far are dropped before more are read, so a
// stream never holds much more than one request's bytes.
constexpr qsizetype cacheLimit = 1024 * 1024;

// Reads exactly size bytes at offset, unless the file ends first; the
// bytes read, or -1 on an error.
ssize_t readFully(int descriptor, char* into, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's offset alone; after a short read the loop goes on at the
        // advanced offset until size bytes are in or pread returns 0 at the end of the file.
        const ssize_t read = pread(descriptor, into + done, size - done, offset + off_t(done));
        // A read interrupted by a signal is retried rather than treated as an error.
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return -1;
        if (read == 0)
            break;
        done += size_t(read);
    }
    return ssize_t(done);
}

} // namespace

CachedFileStream::CachedFileStream(QByteArray path)
    : m_path(std::move(path))
    , m_descriptor(open(m_path.constData(), O_RDONLY | O_CLOEXEC))
{
    struct stat status { };
    // Anything but a regular file (a directory, a device) is closed, so isOpen is false and the
    // length is 0.
    if (m_descriptor >= 0 && (fstat(m_descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
        close(m_descriptor);
        m_descriptor = -1;
    }
    m_length = m_descriptor >= 0 ? long(status.st_size) : 0;
}

CachedFileStream::~CachedFileStream()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

void CachedFileStream::seek(long offset, Position from)
{
    // Current counts from the stream's own position and End from the length taken at construction.
    // A result before the start clamps to 0; one past the end is kept, and readBlock then returns
    // nothing.
    const long base = from == Beginning ? 0 : from == Current ? m_position : m_length;
    m_position = std::max(0L, base + offset);
}

const CachedFileStream::Run* CachedFileStream::runHolding(long offset) const
{
    const auto holding = std::find_if(
        m_runs.cbegin(), m_runs.cend(), [offset](const Run& run) { return run.first <= offset && offset < run.end; });
    return holding == m_runs.cend() ? nullptr : &*holding;
}

bool CachedFileStream::load(long first, long end)
{
    // The drop happens before the reads, so after load returns true the request itself is held,
    // even when it is larger than the limit.
    if (m_cachedBytes > cacheLimit) {
        m_runs.clear();
        m_cachedBytes = 0;
    }
    // Starts at the block holding first: for first 20000, offset 16384.
    for (long offset = first / blockSize * blockSize; offset < end;) {
        if (const Run* held = runHolding(offset)) {
            offset = held->end;
            continue;
        }
        long stop = offset;
        // The gap grows one block at a time until end or a block some run already holds, so the
        // whole gap is read with a single call.
        while (stop < end && !runHolding(stop))
            stop += blockSize;
        stop = std::min(stop, m_length);
        Run run { offset, stop, QByteArray(stop - offset, Qt::Uninitialized) };
        // A short read (the file shrank since its length was taken) or an error fails the whole
        // request.
        if (readFully(m_descriptor, run.bytes.data(), size_t(run.bytes.size()), off_t(offset)) != run.bytes.size())
            return false;
        m_cachedBytes += run.bytes.size();
        m_runs.push_back(std::move(run));
        offset = stop;
    }
    return true;
}

TagLib::ByteVector CachedFileStream::readBlock(unsigned long length)
{
    if (!isOpen() || m_position >= m_length || length == 0)
        return {};
    // The request is clipped to the bytes left: asking 100 with 40 remaining reads 40.
    const long wanted = long(std::min<unsigned long>(length, static_cast<unsigned long>(m_length - m_position)));
    if (!load(m_position, m_position + wanted))
        return {};
    TagLib::ByteVector bytes(static_cast<unsigned int>(wanted), '\0');
    for (long done = 0; done < wanted;) {
        const long offset = m_position + done;
        // load succeeded for this whole range, so some run holds every offset and the pointer is
        // not null.
        const Run& run = *runHolding(offset);
        const long count = std::min(wanted - done, run.end - offset);
        std::memcpy(bytes.data() + done, run.bytes.constData() + (offset - run.first), size_t(count));
        done += count;
    }
    m_position += wanted;
    return bytes;
}

} // namespace lyrio
