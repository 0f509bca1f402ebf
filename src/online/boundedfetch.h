#pragma once

#include "platform/cancellation.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;

namespace lyrio {

struct FetchOptions {
    QString userAgent;
    // Longest time without any progress of the transfer.
    std::chrono::milliseconds transferTimeout{20000};
    // Largest body accepted, in bytes.
    qint64 maxBodySize = 8'000'000;
};

// GETs an http(s) URL and returns the whole body. Redirects are followed,
// never to a less safe scheme and at most ten times. The body is read as it
// arrives and the transfer is aborted as soon as it passes the limit, so no
// more than the limit (plus one network buffer) is ever held.
// Throws OnlineError: fileDoesNotExist for status 404; badServerResponse for
// an answer that is not HTTP, another status outside 200–299, or a body over
// the limit; network when the transfer fails or stalls; cancelled when
// `cancel` is cancelled during the transfer (checked every 50 ms).
// Main thread only; `manager` must outlive the call.
[[nodiscard]] QCoro::Task<QByteArray> fetchBounded(QNetworkAccessManager& manager, QUrl url, FetchOptions options,
                                                   CancellationToken cancel);

} // namespace lyrio
