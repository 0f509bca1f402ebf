#pragma once

#include "platform/colorscheme.h"

class QDBusVariant;

namespace lyrio {

// The freedesktop portal's "color-scheme" setting (0 no preference, 1 dark,
// 2 light), read once asynchronously and followed through SettingChanged.
// Without a session bus or a portal, and until the first answer, the
// preference is taken from the lightness of the application palette the
// platform theme gave.
class PortalColorScheme final : public ColorSchemeSource {
    Q_OBJECT

public:
    explicit PortalColorScheme(QObject* parent = nullptr);

    [[nodiscard]] std::optional<bool> prefersDark() const override;

private Q_SLOTS:
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void take(const QVariant& value);

    std::optional<bool> m_portal;
    bool m_answered = false;
    bool m_paletteDark = false;
};

} // namespace lyrio
