#pragma once

#include "localcatalog.h"
#include "online/catalog.h"
#include "online/catalogaddresses.h"
#include "online/onlineerror.h"
#include "platform/blockingwait.h"
#include "platform/memorysettingsstore.h"
#include "testhttpserver.h"
#include "testimages.h"

#include <QCoro/QCoroTask>
#include <QImage>

#include <gtest/gtest.h>

#include <optional>

namespace lyrio::test {

// Runs a task to its end on the event loop and returns its result.
template <typename T> T await(QCoro::Task<T>&& task)
{
    return waitForTask(std::move(task));
}

// The kind of OnlineError a task ends with; absent when it succeeds.
template <typename T> std::optional<OnlineError::Kind> failureOf(QCoro::Task<T>&& task)
{
    try {
        waitForTask(std::move(task));
    } catch (const OnlineError& error) {
        return error.kind();
    }
    return std::nullopt;
}

// A catalogue on a fake clock whose base addresses point at a local server.
class CatalogFixture : public ::testing::Test, protected LocalCatalog {
};

inline const QString releaseA = QStringLiteral("5b11f4ce-a62d-471e-81fc-a69a8278c7da");
inline const QString releaseB = QStringLiteral("0DA580F2-6768-498F-AF9D-2BECAB3B4A81");
inline const QString releaseC = QStringLiteral("b84ee12a-09ef-421b-82de-0441a926375b");

inline QByteArray coverPath(const QString& id)
{
    return "/release/" + id.toLatin1() + "/front-500";
}

} // namespace lyrio::test
