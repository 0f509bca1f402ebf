#pragma once

#include "platform/colorscheme.h"

namespace lyrio {

// The freedesktop portal's "color-scheme" setting (0 no preference, 1 dark,
// 2 light), followed while running. Without a session bus or a portal, and
// until the first answer, the preference is taken from the lightness of the
// application palette the platform theme gave.
class PortalColorScheme final : public ColorSchemeSource {
    Q_OBJECT

public:
    explicit PortalColorScheme(QObject* parent = nullptr);

    [[nodiscard]] std::optional<bool> prefersDark() const override;

private:
    void take(const QVariant& value);

    std::optional<bool> m_portal;
    bool m_answered = false;
    bool m_paletteDark = false;
};

} // namespace lyrio
