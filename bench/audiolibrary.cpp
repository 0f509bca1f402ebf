/*
 * Builds the inputs and the process setup that the benchmarks share. generateLibrary encodes one
 * short MP3 once, then writes each track as that audio behind its own ID3v2 tag, which holds the
 * title, artist, album and a cover. isolateHome records the temporary folder in homePath, which
 * benchHome reads and an exit handler deletes; runInIsolatedHome calls it before the Qt
 * application and the benchmarks exist. bareTagLibRead is the multithreaded TagLib baseline, and
 * residentBytes and writeSilence support other benchmarks.
 */
#include "audiolibrary.h"

#include "model/textorder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <lame/lame.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/tag.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lyrio::bench {

namespace {

// Empty until isolateHome succeeds; the exit handler removes whatever it holds at exit.
QString homePath;

// Half a second of a 440 Hz tone, mono 44.1 kHz, 64 kb/s CBR.
QByteArray shortMp3()
{
    constexpr int rate = 44100;
    // rate / 2 = 22050 samples, which is half a second.
    std::vector<short> samples(rate / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = short(8000 * std::sin(2 * M_PI * 440 * double(i) / rate));
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_brate(lame, 64);
    // Without the VBR info frame, the bytes that follow the prepended tag are audio frames only.
    lame_set_bWriteVbrTag(lame, 0);
    lame_init_params(lame);
    // 22050 * 2 + 7200 = 51300 bytes, room for the encoded frames and the flush after them.
    std::vector<unsigned char> out(samples.size() * 2 + 7200);
    int size = lame_encode_buffer(lame, samples.data(), samples.data(), int(samples.size()), out.data(), int(out.size()));
    // The flush appends the last buffered frames after the bytes already written, into the space
    // that is left.
    size += lame_encode_flush(lame, out.data() + size, int(out.size()) - size);
    lame_close(lame);
    return QByteArray(reinterpret_cast<const char*>(out.data()), size);
}

QByteArray picture(int size, unsigned seed)
{
    std::mt19937 random(seed);
    // The same seed always gives the same bytes, so covers built from one seed are identical.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random());
    // A JPEG's start-of-image marker, as covers have.
    bytes[0] = char(0xFF);
    bytes[1] = char(0xD8);
    return bytes;
}

TagLib::String text(const QString& value)
{
    return TagLib::String(value.toUtf8().constData(), TagLib::String::UTF8);
}

QByteArray tagged(const QByteArray& audio, const QString& title, const QString& album, const QByteArray& cover)
{
    TagLib::ID3v2::Tag tag;
    tag.setTitle(text(title));
    tag.setArtist(text(QStringLiteral("Artist of ") + album));
    tag.setAlbum(text(album));
    // addFrame hands the frame to the tag, which deletes it when the tag goes.
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setMimeType("image/jpeg");
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setPicture(TagLib::ByteVector(cover.constData(), unsigned(cover.size())));
    tag.addFrame(frame);
    const TagLib::ByteVector rendered = tag.render();
    // The rendered tag goes first, so readers find it at the start of the file.
    return QByteArray(rendered.data(), rendered.size()) + audio;
}

QString albumName(int album, bool varied)
{
    // For example, album 12 becomes "album 0012".
    if (!varied)
        return QStringLiteral("album %1").arg(album, 4, 10, QLatin1Char('0'));
    static const QStringList prefixes { QStringLiteral("Crème"), QStringLiteral("Ångström"), QStringLiteral("東京"),
        QStringLiteral("zoë"), QStringLiteral("Édith"), QStringLiteral("Zeta"), QStringLiteral("Øre") };
    // With 7 prefixes, album 12 gives 12 % 7 = 5 → "Zeta" and 12 / 7 = 1, so "Zeta 1".
    return prefixes.at(album % prefixes.size()) + QLatin1Char(' ') + QString::number(album / prefixes.size());
}

} // namespace

void isolateHome()
{
    QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/lyrio-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary home");
    homePath = QString::fromLocal8Bit(pattern);
    for (const char* sub : {".config", ".local/share", ".cache", "Music"})
        QDir(homePath).mkpath(QString::fromLatin1(sub));
    ::setenv("HOME", pattern.constData(), 1);
    ::setenv("XDG_CONFIG_HOME", QByteArray(pattern + "/.config").constData(), 1);
    ::setenv("XDG_DATA_HOME", QByteArray(pattern + "/.local/share").constData(), 1);
    ::setenv("XDG_CACHE_HOME", QByteArray(pattern + "/.cache").constData(), 1);
    // The lambda captures nothing, so it converts to the plain function pointer atexit needs.
    std::atexit([] { QDir(homePath).removeRecursively(); });
}

QString dataFolder()
{
    // The path is not under the isolated home, so libraries kept there outlive each run.
    return QDir::tempPath() + QStringLiteral("/lyrio-bench-data");
}

QString benchHome()
{
    return homePath;
}

QByteArray jpegCover(int side, int seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    // The hue steps by 37 degrees per seed; seed 3 gives 111.
    painter.fillRect(image.rect(), QColor::fromHsv(seed * 37 % 360, 160, 200));
    painter.setPen(QPen(Qt::white, side / 20));
    // The circle is inset by side / 8 on every edge; side 1000 gives a 125-pixel inset and a
    // 50-pixel pen.
    painter.drawEllipse(image.rect().adjusted(side / 8, side / 8, -side / 8, -side / 8));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

QStringList generateLibrary(const QString& root, const LibraryShape& shape)
{
    const QByteArray audio = shortMp3();
    QStringList files;
    for (int album = 0; album < shape.albums; ++album) {
        const QString name = albumName(album, shape.variedNames);
        QDir().mkpath(root + QLatin1Char('/') + name);
        // coverPixels wins over the other options. With distinctCovers, each track makes its own
        // picture below, so no album picture is built. Otherwise every track of the album shares
        // noise seeded by the album index.
        const QByteArray albumCover = shape.coverPixels > 0 ? jpegCover(shape.coverPixels, album)
            : shape.distinctCovers                          ? QByteArray()
                                                            : picture(shape.coverBytes, unsigned(album));
        for (int track = 0; track < shape.tracksPerAlbum; ++track) {
            const QString path = root + QLatin1Char('/') + name + QStringLiteral("/%1.mp3").arg(track, 2, 10, QLatin1Char('0'));
            files.append(path);
            // Existing files are still listed but are not rewritten, so reruns reuse a library
            // kept in dataFolder.
            if (QFileInfo::exists(path))
                continue;
            const QByteArray cover = shape.distinctCovers
                ? picture(shape.coverBytes, unsigned(album * shape.tracksPerAlbum + track + 100000))
                : albumCover;
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write the library");
            file.write(tagged(audio, QStringLiteral("Track %1").arg(track), name, cover));
        }
    }
    sortPlainText(files);
    return files;
}

int bareTagLibRead(const QStringList& files, int threads)
{
    // Each worker claims the next index atomically, so each file is read by exactly one thread.
    // With zero threads, nothing is read and the result is 0.
    std::atomic<qsizetype> next = 0;
    std::atomic<int> read = 0;
    const auto work = [&] {
        for (qsizetype i = next++; i < files.size(); i = next++) {
            // The second argument asks TagLib to read the audio properties as well.
            const TagLib::FileRef file(QFile::encodeName(files.at(i)).constData(), true);
            if (file.isNull() || !file.tag() || !file.audioProperties())
                continue;
            // A file counts only if it has a non-empty title, a non-empty album and a positive
            // length.
            const bool named = !file.tag()->title().isEmpty() && !file.tag()->album().isEmpty();
            if (named && file.audioProperties()->lengthInMilliseconds() > 0)
                ++read;
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();
    return read;
}

void timeBareTagLibRead(benchmark::State& state, const QStringList& files, int threads)
{
    for (auto _ : state) {
        // Any file left uncounted marks the benchmark as failed instead of timing a partial read.
        if (bareTagLibRead(files, threads) != files.size())
            state.SkipWithError("TagLib did not read every file");
    }
}

int runInIsolatedHome(int argc, char** argv)
{
    isolateHome();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

void writeSilence(const QString& path, int seconds)
{
    constexpr quint32 rate = 44100;
    // 4 bytes per frame: 2 channels of 16 bits. 10 seconds gives 1764000 bytes. quint32 wraps past
    // about 24347 seconds.
    const quint32 bytes = rate * 4 * quint32(seconds);
    QByteArray wav;
    // Values are appended in host byte order, which matches WAV's little-endian fields only on
    // little-endian hosts.
    const auto put32 = [&](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav.append("RIFF");
    // The RIFF size counts the 36 header bytes after this field plus the data.
    put32(36 + bytes);
    wav.append("WAVEfmt ");
    put32(16);
    // Format 1 is PCM, followed by 2 channels, the rate, a byte rate of rate * 4, a block of 4
    // bytes and 16 bits per sample.
    put16(1);
    put16(2);
    put32(rate);
    put32(rate * 4);
    put16(4);
    put16(16);
    wav.append("data");
    put32(bytes);
    wav.append(QByteArray(qsizetype(bytes), '\0'));
    QFile file(path);
    // If the file cannot be opened, nothing is written and no error is raised.
    if (file.open(QIODevice::WriteOnly))
        file.write(wav);
}


} // namespace lyrio::bench
