#include "platform/openpanel.h"

#include <QMimeDatabase>

namespace lyrio {

QStringList OpenPanelRequest::patterns() const
{
    const QMimeDatabase types;
    QStringList result;
    for (const QString& name : mimeTypes) {
        for (const QString& pattern : types.mimeTypeForName(name).globPatterns()) {
            if (!result.contains(pattern))
                result.append(pattern);
        }
    }
    return result;
}

QString OpenPanelRequest::nameFilter() const
{
    const QStringList all = patterns();
    if (all.isEmpty())
        return {};
    return filterName + QStringLiteral(" (") + all.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace lyrio
