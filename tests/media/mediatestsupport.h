#pragma once

#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace lyrio::test {

// A fresh folder inside the temporary home for one test, removed afterwards.
class ScratchFolder : public ::testing::Test {
protected:
    ScratchFolder()
        : m_dir(home() + QStringLiteral("/scratch-XXXXXX"))
    {
    }

    [[nodiscard]] QString path(const QString& relative = {}) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
    }
    [[nodiscard]] QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    // Copies a generated fixture to a path below the folder, creating folders.
    QString place(const QString& fixtureName, const QString& relative) const
    {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).path());
        EXPECT_TRUE(QFile::copy(fixture(fixtureName), target)) << qPrintable(target);
        return target;
    }
    // Writes bytes to a path below the folder, creating folders.
    QString write(const QString& relative, const QByteArray& bytes) const
    {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).path());
        QFile file(target);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << qPrintable(target);
        return target;
    }

    // Every name in the folder, hidden ones included, sorted.
    [[nodiscard]] QStringList entries(const QString& relative = {}) const
    {
        return QDir(path(relative)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QTemporaryDir m_dir;
};

[[nodiscard]] inline QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes every write beyond a few kilobytes fail as on a full disk: the
// kernel's file-size limit, with its signal ignored so write() reports EFBIG.
class FileSizeLimit {
public:
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved {};
    void (*m_handler)(int);
};

} // namespace lyrio::test
