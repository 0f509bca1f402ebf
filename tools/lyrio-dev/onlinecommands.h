#pragma once

#include "arguments.h"

#include "online/catalogrecords.h"
#include "online/onlineerror.h"
#include "platform/blockingwait.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

namespace lyrio::dev {

// A release {"id","title","media":[{"tracks":[{"title"}]}]} ("media" and
// "tracks" left out when absent).
[[nodiscard]] QJsonObject releaseJson(const CatalogRelease& release);

[[nodiscard]] inline CommandError commandError(const OnlineError& error)
{
    return CommandError(OnlineError::kindName(error.kind()) + QStringLiteral(": ") + error.description());
}

// Runs an online operation to its end; its OnlineError becomes a
// CommandError reading "<kind>: <description>".
template <typename T> T runOnline(QCoro::Task<T>&& task)
{
    try {
        return waitForTask(std::move(task));
    } catch (const OnlineError& error) {
        throw commandError(error);
    }
}

} // namespace lyrio::dev
