/*
 * Looks up a disc's AccurateRip answer and hands each ripped track its verdict. fetchAccurateRip
 * builds the address from `base` and the disc's path, fetches with a size cap, and parses the
 * body; every failure except a missing file ends as `unavailable`. verify finds each track's
 * 0-based position among the disc's audio tracks and passes it, with the track's v1 and v2, to
 * accurateRipVerdict.
 */
#include "cdimport/accurateripclient.h"

#include "cdimport/discids.h"
#include "cdimport/discrip.h"
#include "online/boundedfetch.h"
#include "online/onlineerror.h"

#include <QUrl>

namespace lyrio {

QCoro::Task<AccurateRipAnswer> fetchAccurateRip(
    QNetworkAccessManager& manager, QString base, DiscIds ids, QString userAgent, CancellationToken cancel)
{
    const QString separator = base.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    const QUrl url(base + separator + ids.accurateRipPath());
    // No request is made for a malformed or non-http(s) address, an empty host, or a disc without
    // audio tracks.
    if (!url.isValid() || (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https"))
        || url.host().isEmpty() || ids.accurateRipTracks == 0)
        co_return AccurateRipAnswer {};
    FetchOptions options;
    options.userAgent = userAgent;
    // A disc's answer holds a few hundred bytes per pressing.
    options.maxBodySize = 1'000'000;
    try {
        QCoro::Task<QByteArray> fetch = fetchBounded(manager, url, options, cancel);
        const QByteArray body = co_await fetch;
        const auto blocks = parseAccurateRipAnswer(body, ids);
        // A body that does not parse as this disc's blocks is `unavailable`, not `notInDatabase`.
        co_return blocks ? AccurateRipAnswer { AccurateRipAnswer::found, *blocks } : AccurateRipAnswer {};
    } catch (const OnlineError& error) {
        // Any other OnlineError falls through to the `unavailable` below.
        if (error.kind() == OnlineError::fileDoesNotExist)
            co_return AccurateRipAnswer { AccurateRipAnswer::notInDatabase, {} };
    }
    co_return AccurateRipAnswer {};
}

void verify(DiscRip& disc, const AccurateRipAnswer& answer)
{
    const QList<CDTocTrack> audio = disc.toc.audioTracks();
    for (TrackRip& track : disc.tracks) {
        // A track whose number is not among the audio tracks gets audio.size() as its index.
        const auto index = std::find_if(audio.begin(), audio.end(), [&](const CDTocTrack& t) {
            return t.number == track.number;
        }) - audio.begin();
        // A failed read is checked first, so it is `unavailable` even when the database lacks the
        // disc.
        if (track.error || answer.status == AccurateRipAnswer::unavailable)
            track.accurateRip = AccurateRipVerdict { AccurateRipResult::unavailable, std::nullopt };
        else if (answer.status == AccurateRipAnswer::notInDatabase)
            track.accurateRip = AccurateRipVerdict { AccurateRipResult::notInDatabase, std::nullopt };
        else
            track.accurateRip = accurateRipVerdict(answer.blocks, index, track.accurateRipV1, track.accurateRipV2);
    }
}

} // namespace lyrio
