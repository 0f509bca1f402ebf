#include "platform/filecopy.h"

#include "platform/fileerror.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace lyrio {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    [[nodiscard]] int get() const { return m_fd; }
    // Closes now, reporting the error that some file systems only give here.
    [[nodiscard]] bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Deletes the temporary file unless it was renamed into place.
class TemporaryName {
public:
    explicit TemporaryName(QByteArray path)
        : m_path(std::move(path))
    {
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName()
    {
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    [[nodiscard]] const char* path() const { return m_path.constData(); }
    void release() { m_path.clear(); }

private:
    QByteArray m_path;
};

bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

enum class KernelCopy { done, unsupported, failed };

// Copies the whole file inside the kernel (or shares its blocks, where the
// file system can), saving the trip of every byte through our buffer.
// Unsupported, with nothing written, when the file systems cannot; failed
// leaves errno set.
KernelCopy copyInKernel(int input, int output, off_t size)
{
    off_t copied = 0;
    while (copied < size) {
        const ssize_t done = ::copy_file_range(input, nullptr, output, nullptr, std::size_t(size - copied), 0);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0 && copied == 0
            && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return KernelCopy::unsupported;
        if (done <= 0) {
            if (done == 0)
                errno = EIO; // the source shrank while being copied
            return KernelCopy::failed;
        }
        copied += done;
    }
    return KernelCopy::done;
}

// Renames without replacing; false with errno EEXIST when the name is taken.
bool renameExclusively(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // File systems without the flag: a hard link fails on an existing name.
    if (::link(from, to) == 0) {
        ::unlink(from);
        return true;
    }
    return false;
}

} // namespace

bool copyFileExclusively(const QString& source, const QString& destination)
{
    const QString action = QStringLiteral("The file “%1” couldn’t be copied").arg(QFileInfo(source).fileName());
    const auto fail = [&action] { return FileError::fromErrno(errno, action); };

    FileDescriptor input(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    struct stat status { };
    if (input.get() < 0 || ::fstat(input.get(), &status) != 0)
        throw fail();
    if (S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        throw fail();
    }

    const QByteArray finalPath = QFile::encodeName(destination);
    QByteArray pattern = QFile::encodeName(QFileInfo(destination).absolutePath()) + "/.lyrio-copy-XXXXXX";
    FileDescriptor output(::mkostemp(pattern.data(), O_CLOEXEC));
    if (output.get() < 0)
        throw fail();
    TemporaryName temporary(pattern);

    const KernelCopy kernelCopy = copyInKernel(input.get(), output.get(), status.st_size);
    if (kernelCopy == KernelCopy::failed)
        throw fail();
    if (kernelCopy == KernelCopy::unsupported) {
        std::vector<char> buffer(256 * 1024);
        for (;;) {
            const ssize_t got = ::read(input.get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 || !writeAll(output.get(), buffer.data(), got))
                throw fail();
            if (got == 0)
                break;
        }
    }
    const struct timespec times[2] = { status.st_atim, status.st_mtim };
    ::fchmod(output.get(), status.st_mode & 0777);
    ::futimens(output.get(), times);
    if (!output.close())
        throw fail();

    if (!renameExclusively(temporary.path(), finalPath.constData())) {
        if (errno == EEXIST)
            return false;
        throw fail();
    }
    temporary.release();
    return true;
}

} // namespace lyrio
