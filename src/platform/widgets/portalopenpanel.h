#pragma once

#include "platform/openpanel.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

#include <optional>

class QDBusMessage;
class QDialog;
class QWidget;

namespace lyrio {

// OpenPanel on the desktop's file chooser portal
// (org.freedesktop.portal.FileChooser), which shows the desktop's own
// chooser, with `fallback` where the desktop offers none. The portal chooses
// files or folders, never both at once, so a request for both goes to
// `fallback` too. While the portal's chooser is open the application takes
// no input, as under a modal dialog. Main thread only.
class PortalOpenPanel final : public QObject, public OpenPanel {
    Q_OBJECT

public:
    PortalOpenPanel(
        OpenPanel& fallback, QWidget* parent = nullptr, QDBusConnection bus = QDBusConnection::sessionBus());

    QList<QUrl> run(const OpenPanelRequest& request) override;

private Q_SLOTS:
    void responded(const QDBusMessage& response);

private:
    // The portal's answer; nothing when the portal did not answer at all.
    std::optional<QList<QUrl>> ask(const OpenPanelRequest& request);
    [[nodiscard]] QString parentWindow() const;
    void listen(const QString& handle);
    void finish(std::optional<QList<QUrl>> answer);

    OpenPanel& m_fallback;
    QWidget* m_parent;
    QDBusConnection m_bus;
    QString m_handle;
    QPointer<QDialog> m_waiting;
    std::optional<QList<QUrl>> m_answer;
    int m_requests = 0;
};

} // namespace lyrio
