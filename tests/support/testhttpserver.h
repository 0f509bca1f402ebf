#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <utility>

class QTcpSocket;

namespace lyrio::test {

// One request as the server received it.
struct HttpRequest {
    QByteArray method;
    QByteArray target; // path and query exactly as sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    std::chrono::steady_clock::time_point arrived;

    [[nodiscard]] QByteArray path() const;
    [[nodiscard]] QByteArray query() const;
};

// What the server answers. Every answer closes the connection unless the
// server keeps connections alive.
struct HttpResponse {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Wait this long before answering at all.
    std::chrono::milliseconds delay { 0 };
    // Send a body without a length, in chunks, until the client hangs up.
    bool endless = false;

    [[nodiscard]] static HttpResponse json(const QByteArray& body);
    [[nodiscard]] static HttpResponse withStatus(int status, const QByteArray& body = {});
    [[nodiscard]] static HttpResponse redirect(const QByteArray& location, int status = 307);
};

// A real HTTP/1.1 server on 127.0.0.1 with a free port, serving answers set
// per path. Unknown paths answer 404. Runs on the thread's event loop.
class TestHttpServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit TestHttpServer(QObject* parent = nullptr);

    // "http://127.0.0.1:<port>"
    [[nodiscard]] QString baseAddress() const;
    // Answers requests for `path` (without query).
    void route(const QByteArray& path, Handler handler);
    void route(const QByteArray& path, const HttpResponse& response);

    // Answers with "Connection: keep-alive" and reads further requests on the
    // same connection, as the real services do; requests arriving there
    // before an answer went out are counted too.
    void setKeepAlive(bool keepAlive) { m_keepAlive = keepAlive; }

    [[nodiscard]] const QList<HttpRequest>& requests() const { return m_requests; }
    [[nodiscard]] qsizetype requestCount(const QByteArray& pathPrefix) const;
    // Body bytes sent by the last endless answer, and whether the client hung
    // up on it (rather than the server's safety limit ending it).
    [[nodiscard]] qint64 endlessBytesSent() const { return m_endlessSent; }
    [[nodiscard]] bool endlessClosedByClient() const { return m_endlessClosedByClient; }

private:
    void accept();
    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const HttpResponse& response);
    void streamEndless(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QByteArray, Handler> m_routes;
    QList<HttpRequest> m_requests;
    qint64 m_endlessSent = 0;
    bool m_endlessClosedByClient = false;
    bool m_keepAlive = false;
};

} // namespace lyrio::test
