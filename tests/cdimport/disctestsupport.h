#pragma once

#include "platform/memorysettingsstore.h"
#include "platform/openpanel.h"

namespace lyrio::test {

// A disc chooser that answers with what the test put in `answer` and keeps
// the requests it was shown.
class FakeChooser final : public OpenPanel {
public:
    QList<QUrl> run(const OpenPanelRequest& request) override
    {
        requests.append(request);
        return answer;
    }

    QList<QUrl> answer;
    QList<OpenPanelRequest> requests;
};

// Puts a memory store in place of the standard one for its life.
struct StandardStore {
    StandardStore() { SettingsStore::setStandard(&store); }
    ~StandardStore() { SettingsStore::setStandard(nullptr); }
    StandardStore(const StandardStore&) = delete;
    StandardStore& operator=(const StandardStore&) = delete;
    MemorySettingsStore store;
};

} // namespace lyrio::test
