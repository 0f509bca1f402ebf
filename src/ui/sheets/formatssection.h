#pragma once

#include "ui/sheets/preferenceswindow.h"

class QCheckBox;

namespace lyrio {

class Player;

// The Preferences window's file formats: whether imports also take FLAC
// and Opus files, with what turning it off does. The check box saves the
// setting at once; the Player must outlive the section.
class FormatsSection : public PreferencesSection {
    Q_OBJECT

public:
    explicit FormatsSection(Player& player, QWidget* parent = nullptr);

    [[nodiscard]] QCheckBox* flacAndOpusBox() const { return m_flacAndOpus; }

private:
    Player& m_player;
    QCheckBox* m_flacAndOpus;
};

} // namespace lyrio
