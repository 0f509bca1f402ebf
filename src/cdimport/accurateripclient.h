#pragma once

#include "cdimport/accuraterip.h"
#include "platform/cancellation.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class QNetworkAccessManager;

namespace lyrio {

struct DiscIds;
struct DiscRip;

// What the AccurateRip database said about a disc.
struct AccurateRipAnswer {
    enum Status {
        found, // a trustworthy answer: its blocks
        notInDatabase, // the database has no such disc (404)
        unavailable, // offline, failed, or an answer that cannot be trusted
    };
    Status status = unavailable;
    QList<QList<AccurateRipEntry>> blocks;
};

// Asks `base` + "/" + ids.accurateRipPath(). Never throws: a failure of any
// kind is `unavailable`, so an offline or broken lookup never blocks an
// import; a cancelled one is `unavailable` too. `base` must be an http(s)
// address. Main thread; `manager` must outlive the call.
[[nodiscard]] QCoro::Task<AccurateRipAnswer> fetchAccurateRip(
    QNetworkAccessManager& manager, QString base, DiscIds ids, QString userAgent, CancellationToken cancel = {});

// Gives every track of `disc` its verdict from `answer`. A track whose read
// failed for good is never verified: it is `unavailable`.
void verify(DiscRip& disc, const AccurateRipAnswer& answer);

} // namespace lyrio
