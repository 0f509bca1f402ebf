/*
 * Shows the portal's file chooser by calling OpenFile over D-Bus, then waits inside an invisible
 * modal dialog's event loop. The wait ends when the request object's Response signal arrives or
 * the call itself fails. Requests for both files and folders, and runs without a bus, go straight
 * to the fallback panel, as does any failed portal call. finish() stores the answer in m_answer
 * and closes the dialog, and ask() takes it and clears it. The filter types are streamed as D-Bus
 * structures and registered in the constructor, before any call.
 */
#include "platform/widgets/portalopenpanel.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QWidget>

namespace lyrio::portal {

// The portal's serialised file filter, a(sa(us)): a name and its rules,
// each a glob pattern (0) or a MIME type (1).
struct FilterRule {
    uint kind = 0;
    QString pattern;
};
struct Filter {
    QString name;
    QList<FilterRule> rules;
};

// Each rule goes out as a (us) structure, kind first, in the order the reading operator expects.
QDBusArgument& operator<<(QDBusArgument& argument, const FilterRule& rule)
{
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FilterRule& rule)
{
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}

// A filter goes out as the name followed by its rules as an array, each rule written by the rule
// operator.
QDBusArgument& operator<<(QDBusArgument& argument, const Filter& filter)
{
    argument.beginStructure();
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Filter& filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

} // namespace lyrio::portal

// These declarations let QVariant carry the types, which qDBusRegisterMetaType and
// QVariant::fromValue below rely on.
Q_DECLARE_METATYPE(lyrio::portal::FilterRule)
Q_DECLARE_METATYPE(lyrio::portal::Filter)

namespace lyrio {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// MIME types match whatever the name's case; the patterns serve a chooser
// that types files by content.
portal::Filter filterOf(const OpenPanelRequest& request)
{
    // MIME types come first with kind 1, then patterns with kind 0; for example, one type and two
    // patterns give three rules.
    portal::Filter filter { request.filterName, {} };
    for (const QString& type : request.mimeTypes)
        filter.rules.append({ 1, type });
    for (const QString& pattern : request.patterns())
        filter.rules.append({ 0, pattern });
    return filter;
}

QVariantMap optionsOf(const OpenPanelRequest& request, const QString& token)
{
    QVariantMap options {
        { QStringLiteral("handle_token"), token },
        { QStringLiteral("modal"), true },
        { QStringLiteral("multiple"), request.multiple },
        { QStringLiteral("directory"), request.folders },
    };
    if (!request.prompt.isEmpty())
        options.insert(QStringLiteral("accept_label"), request.prompt);
    // A path of bytes, terminated by a zero byte.
    if (!request.startFolder.isEmpty())
        options.insert(QStringLiteral("current_folder"), QByteArray(QFile::encodeName(request.startFolder) + '\0'));
    // With no MIME types, no filter is sent at all, whatever patterns the request has.
    if (!request.mimeTypes.isEmpty()) {
        const portal::Filter filter = filterOf(request);
        options.insert(QStringLiteral("filters"), QVariant::fromValue(QList<portal::Filter> { filter }));
        // The one filter is both offered and preselected.
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filter));
    }
    return options;
}

} // namespace

PortalOpenPanel::PortalOpenPanel(OpenPanel& fallback, QWidget* parent, QDBusConnection bus)
    : m_fallback(fallback)
    , m_parent(parent)
    , m_bus(std::move(bus))
{
    // These registrations have to happen before the first call that marshals filters.
    qDBusRegisterMetaType<portal::FilterRule>();
    qDBusRegisterMetaType<QList<portal::FilterRule>>();
    qDBusRegisterMetaType<portal::Filter>();
    qDBusRegisterMetaType<QList<portal::Filter>>();
}

QList<QUrl> PortalOpenPanel::run(const OpenPanelRequest& request)
{
    // The portal's directory option picks folders only, so a request for both files and folders
    // goes to the fallback.
    if (m_bus.isConnected() && !(request.files && request.folders)) {
        // A null answer means the portal call failed. An empty list means the user cancelled, and
        // it is returned as is, without the fallback.
        if (std::optional<QList<QUrl>> answer = ask(request))
            return *answer;
    }
    return m_fallback.run(request);
}

std::optional<QList<QUrl>> PortalOpenPanel::ask(const OpenPanelRequest& request)
{
    // The portal names the request after our connection and the token; the
    // answer is listened for before asking, so none can come too early.
    const QString token = QStringLiteral("lyrio") + QString::number(++m_requests);
    // The unique name ":1.42" becomes "1_42": the leading colon is dropped and the dots are
    // replaced.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    listen(path + QStringLiteral("/request/") + sender + QLatin1Char('/') + token);

    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.portal.FileChooser"), QStringLiteral("OpenFile"));
    call << parentWindow() << request.title << optionsOf(request, token);

    // Stands in for the chooser, which lives in another process: modal, so
    // the window takes no input until the answer comes.
    QDialog waiting(m_parent);
    waiting.setAttribute(Qt::WA_DontShowOnScreen);
    waiting.setModal(true);
    m_waiting = &waiting;
    // The answer starts as an empty list, so a dialog that ends without finish() gives an empty
    // choice rather than the fallback.
    m_answer = QList<QUrl>();
    // The watcher is parented to the dialog, so it is deleted when ask() returns. The call times
    // out after five seconds, and that timeout arrives as an error.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), &waiting);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        // When the returned handle differs from the predicted one, listening moves to the returned
        // handle.
        if (reply.isError())
            finish(std::nullopt);
        else if (reply.value().path() != m_handle)
            listen(reply.value().path());
    });
    // Runs a nested event loop until finish() calls done().
    waiting.exec();
    // Stops listening, so a late response is not taken for the next request.
    listen(QString());
    return std::exchange(m_answer, std::nullopt);
}

QString PortalOpenPanel::parentWindow() const
{
    // Only X11 windows are named, as "x11:" followed by the window id in hex; for example, id
    // 0x3a00004 gives "x11:3a00004". On any other platform the parent is sent empty.
    if (!m_parent || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:") + QString::number(m_parent->window()->winId(), 16);
}

void PortalOpenPanel::listen(const QString& handle)
{
    const QString response = QStringLiteral("Response");
    if (!m_handle.isEmpty())
        m_bus.disconnect(service, m_handle, requestInterface, response, this, SLOT(responded(QDBusMessage)));
    m_handle = handle;
    // Only the portal's own connection is heard: the name's owner is the
    // only sender a response is taken from.
    if (!m_handle.isEmpty())
        m_bus.connect(service, m_handle, requestInterface, response, this, SLOT(responded(QDBusMessage)));
}

void PortalOpenPanel::responded(const QDBusMessage& response)
{
    const QList<QVariant> arguments = response.arguments();
    if (arguments.size() < 2)
        return;
    QList<QUrl> chosen;
    // 0: chosen; 1: cancelled; 2: ended otherwise.
    if (arguments.at(0).toUInt() == 0) {
        // On success the second argument is a map of results, whose "uris" entry lists the chosen
        // files.
        const QVariantMap results = qdbus_cast<QVariantMap>(arguments.at(1));
        for (const QString& uri : results.value(QStringLiteral("uris")).toStringList()) {
            const QUrl url(uri);
            // Non-local URIs are dropped, so a choice made only of those ends as an empty list.
            if (url.isLocalFile())
                chosen.append(url);
        }
    }
    finish(chosen);
}

void PortalOpenPanel::finish(std::optional<QList<QUrl>> answer)
{
    m_answer = std::move(answer);
    if (m_waiting)
        m_waiting->done(QDialog::Accepted);
}

} // namespace lyrio
