#include "online/boundedfetch.h"

#include "online/onlineerror.h"

#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>
#include <optional>

namespace lyrio {

namespace {

constexpr std::chrono::milliseconds cancelPollInterval { 50 };
constexpr int maxRedirects = 10;
// What the network layer may hold unread before it stops reading the socket.
constexpr qint64 readBufferSize = 256 * 1024;

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

enum class Stop { none, tooLarge, cancelled };

// The state of one transfer, updated by the reply's signals.
struct Transfer {
    QNetworkReply* reply;
    qint64 maxBodySize;
    QByteArray body;
    Stop stop = Stop::none;

    void abort(Stop reason)
    {
        if (stop != Stop::none)
            return;
        stop = reason;
        // Aborting emits finished() at once, which would resume the waiting
        // coroutine and end this frame inside the signal handler that called
        // us; the queued abort runs from the event loop instead. Until then
        // nothing more is read, and the reply buffers at most readBufferSize.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }

    void readAvailable()
    {
        while (stop == Stop::none && reply->bytesAvailable() > 0) {
            // One byte past the limit is enough to know the body is too long.
            body += reply->read(maxBodySize + 1 - body.size());
            if (body.size() > maxBodySize)
                abort(Stop::tooLarge);
        }
    }

    void checkDeclaredLength()
    {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBodySize)
            abort(Stop::tooLarge);
    }
};

OnlineError transferError(const QNetworkReply& reply)
{
    // The manager reports its own transfer timeout as a cancellation.
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return OnlineError(OnlineError::network, QStringLiteral("The request timed out."));
    return OnlineError(OnlineError::network, reply.errorString());
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request of the chain: the body of a final answer, or the address a
// redirect points to.
struct Hop {
    QByteArray body;
    std::optional<QUrl> redirect;
};

QCoro::Task<Hop> fetchHop(
    QNetworkAccessManager& manager, const QUrl& url, const FetchOptions& options, const CancellationToken& cancel)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", options.userAgent.toUtf8());
    // Qt 6.4 sends a request it follows a redirect for a second time on the
    // same connection: the catalogue would count two requests, outside the
    // spacing. The chain is followed here instead.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(options.transferTimeout.count()));

    const std::unique_ptr<QNetworkReply, DeleteLater> reply(manager.get(request));
    reply->setReadBufferSize(readBufferSize);
    Transfer transfer { reply.get(), options.maxBodySize, {}, Stop::none };

    // Receives the reply's signals for as long as this frame lives.
    QObject receiver;
    QObject::connect(
        reply.get(), &QNetworkReply::metaDataChanged, &receiver, [&transfer] { transfer.checkDeclaredLength(); });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &receiver, [&transfer] { transfer.readAvailable(); });
    QTimer cancelPoll;
    QObject::connect(&cancelPoll, &QTimer::timeout, &receiver, [&transfer, &cancel] {
        if (cancel.isCancelled())
            transfer.abort(Stop::cancelled);
    });
    cancelPoll.start(cancelPollInterval);

    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    cancelPoll.stop();
    transfer.readAvailable();

    if (transfer.stop == Stop::cancelled)
        throw OnlineError(OnlineError::cancelled);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError && transfer.stop == Stop::none)
            throw transferError(*reply);
        throw OnlineError(OnlineError::badServerResponse);
    }
    const int code = status.toInt();
    const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (isRedirect(code) && target.isValid() && transfer.stop == Stop::none) {
        if (reply->error() != QNetworkReply::NoError)
            throw transferError(*reply);
        co_return Hop { {}, url.resolved(target.toUrl()) };
    }
    if (code == 404)
        throw OnlineError(OnlineError::fileDoesNotExist);
    if (code < 200 || code > 299 || transfer.stop == Stop::tooLarge)
        throw OnlineError(OnlineError::badServerResponse);
    if (reply->error() != QNetworkReply::NoError)
        throw transferError(*reply);
    co_return Hop { transfer.body, std::nullopt };
}

} // namespace

bool mayRedirect(const QUrl& from, const QUrl& to)
{
    const QString scheme = to.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && from.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}

QCoro::Task<QByteArray> fetchBounded(
    QNetworkAccessManager& manager, QUrl url, FetchOptions options, CancellationToken cancel)
{
    if (cancel.isCancelled())
        throw OnlineError(OnlineError::cancelled);
    for (int redirects = 0;; ++redirects) {
        Hop hop = co_await fetchHop(manager, url, options, cancel);
        if (!hop.redirect)
            co_return hop.body;
        if (redirects == maxRedirects)
            throw OnlineError(OnlineError::network, QStringLiteral("The request was redirected too many times."));
        if (!hop.redirect->isValid() || !mayRedirect(url, *hop.redirect))
            throw OnlineError(OnlineError::network, QStringLiteral("The request was redirected to an unsafe address."));
        url = *hop.redirect;
    }
}

} // namespace lyrio
