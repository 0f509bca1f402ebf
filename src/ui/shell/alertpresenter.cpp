/*
 * Mirrors the Player's optional alert in a single message box. show() opens a box for a new alert,
 * replaces the text of a box that is already open, or closes the box when the alert clears.
 * Dismissing the box clears the alert in turn.
 */
#include "ui/shell/alertpresenter.h"

#include "library/player.h"

#include <QMessageBox>

namespace lyrio {

AlertPresenter::AlertPresenter(Player& player, QWidget* window)
    : QObject(window)
    , m_player(player)
    , m_window(window)
{
    connect(&player, &Player::alertChanged, this, &AlertPresenter::show);
    // Covers an alert that was already set before construction.
    show();
}

void AlertPresenter::show()
{
    const auto& alert = m_player.alert();
    if (!alert) {
        if (m_box)
            m_box->close();
        return;
    }
    if (m_box) {
        m_box->setText(*alert);
        return;
    }
    m_box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Lyrio"), *alert, QMessageBox::Ok, m_window);
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    m_box->setWindowModality(Qt::WindowModal);
    connect(m_box, &QMessageBox::finished, this, [this] {
        // A later alert needs a box of its own, not this closing one.
        m_box.clear();
        // The check skips setAlert when the alert was already cleared, which is what closed the
        // box in the first place.
        if (m_player.alert())
            m_player.setAlert(std::nullopt);
    });
    m_box->open();
}

} // namespace lyrio
