#pragma once

#include "model/cdencoding.h"
#include "model/cdtrackmetadata.h"

#include <QHash>
#include <QList>
#include <QUrl>

namespace lyrio {

// One import request waiting in Player::pending.
struct ImportJob {
    QList<QUrl> urls;
    bool restoring = false;
    bool recovering = false;
    QHash<QUrl, CDTrackMetadata> disc; // non-empty only for an audio-CD job
    CDEncoding encoding = CDEncoding::aiff;
    // The formats its folder scan and reads take.
    FormatSet formats = FormatSet::standard;
};

// Progress of a running audio-CD import job.
struct DiscProgress {
    int completed = 0;
    int total = 0;

    friend bool operator==(const DiscProgress&, const DiscProgress&) = default;
};

// Starts the import run that works through Player::pending. Implemented by
// the import layer and installed into the Player by whoever assembles it.
class ImportRunner {
public:
    virtual ~ImportRunner() = default;
    // Called on the main thread with Player::importing just set to true.
    virtual void startRun() = 0;
};

} // namespace lyrio
