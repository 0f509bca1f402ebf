/*
 * Test helpers that read audio through the external ffprobe and ffmpeg programs, so the code under
 * test is checked by an independent reader. Both go through run. run waits up to a minute and
 * fails the calling test on a timeout, an abnormal exit or a nonzero code, showing stderr. It
 * returns whatever came on stdout.
 */
#include "audioprobe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace lyrio::test {

namespace {

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished returns false on a timeout and when the program never started.
    const bool finished = process.waitForFinished(60000);
    // EXPECT rather than ASSERT because this helper returns a value; the caller continues with
    // whatever output there is.
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

} // namespace

AudioProbe probe(const QString& path)
{
    // -count_packets makes ffprobe read the whole stream so nb_read_packets gets filled in. The
    // output is JSON limited to the listed stream and format fields.
    const QJsonObject root = QJsonDocument::fromJson(run(QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_packets"),
         QStringLiteral("-show_entries"),
         QStringLiteral("stream=codec_name,sample_rate,channels,bit_rate,duration_ts,nb_read_packets"
                        ":format=format_name:format_tags=major_brand"),
         QStringLiteral("-of"), QStringLiteral("json"), path})).object();
    const QJsonObject stream = root.value(QLatin1String("streams")).toArray().first().toObject();
    const QJsonObject format = root.value(QLatin1String("format")).toObject();
    // A field may arrive as a JSON string or as a number. Going through QVariant turns either into
    // an integer, and an absent field becomes 0.
    const auto number = [&](const char* key) { return stream.value(QLatin1String(key)).toVariant().toLongLong(); };
    AudioProbe result;
    result.formatName = format.value(QLatin1String("format_name")).toString();
    result.majorBrand = format.value(QLatin1String("tags")).toObject().value(QLatin1String("major_brand")).toString();
    result.codecName = stream.value(QLatin1String("codec_name")).toString();
    result.sampleRate = int(number("sample_rate"));
    result.channels = int(number("channels"));
    result.bitRate = number("bit_rate");
    result.durationTs = number("duration_ts");
    result.packets = number("nb_read_packets");
    EXPECT_FALSE(result.codecName.isEmpty()) << "no audio stream in " << path.toStdString();
    return result;
}

QByteArray decodedSamples(const QString& path)
{
    // Raw s16le to "-" writes bare interleaved samples to stdout, ready for byte comparison.
    // -nostdin keeps ffmpeg from reading the test's input.
    return run(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                          QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("s16le"),
                                          QStringLiteral("-")});
}

} // namespace lyrio::test
