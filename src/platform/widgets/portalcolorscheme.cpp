/*
 * Starts from the palette's lightness and switches to the portal's value once the setting first
 * answers with a number. changed() is emitted only when the effective answer actually moves.
 */
#include "platform/widgets/portalcolorscheme.h"

#include "platform/widgets/portalsetting.h"

#include <QGuiApplication>
#include <QPalette>

namespace lyrio {

PortalColorScheme::PortalColorScheme(QObject* parent)
    : ColorSchemeSource(parent)
    , m_paletteDark(QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5)
{
    auto* setting
        = new PortalSetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), this);
    connect(setting, &PortalSetting::valueChanged, this, &PortalColorScheme::take);
}

std::optional<bool> PortalColorScheme::prefersDark() const
{
    // Before any answer, or when the portal answers "no preference", the palette's guess holds, so
    // the result is never empty.
    if (m_answered && m_portal)
        return m_portal;
    return m_paletteDark;
}

void PortalColorScheme::take(const QVariant& value)
{
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (!ok)
        return;
    const std::optional<bool> before = prefersDark();
    m_answered = true;
    // Any number other than 1 or 2 counts as no preference.
    m_portal = scheme == 1 ? std::optional(true) : scheme == 2 ? std::optional(false) : std::nullopt;
    if (prefersDark() != before)
        Q_EMIT changed();
}

} // namespace lyrio
