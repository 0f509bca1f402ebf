/*
 * Shows the library's modal dialogs one at a time, driven by flags in LibraryState. On every
 * dialogsChanged, present() opens the rename sheet, the remove confirmation or the recovery
 * confirmation, in that priority, unless a dialog is already open. Each dialog deletes itself on
 * close. Its finished handler clears m_current, resets the state that asked for it and, if the
 * user confirmed, acts through the Player and LibraryActions.
 */
#include "ui/shell/librarydialogs.h"

#include "import/removal.h"
#include "library/player.h"
#include "ui/browsing/libraryactions.h"
#include "ui/sheets/batchrenamesheet.h"
#include "ui/state/librarystate.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace lyrio {

LibraryDialogs::LibraryDialogs(LibraryState& state, LibraryActions& actions, QWidget* window)
    : QObject(window)
    , m_state(state)
    , m_actions(actions)
    , m_window(window)
{
    connect(&state, &LibraryState::dialogsChanged, this, &LibraryDialogs::present);
}

void LibraryDialogs::present()
{
    // With a dialog already open, a new request is picked up only on a later dialogsChanged.
    if (m_current)
        return;
    if (m_state.batchEditor())
        showRenameSheet();
    else if (m_state.confirmDelete())
        showRemoveConfirmation();
    else if (m_state.confirmRecovery())
        showRecoveryConfirmation();
}

void LibraryDialogs::showRenameSheet()
{
    auto* sheet = new BatchRenameSheet(m_state.batchEditor(), m_state.batchName, m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Each keystroke is stored back in batchName, which is where the sheet takes its starting
    // text.
    connect(sheet->field(), &QLineEdit::textChanged, this, [this](const QString& text) { m_state.batchName = text; });
    connect(sheet, &QDialog::finished, this, [this, sheet](int result) {
        if (result == QDialog::Accepted)
            applyRename(sheet->name());
        // m_current is cleared before the state is reset, so that present() can open another
        // dialog if that reset emits dialogsChanged.
        m_current.clear();
        m_state.setBatchEditor(std::nullopt);
    });
    m_current = sheet;
    sheet->open();
}

void LibraryDialogs::applyRename(const QString& name)
{
    // The field is read before it is cleared; with no editor set, nothing is renamed.
    if (const auto field = m_state.batchEditor())
        m_state.player().rename(*field, m_state.actionTracks, name, !m_state.actionIncludesWholeAlbums);
    m_state.setBatchEditor(std::nullopt);
    // The rename may leave the open album with no tracks, which closeAlbumIfGone checks.
    m_actions.closeAlbumIfGone();
}

void LibraryDialogs::showRemoveConfirmation()
{
    const qsizetype count = m_state.actionTracks.size();
    // The title counts the tracks: 1 gives "Remove 1 track?" and 3 gives "Remove 3 tracks?".
    auto* box = new QMessageBox(QMessageBox::Warning,
                                QStringLiteral("Remove ") % QString::number(count)
                                    % (count == 1 ? QStringLiteral(" track?") : QStringLiteral(" tracks?")),
                                QString(), QMessageBox::Cancel, m_window);
    // The title doubles as the main text, so the question also appears inside the box.
    box->setText(box->windowTitle());
    box->setInformativeText(QStringLiteral(
        "Copies in Music/Lyrio go to the Trash. Original files outside that folder stay where they are."));
    QPushButton* remove = box->addButton(QStringLiteral("Remove Tracks"), QMessageBox::DestructiveRole);
    // Return must not trash files the user has not looked at twice.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        // Only the Remove button confirms; Cancel, Escape or any other close counts as declining.
        const bool confirmed = box->clickedButton() == remove;
        m_current.clear();
        m_state.setConfirmDelete(false);
        if (!confirmed)
            return;
        lyrio::remove(m_state.player(), m_state.actionTracks, true);
        // After a removal the tile selection is emptied and the open album is checked in case it
        // is gone.
        m_state.setSelectedTiles({});
        m_actions.closeAlbumIfGone();
    });
    m_current = box;
    box->open();
}

void LibraryDialogs::showRecoveryConfirmation()
{
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Recover Music/Lyrio Copies?"), QString(),
                                QMessageBox::Cancel, m_window);
    box->setText(box->windowTitle());
    box->setInformativeText(
        QStringLiteral("Add audio files still in Music/Lyrio, including copies previously removed from the library."));
    QPushButton* scan = box->addButton(QStringLiteral("Scan Music/Lyrio"), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::finished, this, [this, box, scan] {
        // As with removal, only the scan button confirms; any other way of closing scans nothing.
        const bool confirmed = box->clickedButton() == scan;
        m_current.clear();
        m_state.setConfirmRecovery(false);
        if (confirmed)
            m_state.player().add({m_state.player().importRoot()}, false, true);
    });
    m_current = box;
    box->open();
}

} // namespace lyrio
