// Loudness tags across formats and spellings, written with mutagen into
// copies of the fixtures at test time.
#include "media/loudnesstags.h"
#include "testenvironment.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace lyrio;
using namespace lyrio::test;

namespace {

// Writes tags into `path` with a snippet of Python that sees the file as
// `path` and mutagen's modules as imported below.
void tag(const QString& path, const char* snippet)
{
    // The prelude imports every mutagen class the snippets use and binds path from argv[1], so
    // each snippet holds only its tagging statements. An empty snippet runs only the prelude and
    // leaves the file unchanged.
    const QString script = QStringLiteral("import sys\n"
                                          "from mutagen.id3 import ID3, TXXX, RVA2\n"
                                          "from mutagen.apev2 import APEv2\n"
                                          "from mutagen.mp4 import MP4, MP4FreeForm\n"
                                          "from mutagen.oggvorbis import OggVorbis\n"
                                          "from mutagen.wave import WAVE\n"
                                          "from mutagen.aiff import AIFF\n"
                                          "from mutagen.flac import FLAC\n"
                                          "from mutagen.oggopus import OggOpus\n"
                                          "path = sys.argv[1]\n")
        + QString::fromUtf8(snippet);
    QProcess python;
    // With -c, Python puts the arguments after the script into sys.argv from index 1, so the file
    // path arrives as sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), script, path });
    // A failed assertion here returns only from tag, and the calling test records the failure.
    ASSERT_TRUE(python.waitForFinished(30000));
    // A non-zero exit puts Python's stderr, such as a mutagen traceback, into the failure message.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

// One table row: the fixture to copy, the snippet to run against the copy, and the four values
// expected back.
struct TagCase {
    const char* name;
    const char* fixture;
    const char* snippet;
    // The fields go in LoudnessTags order (track gain, track peak, album gain, album peak), and {}
    // means absent.
    LoudnessTags expected;
};

// Rows cover key case, missing units, and precedence between sources. The R128 rows expect
// value/256 + 5 dB, so '-512' gives -2 + 5 = 3.0 and '256' gives 1 + 5 = 6.0. In files holding
// Opus, ReplayGain text is expected to be ignored.
const TagCase tagCases[] = {
    { "ID3v2 TXXX, lower case", "tagged.mp3",
        "t = ID3(path)\n"
        "t.add(TXXX(encoding=3, desc='replaygain_track_gain', text=['-6.30 dB']))\n"
        "t.add(TXXX(encoding=3, desc='replaygain_track_peak', text=['0.988525']))\n"
        "t.add(TXXX(encoding=3, desc='replaygain_album_gain', text=['-7.1 dB']))\n"
        "t.add(TXXX(encoding=3, desc='replaygain_album_peak', text=['1.05']))\n"
        "t.save()\n",
        { -6.3, 0.988525, -7.1, 1.05 } },
    { "ID3v2 TXXX, upper case, no unit", "tagged.mp3",
        "t = ID3(path)\n"
        "t.add(TXXX(encoding=3, desc='REPLAYGAIN_TRACK_GAIN', text=['+2.5']))\n"
        "t.save()\n",
        { 2.5, {}, {}, {} } },
    { "APEv2 beside ID3v2 in MP3", "tagged.mp3",
        "a = APEv2()\n"
        "a['Replaygain_Track_Gain'] = '-3.20 dB'\n"
        "a['REPLAYGAIN_ALBUM_GAIN'] = '-4.00 dB'\n"
        "a.save(path)\n",
        { -3.2, {}, -4.0, {} } },
    { "RVA2 as the fallback", "tagged.mp3",
        "t = ID3(path)\n"
        "t.add(RVA2(desc='track', channel=1, gain=-5.5, peak=0.9))\n"
        "t.add(RVA2(desc='Album', channel=1, gain=-6.0, peak=0.9))\n"
        "t.save()\n",
        { -5.5, {}, -6.0, {} } },
    { "TXXX wins over RVA2", "tagged.mp3",
        "t = ID3(path)\n"
        "t.add(RVA2(desc='track', channel=1, gain=-5.5, peak=0.9))\n"
        "t.add(TXXX(encoding=3, desc='replaygain_track_gain', text=['-1.00 dB']))\n"
        "t.save()\n",
        { -1.0, {}, {}, {} } },
    { "MP4 freeform atoms, any case", "tagged.m4a",
        "f = MP4(path)\n"
        "f['----:com.apple.iTunes:replaygain_track_gain'] = [MP4FreeForm(b'-8.25 dB')]\n"
        "f['----:com.apple.iTunes:REPLAYGAIN_TRACK_PEAK'] = [MP4FreeForm(b'0.5')]\n"
        "f['----:com.apple.iTunes:ReplayGain_Album_Gain'] = [MP4FreeForm(b'-9 dB')]\n"
        "f['----:com.apple.iTunes:iTunNORM'] = [MP4FreeForm(b' 00000400 00000400')]\n"
        "f.save()\n",
        { -8.25, 0.5, -9.0, {} } },
    { "Vorbis comments", "tagged.ogg",
        "f = OggVorbis(path)\n"
        "f['replaygain_track_gain'] = '-4.5 dB'\n"
        "f['REPLAYGAIN_ALBUM_PEAK'] = '0.75'\n"
        "f.save()\n",
        { -4.5, {}, {}, 0.75 } },
    { "R128 gains in Vorbis comments", "tagged.ogg",
        "f = OggVorbis(path)\n"
        "f['R128_TRACK_GAIN'] = '-512'\n"
        "f['R128_ALBUM_GAIN'] = '256'\n"
        "f.save()\n",
        { 3.0, {}, 6.0, {} } },
    { "ReplayGain wins over R128", "tagged.ogg",
        "f = OggVorbis(path)\n"
        "f['R128_TRACK_GAIN'] = '-512'\n"
        "f['REPLAYGAIN_TRACK_GAIN'] = '-2 dB'\n"
        "f.save()\n",
        { -2.0, {}, {}, {} } },
    { "WAV ID3 chunk", "tagged.wav",
        "f = WAVE(path)\n"
        "f.add_tags()\n"
        "f.tags.add(TXXX(encoding=3, desc='REPLAYGAIN_TRACK_GAIN', text=['-6.00 dB']))\n"
        "f.save()\n",
        { -6.0, {}, {}, {} } },
    { "AIFF ID3 chunk", "tagged.aiff",
        "f = AIFF(path)\n"
        "f.tags.add(TXXX(encoding=3, desc='replaygain_album_gain', text=['-1.5 dB']))\n"
        "f.save()\n",
        { {}, {}, -1.5, {} } },
    { "damaged values are absent", "tagged.mp3",
        "t = ID3(path)\n"
        "t.add(TXXX(encoding=3, desc='replaygain_track_gain', text=['loud']))\n"
        "t.add(TXXX(encoding=3, desc='replaygain_track_peak', text=['-1']))\n"
        "t.add(TXXX(encoding=3, desc='replaygain_album_gain', text=['nan dB']))\n"
        "t.save()\n",
        {} },
    { "FLAC Vorbis comments", "tagged.flac",
        "f = FLAC(path)\n"
        "f['REPLAYGAIN_TRACK_GAIN'] = '-4.5 dB'\n"
        "f['REPLAYGAIN_TRACK_PEAK'] = '0.9'\n"
        "f.save()\n",
        { -4.5, 0.9, {}, {} } },
    // Relative to −23 LUFS; ReplayGain values in Opus comments are ignored.
    { "Opus: R128 gains only", "quiet.opus", "", { 3.0, {}, 6.0, {} } },
    { "Opus without R128 gains", "tagged.opus",
        "f = OggOpus(path)\n"
        "f['REPLAYGAIN_TRACK_GAIN'] = '-2 dB'\n"
        "f.save()\n",
        {} },
    { "Opus in a file named .ogg", "opus-stream.ogg",
        "f = OggOpus(path)\n"
        "f['REPLAYGAIN_TRACK_GAIN'] = '-2 dB'\n"
        "f['R128_TRACK_GAIN'] = '-1280'\n"
        "f.save()\n",
        { 0.0, {}, {}, {} } },
    { "no tags", "tagged.m4a", "", {} },
};

} // namespace

TEST(LoudnessTags, ReadAcrossFormatsAndSpellings)
{
    // Every row starts from a fresh copy of its fixture, so tags written by earlier rows do not
    // build up.
    for (const TagCase& c : tagCases) {
        SCOPED_TRACE(c.name);
        const QString path = home() + QStringLiteral("/tags-") + QString::fromLatin1(c.fixture);
        // QFile::copy will not overwrite an existing file, so the copy left by an earlier row that
        // shares this fixture name is removed first.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(fixture(QString::fromLatin1(c.fixture)), path));
        // Owner write permission lets mutagen save into the copy, whatever permissions the fixture
        // carried.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        tag(path, c.snippet);
        const LoudnessTags read = readLoudnessTags(path);
        // Both values absent, or both present within 0.01; the tags are decimal text, so values
        // are compared within a tolerance, not exactly.
        const auto near = [](const std::optional<double>& a, const std::optional<double>& b) {
            return a.has_value() == b.has_value() && (!a || std::abs(*a - *b) < 0.01);
        };
        // On failure this prints the value read, with 999 standing for absent.
        EXPECT_TRUE(near(read.trackGain, c.expected.trackGain)) << read.trackGain.value_or(999);
        EXPECT_TRUE(near(read.trackPeak, c.expected.trackPeak)) << read.trackPeak.value_or(999);
        EXPECT_TRUE(near(read.albumGain, c.expected.albumGain)) << read.albumGain.value_or(999);
        EXPECT_TRUE(near(read.albumPeak, c.expected.albumPeak)) << read.albumPeak.value_or(999);
    }
}

TEST(LoudnessTags, TolerantTextReading)
{
    // Surrounding spaces, "dB" in any case, a U+2212 minus and a decimal comma are all accepted.
    // "90 dB" reads as absent, so a gain can be refused by its size alone.
    EXPECT_EQ(parseTagGain(QStringLiteral(" -6.30 dB ")), -6.3);
    EXPECT_EQ(parseTagGain(QStringLiteral("+1.20 DB")), 1.2);
    EXPECT_EQ(parseTagGain(QStringLiteral("−3,5dB")), -3.5);
    EXPECT_EQ(parseTagGain(QStringLiteral("90 dB")), std::nullopt);
    EXPECT_EQ(parseTagGain(QString()), std::nullopt);
    EXPECT_EQ(parseTagPeak(QStringLiteral("0.98")), 0.98);
    // A zero peak reads as absent, just as the "-1" peak does in the damaged-values row.
    EXPECT_EQ(parseTagPeak(QStringLiteral("0")), std::nullopt);
    // -1280 / 256 = -5, and -5 + 5 gives 0.0; "1.5" is refused, so R128 text must be a whole
    // number.
    EXPECT_EQ(parseR128Gain(QStringLiteral("-1280")), 0.0);
    EXPECT_EQ(parseR128Gain(QStringLiteral("1.5")), std::nullopt);
}

TEST(LoudnessTags, AnUnreadableFileHasNoValues)
{
    // A missing file gives all four values absent, not an error.
    EXPECT_EQ(readLoudnessTags(home() + QStringLiteral("/missing.mp3")), LoudnessTags {});
}
