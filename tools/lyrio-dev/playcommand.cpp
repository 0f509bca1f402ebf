// lyrio-dev play FILE... [--null-sink] [--shuffle] [--repeat] [--seek SECONDS]
//                        [--loudness Off|Track|Album|Auto] [--preamp DB] [--allow-clipping]
// Plays the files as a queue through the playback engine (--null-sink: into
// no device, as fast as they decode) with the loudness gain the window
// applies (default Auto, pre-amp 0 dB, clipping prevented; values from the
// loudness store, the files' tags or a quick analysis; the files form the
// library, so tracks tagged with one album are an album) and prints one line
// per event:
//   {"event":"started","path","duration","gain"} a track began to play, at
//                                                the gain described
//                                                ("−6.3 dB · album · analysed")
//   {"event":"ended","path","success","elapsed"} a track played to its end
//   {"event":"alert","text"}                     a message for the user
// --seek moves every track to SECONDS once it has started. It ends when the
// queue runs out or a failure stops it; as shuffle and repeat-all never run
// out, with either it ends after the queue's length plus one tracks.
#include "arguments.h"
#include "devjson.h"

#include "library/player.h"
#include "loudness/loudnesslibrary.h"
#include "loudness/loudnesssettings.h"
#include "platform/decodingfileplayer.h"
#include "platform/memorysettingsstore.h"
#include "playback/playbackengine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <functional>

namespace lyrio::dev {

namespace {

// Passes everything to the real player and reports each end of playback.
class ReportingPlayer final : public AudioFilePlayer {
public:
    using EndReport = std::function<void(bool success, double elapsed)>;

    ReportingPlayer(std::unique_ptr<AudioFilePlayer> inner, EndReport report)
        : m_inner(std::move(inner))
        , m_report(std::move(report))
    {
    }

    void setFinishedHandler(FinishedHandler handler) override
    {
        m_inner->setFinishedHandler([this, handler = std::move(handler)](AudioFilePlayer*, bool success) {
            // The engine queues its handling; reporting second queues the
            // report's follow-up behind it.
            if (handler)
                handler(this, success);
            m_report(success, m_inner->currentTime());
        });
    }
    bool play() override { return m_inner->play(); }
    void pause() override { m_inner->pause(); }
    void stop() override { m_inner->stop(); }
    double currentTime() const override { return m_inner->currentTime(); }
    void setCurrentTime(double seconds) override { m_inner->setCurrentTime(seconds); }
    double duration() const override { return m_inner->duration(); }
    bool isPlaying() const override { return m_inner->isPlaying(); }
    void setVolume(float volume) override { m_inner->setVolume(volume); }
    void setTrackGain(float gain) override { m_inner->setTrackGain(gain); }

private:
    std::unique_ptr<AudioFilePlayer> m_inner;
    EndReport m_report;
};

QString currentPath(const Player& player) { return player.current() ? player.current()->path() : QString(); }

} // namespace

int playCommand(Arguments& arguments)
{
    QList<Track> queue;
    bool nullSink = false;
    bool shuffle = false;
    bool repeat = false;
    std::optional<double> seek;
    MemorySettingsStore settings;
    LoudnessSettings loudnessSettings(settings);
    while (!arguments.atEnd()) {
        const QString argument = arguments.next();
        if (argument == QLatin1String("--null-sink")) {
            nullSink = true;
        } else if (argument == QLatin1String("--shuffle")) {
            shuffle = true;
        } else if (argument == QLatin1String("--repeat")) {
            repeat = true;
        } else if (argument == QLatin1String("--seek")) {
            bool ok = false;
            seek = arguments.value(argument).toDouble(&ok);
            if (!ok)
                throw CommandError(QStringLiteral("--seek needs a number of seconds"));
        } else if (argument == QLatin1String("--loudness")) {
            const auto mode = loudnessModeFromText(arguments.value(argument));
            if (!mode)
                throw CommandError(QStringLiteral("--loudness takes Off, Track, Album or Auto"));
            loudnessSettings.setMode(*mode);
        } else if (argument == QLatin1String("--preamp")) {
            bool ok = false;
            loudnessSettings.setPreamp(arguments.value(argument).toDouble(&ok));
            if (!ok)
                throw CommandError(QStringLiteral("--preamp needs a number of decibels"));
        } else if (argument == QLatin1String("--allow-clipping")) {
            loudnessSettings.setPreventClipping(false);
        } else if (argument.startsWith(QLatin1String("--"))) {
            throw CommandError(QStringLiteral("unknown option ") + argument);
        } else {
            const QFileInfo file(argument);
            const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
            queue.append(Track::read(url, false, QUrl())
                             .value_or(Track(url, file.fileName(), unknownArtist, unknownAlbum, 0, nullptr)));
        }
    }
    if (queue.isEmpty())
        throw CommandError(QStringLiteral("play needs at least one FILE"));

    SettingsStore::setStandard(&settings);
    Player player(QUrl(), settings);
    player.setLibrary(queue);
    LoudnessLibrary loudness(player, loudnessSettings);
    player.setShuffle(shuffle);
    player.setRepeatAll(repeat);

    const qsizetype endLimit = shuffle || repeat ? queue.size() + 1 : -1;
    qsizetype ends = 0;
    // After each event, once the engine has acted on it: stop when nothing
    // more will play.
    const auto checkDone = [&] {
        QTimer::singleShot(0, &player, [&] {
            if ((!player.loading() && !player.playing()) || ends == endLimit) {
                player.stopPlayback();
                QCoreApplication::quit();
            }
        });
    };
    const auto report = [&](bool success, double elapsed) {
        print(QJsonObject{{QStringLiteral("event"), QStringLiteral("ended")},
                          {QStringLiteral("path"), currentPath(player)},
                          {QStringLiteral("success"), success},
                          {QStringLiteral("elapsed"), elapsed}});
        ++ends;
        checkDone();
    };
    PlaybackEngine engine(player, [&](const QUrl& url) -> std::unique_ptr<AudioFilePlayer> {
        return std::make_unique<ReportingPlayer>(nullSink ? openNullAudioFilePlayer(url) : openAudioFilePlayer(url),
                                                 report);
    });
    engine.setTrackGainSource(std::bind_front(&LoudnessLibrary::linearGainFor, &loudness));

    QObject::connect(&player, &Player::loadingChanged, &player, [&] {
        if (player.loading())
            return;
        if (player.audio) {
            print(QJsonObject{{QStringLiteral("event"), QStringLiteral("started")},
                              {QStringLiteral("path"), currentPath(player)},
                              {QStringLiteral("duration"), player.duration()},
                              {QStringLiteral("gain"), loudness.currentGainText()}});
            if (seek)
                player.seek(*seek);
        }
        checkDone();
    });
    QObject::connect(&player, &Player::alertChanged, &player, [&] {
        if (player.alert())
            print(QJsonObject{{QStringLiteral("event"), QStringLiteral("alert")},
                              {QStringLiteral("text"), *player.alert()}});
    });

    player.play(queue.first(), queue);
    QCoreApplication::exec();
    SettingsStore::setStandard(nullptr);
    return 0;
}

} // namespace lyrio::dev
