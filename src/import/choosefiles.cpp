/*
 * Builds the panel request for adding music and hands what the user picked to the player.
 */
#include "import/choosefiles.h"

#include "library/player.h"
#include "platform/standardfolders.h"

namespace lyrio {

void chooseFiles(Player& player, OpenPanel& panel)
{
    OpenPanelRequest request;
    request.title = QStringLiteral("Add Music to Lyrio");
    request.startFolder = folders::music();
    request.files = true;
    request.folders = true;
    request.multiple = true;
    // The panel's result is passed on unfiltered; folders in it are not expanded here.
    player.add(panel.run(request), false, false);
}

} // namespace lyrio
