#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace lyrio::bench {

// Points HOME and the XDG folders at a fresh temporary folder, removed at
// exit, so that no benchmark touches the user's music, settings or caches.
// Call first in main.
void isolateHome();
// The temporary home.
[[nodiscard]] QString benchHome();
// Where generated libraries are kept between runs (the temporary folder +
// "/lyrio-bench-data"): generating them takes longer than the benchmarks.
[[nodiscard]] QString dataFolder();

// Generated audio libraries: root / "album NNNN" / "NN.mp3", each track a
// short MP3 whose ID3v2 tag names title, artist and album and carries an
// attached picture. coverBytes: the size of each picture; distinctCovers:
// one picture per track instead of one per album; variedNames: albums named
// with accented, numbered and non-Latin names ("Crème 12", "Ångström 3",
// "東京 7", …) whose localized order differs from their plain order;
// coverPixels: when set, each album's picture is a real JPEG of that width
// and height (a colour of its own) instead of coverBytes of noise. Files
// already there are kept; answers the file paths in path order.
struct LibraryShape {
    int albums = 0;
    int tracksPerAlbum = 0;
    int coverBytes = 0;
    bool distinctCovers = false;
    bool variedNames = false;
    int coverPixels = 0;
};
[[nodiscard]] QStringList generateLibrary(const QString& root, const LibraryShape& shape);
// A real JPEG cover, `side` pixels square, its colour chosen by `seed`.
[[nodiscard]] QByteArray jpegCover(int side, int seed);

// `seconds` of 16-bit stereo silence at 44.1 kHz as a WAV file.
void writeSilence(const QString& path, int seconds);

// Reads tags and audio properties with TagLib alone, as a baseline, on the
// given number of threads. Answers the number of files read.
int bareTagLibRead(const QStringList& files, int threads);
// The baseline as a benchmark body: every iteration reads all the files.
void timeBareTagLibRead(benchmark::State& state, const QStringList& files, int threads);

// The main of a benchmark program on generated libraries: an isolated home,
// a Qt application, then every registered benchmark.
int runInIsolatedHome(int argc, char** argv);

// The resident set size of the process, in bytes.
[[nodiscard]] qint64 residentBytes();

} // namespace lyrio::bench
