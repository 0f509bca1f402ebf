#pragma once

#include <QString>

#include <exception>
#include <string>

namespace lyrio {

// A failure of the catalogue client, the artwork store or their transfers,
// thrown by their coroutines. The first three kinds are the client's own;
// the others stand for the platform's network, decoding and file errors,
// which callers pass on unchanged.
class OnlineError : public std::exception {
public:
    enum Kind {
        badURL,              // an address could not be formed; an identifier is not a UUID
        fileDoesNotExist,    // the service answered 404; no cover was found
        badServerResponse,   // not HTTP, a status outside 200–299, or a body over the limit
        network,             // the transfer failed (no connection, timeout, refused redirect)
        cancelled,           // the caller's cancellation token was cancelled
        decoding,            // an answer is not the JSON expected
        fileReadCorruptFile, // an image could not be read, or is too large to read safely
        fileWriteUnknown,    // an image could not be encoded
        fileWrite,           // an artwork file could not be written or deleted
    };

    // `description` replaces the kind's standard text when given.
    explicit OnlineError(Kind kind, const QString& description = {});

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The user-facing description, a full sentence.
    [[nodiscard]] QString description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

    // The kind's name as written above ("badURL").
    [[nodiscard]] static QString kindName(Kind kind);

private:
    Kind m_kind;
    QString m_description;
    std::string m_utf8;
};

} // namespace lyrio
