/*
 * Carries one of two failure kinds as an exception, with a user-facing text for each.
 */
#pragma once

#include <QString>

#include <stdexcept>

namespace lyrio {

// The system's own failure, thrown by decoding, playback and encoding.
class PlaybackError : public std::exception {
public:
    enum Kind { invalidAudio, output };

    explicit PlaybackError(Kind kind) : m_kind(kind) {}

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The user-facing description.
    [[nodiscard]] QString description() const { return description(m_kind); }
    [[nodiscard]] static QString description(Kind kind)
    {
        return kind == invalidAudio ? QStringLiteral("The audio could not be decoded.")
                                    : QStringLiteral("The audio output could not start.");
    }
    // Returns the same sentence as description() for the kind, as a literal so it needs no
    // allocation; the two texts have to change together.
    const char* what() const noexcept override
    {
        return m_kind == invalidAudio ? "The audio could not be decoded." : "The audio output could not start.";
    }

private:
    Kind m_kind;
};

} // namespace lyrio
