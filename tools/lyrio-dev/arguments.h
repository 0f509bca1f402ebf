#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace lyrio::dev {

// A usage or input error; main prints it as {"error": …} and exits non-zero.
class CommandError : public std::runtime_error {
public:
    explicit CommandError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Walks a subcommand's arguments: options with values and positionals.
class Arguments {
public:
    explicit Arguments(QStringList arguments) : m_arguments(std::move(arguments)) {}

    [[nodiscard]] bool atEnd() const { return m_position >= m_arguments.size(); }
    [[nodiscard]] QString next();
    // The value after an option; throws when it is missing.
    [[nodiscard]] QString value(const QString& option);

private:
    QStringList m_arguments;
    qsizetype m_position = 0;
};

using Command = int (*)(Arguments& arguments);

} // namespace lyrio::dev
