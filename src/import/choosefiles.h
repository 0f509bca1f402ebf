#pragma once

#include "platform/openpanel.h"

namespace lyrio {

class Player;

// Shows the open panel titled "Add Music to Lyrio" (files and folders,
// several at once, starting in the Music folder) and adds what the user chose as an ordinary import.
// Cancelling, or confirming an empty choice, does nothing. Main thread;
// blocks in the panel's modal loop.
void chooseFiles(Player& player, OpenPanel& panel);

} // namespace lyrio
