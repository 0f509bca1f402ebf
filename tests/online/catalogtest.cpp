/*
 * Tests the catalogue client against a local HTTP server and a clock the tests can control,
 * covering release searches, release lookups and front cover downloads. Searches and lookups are
 * rate limited, each taking a slot 1100 ms after the previous one, while cover requests go out at
 * once. A bad id or base address fails before any slot is used. Responses are sorted into error
 * kinds, bodies are capped at 8,000,000 bytes, redirects are followed at most ten times and only
 * to http or https, and a timeout or a cancellation ends a transfer.
 */
#include "online/boundedfetch.h"
#include "onlinetestsupport.h"
#include "waitfor.h"

#include <QTimer>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace lyrio::test {
namespace {

// Five releases. Only the three whose title equals cafe once case and accents are ignored should
// pass the search filter; Cafe (Deluxe) and Other must not.
const QByteArray searchAnswer = R"json({"created":"2024-01-01T00:00:00.000Z","count":5,"offset":0,"releases":[
  {"id":"5b11f4ce-a62d-471e-81fc-a69a8278c7da","score":100,"title":"CAFÉ","media":[{"format":"CD","track-count":9}]},
  {"id":"0da580f2-6768-498f-af9d-2becab3b4a81","score":97,"title":"Cafe (Deluxe)"},
  {"id":"b84ee12a-09ef-421b-82de-0441a926375b","score":90,"title":"cafe","media":null},
  {"id":"00000000-0000-0000-0000-000000000004","score":80,"title":"Café"},
  {"id":"00000000-0000-0000-0000-000000000005","score":70,"title":"Other"}]})json";

// Lookup answer with two media, holding two tracks and one track; the position members are
// ignored.
const QByteArray releaseAnswer = R"({"id":"5b11f4ce-a62d-471e-81fc-a69a8278c7da","title":"Café","media":[
  {"position":1,"tracks":[{"title":"One","position":1},{"title":"Two"}]},
  {"position":2,"tracks":[{"title":"Three"}]}]})";

using CatalogTest = CatalogFixture;

TEST_F(CatalogTest, SearchSendsTheEscapedQueryAndFiltersTitlesIgnoringCaseAndMarks)
{
    server.route("/ws/2/release", HttpResponse::json(searchAnswer));
    const auto found
        = await(catalog.releases(QStringLiteral("cafe"), QStringLiteral("Say \"Hi\" \\o/"), QStringLiteral("Track")));
    QStringList titles;
    for (const Catalog::Release& release : found)
        titles.append(release.title);
    // The order of the answer is kept, and only titles that match apart from case and marks
    // remain.
    EXPECT_EQ(titles, (QStringList { QStringLiteral("CAFÉ"), QStringLiteral("cafe"), QStringLiteral("Café") }));
    // The lowercase cafe release has media null, which stays absent.
    EXPECT_FALSE(found.at(1).media);

    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequest& request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    // The user agent carries the contact from the fixture's settings.
    EXPECT_EQ(request.headers.value("user-agent"), "Lyrio/1.6.1 (Linux music player; tester@example.org)");
    const QByteArray raw = request.query();
    EXPECT_TRUE(raw.startsWith("query=")) << raw.constData();
    EXPECT_TRUE(raw.endsWith("&fmt=json&limit=12")) << raw.constData();
    EXPECT_FALSE(raw.contains(' ') || raw.contains('"') || raw.contains('\\')) << raw.constData();
    // The search sends release, artist and recording clauses, each escaped.
    EXPECT_EQ(QUrlQuery(QString::fromLatin1(raw)).queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded),
        QStringLiteral("release:\"cafe\" AND artist:\"Say \\\"Hi\\\" \\\\o/\" AND recording:\"Track\""));
}

TEST_F(CatalogTest, LookupDecodesMediaAndTracks)
{
    server.route("/ws/2/release/" + releaseA.toLatin1(), HttpResponse::json(releaseAnswer));
    const Catalog::Release release = await(catalog.release(releaseA));
    EXPECT_EQ(release.title, QStringLiteral("Café"));
    ASSERT_TRUE(release.media);
    ASSERT_EQ(release.media->size(), 2);
    EXPECT_EQ(release.media->at(0).tracks->size(), 2);
    EXPECT_EQ(release.media->at(1).tracks->at(0).title, QStringLiteral("Three"));
    // The lookup adds inc=recordings and fmt=json to the release path.
    EXPECT_EQ(server.requests().first().target, "/ws/2/release/" + releaseA.toLatin1() + "?inc=recordings&fmt=json");
}

TEST_F(CatalogTest, CoverFollowsTheRedirectAndReturnsTheBytesUninspected)
{
    const QByteArray image = encodedImage(QSize(50, 50), "jpeg");
    server.route(coverPath(releaseA), HttpResponse::redirect("/images/" + releaseA.toLatin1() + ".jpg"));
    server.route(
        "/images/" + releaseA.toLatin1() + ".jpg", HttpResponse { 200, { { "Content-Type", "image/jpeg" } }, image });
    server.route(coverPath(releaseB), HttpResponse::withStatus(200, "<html>no image</html>"));
    // The cover follows the redirect and returns the image bytes.
    EXPECT_EQ(await(catalog.cover(releaseA)), image);
    // Even an HTML page comes back as it was received, so checking that the bytes are an image is
    // left to the caller.
    EXPECT_EQ(await(catalog.cover(releaseB)), QByteArray("<html>no image</html>"));
    // Cover requests never wait on the clock.
    EXPECT_TRUE(clock.sleepTargets().isEmpty());
}

TEST_F(CatalogTest, ClassifiesStatusesAndBodies)
{
    server.route(coverPath(releaseA), HttpResponse::withStatus(404, "missing"));
    server.route(coverPath(releaseB), HttpResponse::withStatus(500));
    server.route(coverPath(releaseC), HttpResponse::withStatus(403));
    server.route("/ws/2/release", HttpResponse::withStatus(204));
    server.route("/ws/2/release/" + releaseA.toLatin1(), HttpResponse::withStatus(200, "<html>maintenance</html>"));
    server.route("/ws/2/release/" + releaseB.toLatin1(), HttpResponse::withStatus(204));
    server.route("/release/00000000-0000-0000-0000-000000000204/front-500", HttpResponse::withStatus(204));

    // 404 means no cover, while 500 and 403 are bad responses.
    EXPECT_EQ(failureOf(catalog.cover(releaseA)), OnlineError::fileDoesNotExist);
    EXPECT_EQ(failureOf(catalog.cover(releaseB)), OnlineError::badServerResponse);
    EXPECT_EQ(failureOf(catalog.cover(releaseC)), OnlineError::badServerResponse);
    // A 204 or an HTML body where JSON is expected fails as decoding.
    EXPECT_EQ(
        failureOf(catalog.releases(QStringLiteral("a"), QStringLiteral("b"), std::nullopt)), OnlineError::decoding);
    EXPECT_EQ(failureOf(catalog.release(releaseA)), OnlineError::decoding);
    EXPECT_EQ(failureOf(catalog.release(releaseB)), OnlineError::decoding);
    // A 204 on a cover gives empty bytes instead of an error.
    EXPECT_EQ(await(catalog.cover(QStringLiteral("00000000-0000-0000-0000-000000000204"))), QByteArray());
}

TEST_F(CatalogTest, AcceptsABodyOfExactlyTheLimitAndRefusesOneByteMore)
{
    server.route(coverPath(releaseA), HttpResponse::withStatus(200, QByteArray(8'000'000, 'a')));
    server.route(coverPath(releaseB), HttpResponse::withStatus(200, QByteArray(8'000'001, 'a')));
    // Exactly 8,000,000 bytes are accepted, and one more byte is refused as a bad response.
    EXPECT_EQ(await(catalog.cover(releaseA)).size(), 8'000'000);
    EXPECT_EQ(failureOf(catalog.cover(releaseB)), OnlineError::badServerResponse);
}

TEST_F(CatalogTest, AbortsAnEndlessBodyOnceItPassesTheLimit)
{
    HttpResponse endless;
    endless.endless = true;
    server.route(coverPath(releaseA), endless);
    EXPECT_EQ(failureOf(catalog.cover(releaseA)), OnlineError::badServerResponse);
    // The client must close the connection itself, without waiting for an endless body to end.
    ASSERT_TRUE(waitFor([&] { return server.endlessClosedByClient(); }));
    // The limit plus what the two socket buffers of a loopback connection hold.
    EXPECT_LT(server.endlessBytesSent(), 24LL * 1024 * 1024);
}

TEST_F(CatalogTest, RefusesRedirectsToOtherSchemes)
{
    server.route(coverPath(releaseA), HttpResponse::redirect("file:///etc/passwd"));
    // A redirect to file: fails as a network error, and only the first request is ever sent.
    EXPECT_EQ(failureOf(catalog.cover(releaseA)), OnlineError::network);
    EXPECT_EQ(server.requests().size(), 1);

    // Redirects are allowed from http to http or https, whatever the case of the scheme. A move
    // from https down to http is refused, and so is any other scheme.
    const struct {
        const char* from;
        const char* to;
        bool followed;
    } cases[] = {
        { "http://a.org/x", "http://b.org/y", true },
        { "http://a.org/x", "https://b.org/y", true },
        { "https://a.org/x", "HTTPS://b.org/y", true },
        { "https://a.org/x", "http://a.org/x", false },
        { "http://a.org/x", "file:///etc/passwd", false },
        { "http://a.org/x", "ftp://a.org/x", false },
        { "https://a.org/x", "data:text/plain,x", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mayRedirect(QUrl(QString::fromUtf8(c.from)), QUrl(QString::fromUtf8(c.to))), c.followed)
            << c.from << " -> " << c.to;
    }
}

TEST_F(CatalogTest, FollowsEachRedirectWithOneRequest)
{
    // The services keep connections alive: a request sent twice on one
    // connection reaches the server twice.
    server.setKeepAlive(true);
    server.route("/images/front.jpg", HttpResponse::withStatus(200, "cover"));
    // Each redirect status costs exactly two requests, the original and its target.
    for (const int status : { 301, 302, 303, 307, 308 }) {
        server.route(coverPath(releaseA), HttpResponse::redirect("/images/front.jpg", status));
        const qsizetype before = server.requests().size();
        EXPECT_EQ(await(catalog.cover(releaseA)), QByteArray("cover")) << status;
        EXPECT_EQ(server.requests().size() - before, 2) << status;
    }

    // A catalogue address that redirects: both requests within one slot.
    server.route("/ws/2/release/" + releaseB.toLatin1(),
        HttpResponse::redirect("/ws/2/release/" + releaseA.toLatin1() + "?inc=recordings&fmt=json", 301));
    server.route("/ws/2/release/" + releaseA.toLatin1(), HttpResponse::json(releaseAnswer));
    const qsizetype before = server.requests().size();
    EXPECT_EQ(await(catalog.release(releaseB)).title, QStringLiteral("Café"));
    EXPECT_EQ(server.requests().size() - before, 2);
    EXPECT_EQ(server.requests().last().target, "/ws/2/release/" + releaseA.toLatin1() + "?inc=recordings&fmt=json");
    // There is one sleep target only, so following the redirect did not take a second rate-limit
    // slot.
    EXPECT_EQ(clock.sleepTargets().size(), 1);
}

TEST_F(CatalogTest, FollowsAtMostTenRedirects)
{
    server.route("/images/front.jpg", HttpResponse::withStatus(200, "cover"));
    // Builds a chain from /hop/2 to /hop/11, whose last hop points at the image. Starting at
    // /hop/3 takes ten redirects, and starting at /hop/2 takes eleven.
    for (int hop = 2; hop <= 11; ++hop) {
        const QByteArray next = hop == 11 ? QByteArray("/images/front.jpg") : "/hop/" + QByteArray::number(hop + 1);
        server.route("/hop/" + QByteArray::number(hop), HttpResponse::redirect(next, 302));
    }
    server.route(coverPath(releaseA), HttpResponse::redirect("/hop/3", 302)); // ten redirects
    server.route(coverPath(releaseB), HttpResponse::redirect("/hop/2", 302)); // eleven
    EXPECT_EQ(await(catalog.cover(releaseA)), QByteArray("cover"));
    EXPECT_EQ(failureOf(catalog.cover(releaseB)), OnlineError::network);
    // Only the chain of ten redirects reached the image.
    EXPECT_EQ(server.requestCount("/images/"), 1);
}

TEST_F(CatalogTest, SizeLimitAndTimeoutHoldAlongTheRedirects)
{
    // The body of the redirect response never ends, so the size limit is hit before the redirect
    // is followed, and the image is never requested.
    HttpResponse endlessRedirect = HttpResponse::redirect("/images/front.jpg", 302);
    endlessRedirect.endless = true;
    server.route(coverPath(releaseA), endlessRedirect);
    server.route("/images/front.jpg", HttpResponse::withStatus(200, QByteArray(8'000'001, 'a')));
    EXPECT_EQ(failureOf(catalog.cover(releaseA)), OnlineError::badServerResponse);
    EXPECT_EQ(server.requestCount("/images/"), 0);
    server.route(coverPath(releaseB), HttpResponse::redirect("/images/front.jpg", 302));
    // Following a plain redirect, the 8,000,001-byte body at its target also exceeds the limit.
    EXPECT_EQ(failureOf(catalog.cover(releaseB)), OnlineError::badServerResponse);

    // With a 300 ms timeout, the target of a 307 redirect answers only after 5 s. The timeout
    // holds across the redirect and fails as network.
    Catalog slow { options(300ms) };
    HttpResponse late = HttpResponse::withStatus(200, "cover");
    late.delay = 5s;
    server.route("/images/late.jpg", late);
    server.route(coverPath(releaseC), HttpResponse::redirect("/images/late.jpg", 307));
    EXPECT_EQ(failureOf(slow.cover(releaseC)), OnlineError::network);
}

TEST_F(CatalogTest, TransferErrorsReachTheCaller)
{
    Catalog slow { options(300ms) };
    HttpResponse late = HttpResponse::json(releaseAnswer);
    late.delay = 5s;
    server.route(coverPath(releaseA), late);
    EXPECT_EQ(failureOf(slow.cover(releaseA)), OnlineError::network);

    // The existing catalog picks up the changed setting, and a connection to an address with no
    // server fails as network.
    settings.setText(CatalogSettings::coverArtArchiveKey(), QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(failureOf(catalog.cover(releaseA)), OnlineError::network);
}

TEST_F(CatalogTest, CancellingDuringTheTransferEndsIt)
{
    HttpResponse late = HttpResponse::json(releaseAnswer);
    late.delay = 5s;
    server.route(coverPath(releaseA), late);
    CancellationToken cancel;
    QTimer::singleShot(100ms, [cancel] { cancel.cancel(); });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(failureOf(catalog.cover(releaseA, cancel)), OnlineError::cancelled);
    // Cancelling after 100 ms ends the 5 s transfer well before it would complete.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

TEST_F(CatalogTest, BadIdentifiersFailAtOnceWithoutUsingASlot)
{
    // nextRequest is the time of the next free slot, and requests that fail early must not move
    // it.
    const auto before = catalog.nextRequest();
    EXPECT_EQ(failureOf(catalog.release(QStringLiteral("abc"))), OnlineError::badURL);
    EXPECT_EQ(failureOf(catalog.cover(QStringLiteral("abc"))), OnlineError::badURL);
    settings.setText(CatalogSettings::musicBrainzKey(), QStringLiteral("ftp://example.org"));
    EXPECT_EQ(failureOf(catalog.releases(QStringLiteral("a"), QStringLiteral("b"), std::nullopt)), OnlineError::badURL);
    EXPECT_EQ(catalog.nextRequest(), before);
    EXPECT_TRUE(clock.sleepTargets().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CatalogTest, SpacesRateLimitedRequestsOnTheClock)
{
    server.route("/ws/2/release", HttpResponse::json(searchAnswer));
    server.route("/ws/2/release/" + releaseA.toLatin1(), HttpResponse::json(releaseAnswer));
    server.route(coverPath(releaseA), HttpResponse::withStatus(200, "cover"));
    // On the manual clock, time moves only on advance, so the slots can be checked exactly.
    clock.setManual(true);
    const auto t0 = clock.now();

    // Three rate-limited requests and a cover, all issued at the same moment.
    auto first = catalog.releases(QStringLiteral("cafe"), QStringLiteral("x"), std::nullopt);
    auto second = catalog.release(releaseA);
    auto third = catalog.releases(QStringLiteral("cafe"), QStringLiteral("y"), std::nullopt);
    auto cover = catalog.cover(releaseA);
    // The three rate-limited requests get slots 1100 ms apart starting at t0, and the cover gets
    // none, leaving the next free slot at t0 + 3300 ms.
    EXPECT_EQ(clock.sleepTargets(), (QList<MonotonicClock::Instant> { t0, t0 + 1100ms, t0 + 2200ms }));
    EXPECT_EQ(catalog.nextRequest(), t0 + 3300ms);

    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 2; }));
    // The first slot and the cover go out at once.
    EXPECT_EQ(server.requestCount("/release/"), 1); // the cover went out at once
    // At 1099 ms the second request still waits, and the last millisecond releases it.
    clock.advance(1099ms);
    EXPECT_FALSE(waitFor([&] { return server.requests().size() > 2; }, 100));
    clock.advance(1ms);
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 3; }));
    clock.advance(1100ms);
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 4; }));
    EXPECT_EQ(await(std::move(first)).size(), 3);
    EXPECT_EQ(await(std::move(second)).title, QStringLiteral("Café"));
    EXPECT_EQ(await(std::move(third)).size(), 3);
    EXPECT_EQ(await(std::move(cover)), QByteArray("cover"));

    // Five seconds after the last one, a request starts at once.
    clock.advance(5000ms);
    clock.setManual(false);
    const auto later = clock.now();
    (void)await(catalog.release(releaseA));
    EXPECT_EQ(clock.sleepTargets().last(), later);
    EXPECT_EQ(catalog.nextRequest(), later + 1100ms);
}

TEST_F(CatalogTest, CancellingWhileWaitingSendsNothingAndKeepsTheSlotUsed)
{
    server.route("/ws/2/release/" + releaseA.toLatin1(), HttpResponse::json(releaseAnswer));
    const auto t0 = clock.now();
    (void)await(catalog.release(releaseA));
    clock.setManual(true);
    CancellationToken cancel;
    // The second lookup waits for its slot and is cancelled while waiting. Nothing more reaches
    // the server, yet nextRequest moves to t0 + 2200 ms, so the cancelled request still used up
    // its slot.
    auto waiting = catalog.release(releaseA, cancel);
    QTimer::singleShot(20ms, [cancel] { cancel.cancel(); });
    EXPECT_EQ(failureOf(std::move(waiting)), OnlineError::cancelled);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(catalog.nextRequest(), t0 + 2200ms);
}

TEST(CatalogRealClock, RequestsIssuedTogetherStartAboutASecondApart)
{
    TestHttpServer server;
    MemorySettingsStore settings;
    settings.setText(CatalogSettings::musicBrainzKey(), server.baseAddress());
    server.route("/ws/2/release/" + releaseA.toLatin1(), HttpResponse::json(releaseAnswer));
    // Unlike the fixture, the default options use the real clock.
    Catalog::Options options;
    options.settings = &settings;
    Catalog catalog(options);
    const auto issued = std::chrono::steady_clock::now();
    auto first = catalog.release(releaseA);
    auto second = catalog.release(releaseA);
    (void)await(std::move(first));
    (void)await(std::move(second));
    ASSERT_EQ(server.requests().size(), 2);
    // The second cannot reach the server before its slot; the first one's
    // arrival includes connection set-up, so gaps between arrivals vary.
    EXPECT_LT(server.requests().at(0).arrived - issued, 1100ms);
    // The second request arrives no earlier than its slot 1100 ms after issue, and within a loose
    // upper bound.
    EXPECT_GE(server.requests().at(1).arrived - issued, 1100ms);
    EXPECT_LT(server.requests().at(1).arrived - issued, 3000ms);
}

} // namespace
} // namespace lyrio::test
