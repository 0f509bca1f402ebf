/*
 * Turns a request's MIME types and extra patterns into the single file-name filter a dialog shows.
 */
#include "platform/openpanel.h"

#include <QMimeDatabase>

namespace lyrio {

QStringList OpenPanelRequest::patterns() const
{
    const QMimeDatabase types;
    QStringList result;
    for (const QString& name : mimeTypes)
        result.append(types.mimeTypeForName(name).globPatterns());
    result.append(extraPatterns);
    // Keeps the first copy of each pattern, so types sharing a glob list it once.
    result.removeDuplicates();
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
