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
    std::chrono::milliseconds transferTimeout { 20000 };
    // Largest body accepted, in bytes.
    qint64 maxBodySize = 8'000'000;
};

// GETs an http(s) URL and returns the whole body. Redirects (301, 302, 303,
// 307, 308) are followed with one request each, to http or https only, never
// from https to http, and at most ten times. Every answer of the chain is
// read as it arrives and its transfer aborted as soon as it passes the size
// limit, so no more than the limit (plus one network buffer) is ever held;
// the timeout and the cancellation hold for every request of the chain.
// Throws OnlineError: fileDoesNotExist for status 404; badServerResponse for
// an answer that is not HTTP, another status outside 200–299, or a body over
// the limit; network when a transfer fails or stalls, or a redirect is
// refused; cancelled when `cancel` is cancelled during a transfer (checked
// every 50 ms).
// Main thread only; `manager` must outlive the call.
[[nodiscard]] QCoro::Task<QByteArray> fetchBounded(
    QNetworkAccessManager& manager, QUrl url, FetchOptions options, CancellationToken cancel);

// Whether a redirect from one address to the other is followed: to https,
// or from http to http.
[[nodiscard]] bool mayRedirect(const QUrl& from, const QUrl& to);

} // namespace lyrio
