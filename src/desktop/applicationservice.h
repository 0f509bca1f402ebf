#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QUrl>
#include <QVariantMap>

namespace lyrio {

// Lyrio's application id: its single-instance name on the session bus, and
// the name of its desktop entry and metainfo.
inline const QString applicationId = QStringLiteral("org.lyrio.Lyrio");
inline const QString applicationPath = QStringLiteral("/org/lyrio/Lyrio");

// The running instance's side of org.freedesktop.Application on
// /org/lyrio/Lyrio: later launches (and the desktop) hand it files to open or
// ask it to come forward. Main thread.
class ApplicationService final : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    using QObject::QObject;

    // As the adaptor calls them. `uris` are file URLs (percent-encoded);
    // anything else refuses the whole call with a D-Bus error.
    void activate();
    void open(const QStringList& uris);
    void activateAction(const QString& name);

Q_SIGNALS:
    // The desktop asked for the window.
    void activated();
    // Files to open, as local file URLs, in the order given.
    void opened(const QList<QUrl>& files);
};

class ApplicationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(ApplicationService* service);

public Q_SLOTS:
    void Activate(const QVariantMap& platform_data);
    void Open(const QStringList& uris, const QVariantMap& platform_data);
    void ActivateAction(const QString& action_name, const QVariantList& parameter, const QVariantMap& platform_data);

private:
    ApplicationService& m_service;
};

// How a launch went when it looked for a running Lyrio.
struct Launch {
    enum class Outcome {
        // This process holds the name and serves `service` on it.
        primary,
        // No session bus: this process runs on its own.
        standalone,
        // A running Lyrio took the files (or the request to come forward).
        handedOver,
        // A running Lyrio holds the name but did not answer in time. The
        // request may still reach it later, so the files must not be opened
        // here as well.
        noAnswer,
    };
    Outcome outcome;
    // The bus's error, for noAnswer.
    QString error;
};

// Claims the application id for `service`, or hands `files` over to the
// instance that holds it (Open, or Activate without files) and waits up to
// `timeoutMs` for its answer. The service object is registered before the
// name is taken, so a request queued while the name was being taken is
// delivered.
[[nodiscard]] Launch claimInstance(QDBusConnection bus, ApplicationService& service, const QList<QUrl>& files,
                                   int timeoutMs = 5000);

} // namespace lyrio
