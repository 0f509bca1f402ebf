#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QWidget;

namespace lyrio {

class LibraryActions;
class LibraryState;

// Presents the window's batch dialogs from its state and carries them out:
// the batch rename sheet while `batchEditor` is set, the remove
// confirmation while `confirmDelete`, the recovery confirmation while
// `confirmRecovery`. Any dismissal clears the flag that showed it.
class LibraryDialogs : public QObject {
    Q_OBJECT

public:
    LibraryDialogs(LibraryState& state, LibraryActions& actions, QWidget* window);

    // The dialog on screen, if any.
    [[nodiscard]] QDialog* current() const { return m_current; }

private:
    void present();
    void showRenameSheet();
    void showRemoveConfirmation();
    void showRecoveryConfirmation();
    void applyRename(const QString& name);

    LibraryState& m_state;
    LibraryActions& m_actions;
    QWidget* m_window;
    QPointer<QDialog> m_current;
};

} // namespace lyrio
