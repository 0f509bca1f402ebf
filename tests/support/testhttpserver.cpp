/*
 * Runs a small HTTP/1.1 server on the loopback address for tests. accept connects each socket to
 * readRequest, which buffers bytes per socket, takes out every complete request head, records it
 * and finds its handler by path. The response then goes to answer, either at once or after its
 * delay. answer writes the status line and headers, then either a fixed body or, for endless
 * responses, hands over to streamEndless, which keeps the socket's write queue filled until the
 * client leaves or the safety limit is reached. The endless counters belong to the server, so they
 * describe only the latest endless answer.
 */
#include "testhttpserver.h"

#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>

namespace lyrio::test {

namespace {

// The size of each endless write, and the queue level streamEndless keeps topped up to.
constexpr qint64 endlessChunk = 64 * 1024;
// An endless answer stops here if the client never hangs up.
constexpr qint64 endlessSafetyLimit = 256LL * 1024 * 1024;

// A status not listed here still goes out with its number, followed by the generic phrase
// "Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

QByteArray HttpRequest::path() const
{
    // For a target "/a/b?x=1", the path is "/a/b" and the query is "x=1". Without a '?', the query
    // is empty.
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? target : target.left(mark);
}

QByteArray HttpRequest::query() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

HttpResponse HttpResponse::json(const QByteArray& body)
{
    HttpResponse response;
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    response.body = body;
    return response;
}

HttpResponse HttpResponse::withStatus(int status, const QByteArray& body)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

HttpResponse HttpResponse::redirect(const QByteArray& location, int status)
{
    HttpResponse response;
    response.status = status;
    response.headers.append(std::pair<QByteArray, QByteArray>("Location", location));
    return response;
}

TestHttpServer::TestHttpServer(QObject* parent)
    : QObject(parent)
{
    // Port 0 lets the system pick a free port, which baseAddress later reads back through
    // serverPort.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the test server cannot listen");
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
}

QString TestHttpServer::baseAddress() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort());
}

void TestHttpServer::route(const QByteArray& path, Handler handler)
{
    // Inserting replaces any earlier handler for the same path.
    m_routes.insert(path, std::move(handler));
}

void TestHttpServer::route(const QByteArray& path, const HttpResponse& response)
{
    // The response is captured by value, so every request to the path gets the same answer.
    route(path, [response](const HttpRequest&) { return response; });
}

qsizetype TestHttpServer::requestCount(const QByteArray& pathPrefix) const
{
    return std::count_if(m_requests.cbegin(), m_requests.cend(),
        [&](const HttpRequest& request) { return request.path().startsWith(pathPrefix); });
}

void TestHttpServer::accept()
{
    // Takes every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // The socket deletes itself after the client hangs up. A delayed answer whose socket is
        // gone is then dropped, because the timer's context object is that socket.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
    }
}

void TestHttpServer::readRequest(QTcpSocket* socket)
{
    // Bytes left over from earlier readyRead signals are kept in a dynamic "buffer" property, so a
    // head split across reads is parsed once it is complete.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (qsizetype end; (end = buffer.indexOf("\r\n\r\n")) >= 0;) {
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        // Without keep-alive, only the first head on a connection is recorded and answered, and
        // later ones are discarded.
        if (socket->property("answered").toBool())
            continue;
        if (!m_keepAlive)
            socket->setProperty("answered", true);
        const QList<QByteArray> lines = head.split('\n');
        HttpRequest request;
        request.arrived = std::chrono::steady_clock::now();
        // "GET /x?y HTTP/1.1" gives the method GET and the target "/x?y". value() yields an empty
        // array for any missing part.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            // colon > 0 skips lines without a header name. Trimming removes the '\r' left by
            // splitting on '\n'.
            if (colon > 0)
                request.headers.insert(
                    lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        m_requests.append(request);

        const auto route = m_routes.constFind(request.path());
        const HttpResponse response = route == m_routes.cend() ? HttpResponse::withStatus(404) : (*route)(request);
        if (response.delay.count() > 0)
            QTimer::singleShot(response.delay, socket, [this, socket, response] { answer(socket, response); });
        else
            answer(socket, response);
    }
    socket->setProperty("buffer", buffer);
}

void TestHttpServer::answer(QTcpSocket* socket, const HttpResponse& response)
{
    // An endless body has no length, so its connection is always closed and the client can only
    // see its end by the connection ending.
    const bool keepAlive = m_keepAlive && !response.endless;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
        + (keepAlive ? "\r\nConnection: keep-alive\r\n" : "\r\nConnection: close\r\n");
    if (!response.endless)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    socket->write(head + "\r\n");
    if (!response.endless) {
        socket->write(response.body);
        if (!keepAlive)
            socket->disconnectFromHost();
        return;
    }
    // Reset for each endless answer, so the getters report only the latest one.
    m_endlessSent = 0;
    m_endlessClosedByClient = false;
    // Each bytesWritten refills the queue, keeping roughly one chunk pending instead of buffering
    // the whole stream.
    connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { streamEndless(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this] { m_endlessClosedByClient = true; });
    streamEndless(socket);
}

void TestHttpServer::streamEndless(QTcpSocket* socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_endlessSent >= endlessSafetyLimit) {
        // This removes the connections whose receiver or context is the server, among them the
        // disconnected handler. The hang-up that follows therefore leaves m_endlessClosedByClient
        // false.
        socket->disconnect(this);
        socket->disconnectFromHost();
        return;
    }
    // With nothing pending, one 64 KiB chunk is queued and the loop stops. With 10 KiB pending,
    // one more chunk is added.
    while (socket->bytesToWrite() < endlessChunk) {
        socket->write(QByteArray(endlessChunk, 'x'));
        m_endlessSent += endlessChunk;
    }
}

} // namespace lyrio::test
