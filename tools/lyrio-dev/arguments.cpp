/*
 * Hands out a command's arguments in order, throwing CommandError when none is left; value names
 * the option in its error.
 */
#include "arguments.h"

namespace lyrio::dev {

QString Arguments::next()
{
    if (atEnd())
        throw CommandError(QStringLiteral("missing argument"));
    return m_arguments.at(m_position++);
}

QString Arguments::value(const QString& option)
{
    if (atEnd())
        throw CommandError(QStringLiteral("%1 needs a value").arg(option));
    return next();
}

} // namespace lyrio::dev
