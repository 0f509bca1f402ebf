#pragma once

#include <QObject>
#include <QPointer>

#include <QMessageBox>
class QWidget;

namespace lyrio {

class Player;

// Shows the Player's alert text in a message box titled "Lyrio" with one
// "OK" over the window; any dismissal clears the alert. A later alert
// replaces the text of one still shown.
class AlertPresenter : public QObject {
    Q_OBJECT

public:
    AlertPresenter(Player& player, QWidget* window);

    // The box on screen, if any.
    [[nodiscard]] QMessageBox* box() const { return m_box; }

private:
    void show();

    Player& m_player;
    QWidget* m_window;
    QPointer<QMessageBox> m_box;
};

} // namespace lyrio
