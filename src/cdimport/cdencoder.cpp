/*
 * Reads a CD track through AudioSource and writes it in the chosen format to a fixed file name in
 * the work folder, with one encoder per format. The output is marked kept only after its encoder
 * has returned.
 */
#include "cdimport/cdencoder.h"

#include "cdimport/audiosource.h"
#include "cdimport/encoderfiles.h"
#include "cdimport/encoders.h"

#include <QDir>

namespace lyrio {

namespace {

QString outputFileName(CDEncoding encoding)
{
    switch (encoding) {
    case CDEncoding::aiff: return QStringLiteral("Track.aiff");
    case CDEncoding::wav: return QStringLiteral("Track.wav");
    case CDEncoding::m4a: return QStringLiteral("Track.m4a");
    case CDEncoding::mp3: return QStringLiteral("Track.mp3");
    case CDEncoding::flac: return QStringLiteral("Track.flac");
    }
    Q_UNREACHABLE();
}

} // namespace

QUrl encode(CDEncoding encoding, const QUrl& source, const QUrl& workDir)
{
    using namespace encoding;
    AudioSource reader(source.toLocalFile());
    OutputFile output(QDir(workDir.toLocalFile()).filePath(outputFileName(encoding)));
    switch (encoding) {
    case CDEncoding::aiff:
    // AIFF and WAV share the PCM writer; the flag picks AIFF.
    case CDEncoding::wav: encodePCM(reader, output.path(), encoding == CDEncoding::aiff); break;
    case CDEncoding::m4a: encodeM4A(reader, output.path()); break;
    case CDEncoding::mp3: encodeMP3(reader, output.path()); break;
    case CDEncoding::flac: encodeFLAC(reader, output.path()); break;
    }
    // Reached only when the encoder did not throw.
    output.keep();
    return QUrl::fromLocalFile(output.path());
}

} // namespace lyrio
