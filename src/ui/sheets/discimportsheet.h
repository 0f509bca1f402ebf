#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace lyrio {

class ArtworkLibrary;
class DiscImport;
class DiscTrackRow;
class OpenPanel;
class Player;
class SettingsStore;
class Spinner;

// The "Import Audio CD" sheet, 560 × 460, over the DiscImport logic: the
// header with a button for each drive that holds an audio CD (found off the
// main thread when the sheet shows or comes back to the front) and the
// source button, the album, artist, format and cover choices, the track list
// with the lookup controls and status line, and the footer. Escape cancels,
// Return imports. Tracks of a mounted disc are handed over and the sheet
// closes at once; a drive or an image is read while the sheet stays open,
// each track's line telling where it stands and then its verdict, until
// "Done". Cancelling while it reads stops the import, which keeps nothing,
// and closes the sheet once it has stopped. Window-modal over its parent.
// Main thread only; the models, the chooser and the store must outlive it.
class DiscImportSheet : public QDialog {
    Q_OBJECT

public:
    DiscImportSheet(Player& player, ArtworkLibrary& artwork, OpenPanel& chooser, SettingsStore& settings,
                    QWidget* parent = nullptr);
    ~DiscImportSheet() override;

    [[nodiscard]] DiscImport& logic() const { return *m_import; }

    [[nodiscard]] QLabel* subtitle() const { return m_subtitle; }
    [[nodiscard]] QPushButton* sourceButton() const { return m_source; }
    // One per drive with an audio CD, in the order found.
    [[nodiscard]] QList<QPushButton*> driveButtons() const { return m_driveButtons; }
    [[nodiscard]] QLineEdit* albumField() const { return m_album; }
    [[nodiscard]] QLineEdit* artistField() const { return m_artist; }
    [[nodiscard]] QComboBox* formatPicker() const { return m_format; }
    [[nodiscard]] QCheckBox* coverBox() const { return m_cover; }
    [[nodiscard]] QLabel* selectionLabel() const { return m_selection; }
    [[nodiscard]] QPushButton* findButton() const { return m_find; }
    [[nodiscard]] QPushButton* releasesButton() const { return m_releases; }
    [[nodiscard]] QLabel* statusLine() const { return m_status; }
    [[nodiscard]] QList<DiscTrackRow*> trackRows() const { return m_rows; }
    [[nodiscard]] QPushButton* selectAllButton() const { return m_selectAll; }
    [[nodiscard]] QPushButton* selectNoneButton() const { return m_selectNone; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] QPushButton* importButton() const { return m_importButton; }

public Q_SLOTS:
    // While a disc is read: cancels the import and closes once it stopped.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildMetadata();
    QWidget* buildTracks();
    QWidget* buildFooter();
    void rebuildRows();
    void rebuildDrives();
    void refresh();
    void refreshReleases();
    void refreshProgress();
    void ripEnded();
    void importOrClose();
    [[nodiscard]] bool ripping() const;
    [[nodiscard]] QString ripStatus() const;
    [[nodiscard]] QString sourceText() const;
    void applyColours();

    std::unique_ptr<DiscImport> m_import;
    QLabel* m_subtitle = nullptr;
    QHBoxLayout* m_drives = nullptr;
    QList<QPushButton*> m_driveButtons;
    QPushButton* m_source = nullptr;
    QLineEdit* m_album = nullptr;
    QLineEdit* m_artist = nullptr;
    QComboBox* m_format = nullptr;
    QCheckBox* m_cover = nullptr;
    QLabel* m_selection = nullptr;
    Spinner* m_spinner = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_releases = nullptr;
    QLabel* m_status = nullptr;
    QStackedWidget* m_list = nullptr;
    QWidget* m_rowsHolder = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<DiscTrackRow*> m_rows;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_selectNone = nullptr;
    QPushButton* m_cancel = nullptr;
    QFrame* m_divider = nullptr;
    QPushButton* m_importButton = nullptr;
    QList<QWidget*> m_secondary;
    bool m_ripped = false; // a disc was read: the sheet shows the verdicts until closed
    bool m_closing = false; // cancelled while reading: closes once the import stopped
};

} // namespace lyrio
