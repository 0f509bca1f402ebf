/*
 * Lays out the audio CD import dialog over a DiscImport object it owns, and keeps every widget in
 * step with that object's state. User edits go straight to DiscImport setters and slots.
 * DiscImport's change signals come back to refresh, rebuildRows, rebuildDrives or refreshReleases,
 * which repaint from its getters. The rip's progress and finished signals drive the per-track
 * lines. Two flags, m_ripped and m_closing, put a reading phase on top of the review phase: once a
 * read starts the choices lock and the footer button becomes Done, and Cancel waits for the rip to
 * stop before closing.
 */
#include "ui/sheets/discimportsheet.h"

#include "cdimport/discimport.h"
#include "cdimport/discsource.h"
#include "ui/controls/icons.h"
#include "ui/controls/palette.h"
#include "ui/controls/spinner.h"
#include "ui/sheets/disctrackrow.h"
#include "ui/sheets/sheetdecor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lyrio {

namespace {

// The dialog is fixed at this size, and the track section is the only part that stretches to fill
// it.
constexpr QSize sheetSize(560, 460);
constexpr int margin = 22;
constexpr int sectionSpacing = 16;
constexpr int headerSpacing = 14;
constexpr int tileSide = 54;
constexpr qreal tileSymbol = 29;
constexpr int boxMargin = 13;
constexpr qreal emptySymbol = 24;
// Text sizes in pixels: the second-level title, headline, callout, caption.
constexpr int titlePixels = 17;
constexpr int headlinePixels = 13;
constexpr int calloutPixels = 12;
constexpr int captionPixels = 10;

QFont sized(QFont font, int pixels, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QString countText(qsizetype count)
{
    return QString::number(count);
}

// Pluralises only on exactly one: 1 gives "1 track", while 0 and 2 give "0 tracks" and "2 tracks".
QString tracksText(qsizetype count)
{
    return countText(count) + (count == 1 ? QStringLiteral(" track") : QStringLiteral(" tracks"));
}

// A drive's button: "Audio CD", or with its device's name when there are
// several drives to tell apart.
QString driveTitle(const QString& drive, bool several)
{
    // fileName keeps only the last path part, so a drive at /dev/sr0 gives a button reading "Audio
    // CD (sr0)" when several drives are listed.
    const QString name = QFileInfo(drive).fileName();
    return several ? QStringLiteral("Audio CD (") + name + QLatin1Char(')') : QStringLiteral("Audio CD");
}

} // namespace

// Builds the four sections top to bottom, with a divider before the footer, and then wires the
// signals. The closing calls fill the widgets from the logic's starting state, since no change
// signal has fired yet; rebuildRows also ends in refresh.
DiscImportSheet::DiscImportSheet(Player& player, ArtworkLibrary& artwork, OpenPanel& chooser,
                                 SettingsStore& settings, QWidget* parent)
    : QDialog(parent)
    , m_import(std::make_unique<DiscImport>(player, artwork, chooser, settings))
{
    setWindowTitle(QStringLiteral("Import Audio CD"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetSize);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(margin, margin, margin, margin);
    stack->setSpacing(sectionSpacing);
    stack->addWidget(buildHeader());
    stack->addWidget(buildMetadata());
    stack->addWidget(buildTracks(), 1);
    m_divider = new QFrame(this);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Plain);
    stack->addWidget(m_divider);
    stack->addWidget(buildFooter());

    DiscImport* logic = m_import.get();
    connect(logic, &DiscImport::rowsChanged, this, &DiscImportSheet::rebuildRows);
    // Each of these simple state changes repaints the whole sheet through refresh, which reads
    // everything again from the logic rather than patching one widget.
    for (const auto signal : {&DiscImport::statusChanged, &DiscImport::lookingUpChanged, &DiscImport::discNameChanged,
                              &DiscImport::albumChanged, &DiscImport::artistChanged, &DiscImport::fetchCoverChanged,
                              &DiscImport::encodingChanged})
        connect(logic, signal, this, &DiscImportSheet::refresh);
    connect(logic, &DiscImport::mediumChoicesChanged, this, &DiscImportSheet::refreshReleases);
    connect(logic, &DiscImport::drivesChanged, this, &DiscImportSheet::rebuildDrives);
    // These connect to the rip object that DiscImport exposes, so per-track progress and the end
    // of a read reach the sheet directly.
    connect(&logic->rip(), &DiscRipImport::progressChanged, this, &DiscImportSheet::refreshProgress);
    connect(&logic->rip(), &DiscRipImport::finished, this, &DiscImportSheet::ripEnded);
    // The outcome shows here, not a second time over the window.
    logic->rip().setAlerting(false);
    applyColours();
    rebuildRows();
    refreshReleases();
}

// Defined here, where DiscImport is a complete type, so the unique_ptr can destroy it.
DiscImportSheet::~DiscImportSheet() = default;

QWidget* DiscImportSheet::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(headerSpacing);
    auto* tile = new SymbolView(QStringLiteral("opticaldisc"), tileSymbol, true, header);
    tile->setFixedSize(tileSide, tileSide);
    row->addWidget(tile);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Import Audio CD"), header);
    title->setFont(sized(title->font(), titlePixels, QFont::Bold));
    m_subtitle = new QLabel(header);
    m_secondary.append(m_subtitle);
    column->addStretch(1);
    column->addWidget(title);
    column->addWidget(m_subtitle);
    column->addStretch(1);
    row->addLayout(column);
    row->addStretch(1);

    m_drives = new QHBoxLayout;
    m_drives->setSpacing(8);
    row->addLayout(m_drives);
    m_source = new QPushButton(header);
    m_source->setAutoDefault(false);
    m_source->setAccessibleDescription(
        QStringLiteral("A mounted audio CD, a folder of its tracks, or a disc image (.cue, .toc, .nrg)"));
    m_source->setToolTip(m_source->accessibleDescription());
    // The sheet learns what chooseDisc did only through the change signals connected in the
    // constructor.
    connect(m_source, &QPushButton::clicked, this, [this] { m_import->chooseDisc(); });
    row->addWidget(m_source);
    return header;
}

void DiscImportSheet::rebuildDrives()
{
    // Drive buttons are discarded and made again on every list change, so the drive path captured
    // in each lambda always matches its button.
    qDeleteAll(m_driveButtons);
    m_driveButtons.clear();
    const QStringList& drives = m_import->drives();
    for (const QString& drive : drives) {
        // All buttons share the several flag: with two drives both show their device names, and
        // with one the plain label appears.
        auto* button = new QPushButton(driveTitle(drive, drives.size() > 1), this);
        button->setAutoDefault(false);
        button->setAccessibleName(QStringLiteral("Read the audio CD in ") + QFileInfo(drive).fileName());
        button->setToolTip(drive);
        connect(button, &QPushButton::clicked, this, [this, drive] { m_import->openDisc(drive); });
        m_drives->addWidget(button);
        m_driveButtons.append(button);
    }
    // The drives come before "Choose…" in the tab order, as on the screen.
    QWidget* previous = m_driveButtons.isEmpty() ? nullptr : m_driveButtons.first();
    for (QPushButton* button : std::as_const(m_driveButtons)) {
        if (button != previous)
            setTabOrder(previous, button);
        previous = button;
    }
    if (previous)
        setTabOrder(previous, m_source);
    // New buttons still need the tinted disc icon and refresh's enabled state, neither of which
    // they have when created.
    applyColours();
    refresh();
}

QWidget* DiscImportSheet::buildMetadata()
{
    auto* box = new RoundedBox(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(boxMargin, boxMargin, boxMargin, boxMargin);
    column->setSpacing(11);

    // One labelled field: the field carries the name for screen readers and
    // the caption labels it, so that the caption is not read on its own.
    const auto field = [box](const QString& label, QLineEdit*& edit) {
        auto* holder = new QVBoxLayout;
        holder->setSpacing(5);
        auto* caption = new QLabel(label, box);
        caption->setFont(sized(caption->font(), calloutPixels, QFont::DemiBold));
        edit = new QLineEdit(box);
        edit->setAccessibleName(label);
        edit->setPlaceholderText(QStringLiteral("Optional"));
        caption->setBuddy(edit);
        holder->addWidget(caption);
        holder->addWidget(edit);
        return holder;
    };
    auto* names = new QHBoxLayout;
    names->setSpacing(14);
    names->addLayout(field(QStringLiteral("Album"), m_album), 1);
    names->addLayout(field(QStringLiteral("Artist"), m_artist), 1);
    column->addLayout(names);
    // textEdited fires only on user typing, so refresh writing the logic's album back with setText
    // does not echo into setAlbum.
    connect(m_album, &QLineEdit::textEdited, m_import.get(), &DiscImport::setAlbum);
    connect(m_artist, &QLineEdit::textEdited, m_import.get(), &DiscImport::setArtist);

    auto* choices = new QHBoxLayout;
    choices->setSpacing(12);
    auto* formatLabel = new QLabel(QStringLiteral("Format"), box);
    m_format = new QComboBox(box);
    m_format->setAccessibleName(QStringLiteral("Format"));
    formatLabel->setBuddy(m_format);
    for (const CDEncoding encoding : m_import->offeredEncodings())
        m_format->addItem(storedText(encoding), QVariant::fromValue(int(encoding)));
    connect(m_format, &QComboBox::activated, this, [this](int index) {
        m_import->setEncoding(static_cast<CDEncoding>(m_format->itemData(index).toInt()));
    });
    m_cover = new QCheckBox(QStringLiteral("Download cover if available"), box);
    // toggled also fires on programmatic changes, which is why refresh blocks this box's signals
    // while it sets the state.
    connect(m_cover, &QCheckBox::toggled, m_import.get(), &DiscImport::setFetchCover);
    choices->addWidget(formatLabel);
    choices->addWidget(m_format);
    choices->addStretch(1);
    choices->addWidget(m_cover);
    column->addLayout(choices);
    return box;
}

QWidget* DiscImportSheet::buildTracks()
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* tracks = new QLabel(QStringLiteral("Tracks"), section);
    tracks->setFont(sized(tracks->font(), headlinePixels, QFont::DemiBold));
    m_selection = new QLabel(section);
    m_selection->setFont(sized(m_selection->font(), captionPixels));
    m_secondary.append(m_selection);
    m_spinner = new Spinner(section);
    m_spinner->setAccessibleName(QStringLiteral("Searching"));
    m_find = new QPushButton(QStringLiteral("Find Track Names"), section);
    m_find->setAutoDefault(false);
    connect(m_find, &QPushButton::clicked, this, [this] { m_import->lookup(); });
    m_releases = new QPushButton(QStringLiteral("Matching Releases"), section);
    m_releases->setAutoDefault(false);
    auto* menu = new QMenu(m_releases);
    // Lets the menu, which is a separate window, take the button's palette and font so it matches
    // the sheet.
    menu->setAttribute(Qt::WA_WindowPropagation);
    m_releases->setMenu(menu);
    header->addWidget(tracks);
    header->addWidget(m_selection);
    header->addStretch(1);
    header->addWidget(m_spinner);
    header->addWidget(m_find);
    header->addWidget(m_releases);
    column->addLayout(header);

    m_status = new QLabel(section);
    m_status->setFont(sized(m_status->font(), calloutPixels));
    m_status->setWordWrap(true);
    m_secondary.append(m_status);
    column->addWidget(m_status);

    auto* box = new RoundedBox(section);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 4, 0, 4);
    // Page 0 is the empty-state placeholder and page 1 the scrolling rows; rebuildRows picks one
    // depending on whether there are any rows.
    m_list = new QStackedWidget(box);
    boxLayout->addWidget(m_list);

    auto* empty = new QWidget(m_list);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(8);
    auto* symbol = new SymbolView(QStringLiteral("music.note.list"), emptySymbol, false, empty);
    // qCeil of 24 is 24, so the symbol sits in a 28 by 28 square.
    symbol->setFixedSize(qCeil(emptySymbol) + 4, qCeil(emptySymbol) + 4);
    auto* none = new QLabel(QStringLiteral("No tracks selected"), empty);
    none->setFont(sized(none->font(), calloutPixels, QFont::DemiBold));
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(symbol, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(none, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_list->addWidget(empty);

    auto* scroll = new QScrollArea(m_list);
    scroll->setAccessibleName(QStringLiteral("Tracks"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_rowsHolder = new QWidget(scroll);
    m_rowsHolder->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_rowsHolder);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // The trailing stretch keeps rows packed at the top. rebuildRows inserts row i at index i, so
    // every row lands before the stretch.
    m_rowsLayout->addStretch(1);
    scroll->setWidget(m_rowsHolder);
    m_list->addWidget(scroll);
    column->addWidget(box, 1);
    return section;
}

QWidget* DiscImportSheet::buildFooter()
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    m_selectAll = new QPushButton(QStringLiteral("Select All"), footer);
    m_selectNone = new QPushButton(QStringLiteral("Select None"), footer);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), footer);
    m_importButton = new QPushButton(footer);
    // Only the import button may act as default, so Return presses it whichever button last had
    // focus.
    for (QPushButton* button : {m_selectAll, m_selectNone, m_cancel})
        button->setAutoDefault(false);
    m_importButton->setDefault(true);
    connect(m_selectAll, &QPushButton::clicked, m_import.get(), &DiscImport::selectAll);
    connect(m_selectNone, &QPushButton::clicked, m_import.get(), &DiscImport::selectNone);
    // Cancel goes through the overridden reject, so pressing it during a read cancels the rip
    // instead of closing at once.
    connect(m_cancel, &QPushButton::clicked, this, &DiscImportSheet::reject);
    connect(m_importButton, &QPushButton::clicked, this, &DiscImportSheet::importOrClose);
    row->addWidget(m_selectAll);
    row->addWidget(m_selectNone);
    row->addStretch(1);
    row->addWidget(m_cancel);
    row->addWidget(m_importButton);
    return footer;
}

// After a read has ended, the button says Done and only closes the sheet. Before that it submits,
// unless the logic refuses or a read is already running.
void DiscImportSheet::importOrClose()
{
    if (m_ripped) {
        accept();
        return;
    }
    if (!m_import->canSubmit() || ripping())
        return;
    // A mounted disc's tracks go to the import pipeline; a drive or an image
    // is read here, with its progress shown.
    const bool reads = m_import->disc().has_value();
    m_import->submit();
    if (!reads) {
        accept();
        return;
    }
    // The sheet stays open, and this shows each row's first progress and switches the footer to
    // "Importing…" through refresh.
    refreshProgress();
}

// Escape and Cancel both land here. When idle it closes at once. During a read it only sets
// m_closing and asks the rip to stop, leaving ripEnded to close the sheet when finished arrives.
void DiscImportSheet::reject()
{
    if (!ripping()) {
        QDialog::reject();
        return;
    }
    m_closing = true;
    m_import->rip().cancel();
    refresh();
}

bool DiscImportSheet::ripping() const
{
    return m_import->rip().running();
}

// Called on the rip's finished signal. A cancelled read clears the flag and closes the sheet.
// Otherwise m_ripped keeps the verdicts on screen, and focus moves to the Done button.
void DiscImportSheet::ripEnded()
{
    if (m_closing) {
        m_closing = false;
        refreshProgress();
        QDialog::reject();
        return;
    }
    m_ripped = true;
    refreshProgress();
    m_importButton->setFocus();
}

// Cancelling takes priority. Next comes "Importing N tracks…" while any track is neither done nor
// failed, where N counts all tracks, so 11 of 12 done still reads "Importing 12 tracks…". Once
// every track has stopped, it shows the AccurateRip line until finished arrives, and after that
// the rip's summary.
QString DiscImportSheet::ripStatus() const
{
    const QList<DiscTrackProgress>& tracks = m_import->rip().progress();
    if (m_closing)
        return QStringLiteral("Cancelling…");
    const auto waiting = std::any_of(tracks.begin(), tracks.end(), [](const DiscTrackProgress& track) {
        return track.step != DiscTrackStep::done && track.step != DiscTrackStep::failed;
    });
    if (!m_ripped && waiting)
        return QStringLiteral("Importing ") + tracksText(tracks.size()) + QStringLiteral("…");
    if (!m_ripped)
        return QStringLiteral("Checking the copies with AccurateRip…");
    return m_import->rip().summary();
}

QString DiscImportSheet::sourceText() const
{
    const std::optional<DiscImport::OpenedDisc>& disc = m_import->disc();
    const QString name = disc ? QFileInfo(disc->source).fileName() : QString();
    const QString where = disc && DiscSource::isImagePath(disc->source) ? name : QStringLiteral("the disc in ") + name;
    // An image is named by its file name alone, any other source becomes "the disc in" plus its
    // last path part, and the verb turns to the past tense once the read has ended.
    return (m_ripped ? QStringLiteral("Read from ") : QStringLiteral("Reading ")) + where;
}

void DiscImportSheet::refreshProgress()
{
    const QList<DiscTrackProgress>& tracks = m_import->rip().progress();
    const bool shown = ripping() || m_ripped;
    const QList<DiscRow>& rows = m_import->rows();
    // Rows and progress are matched by track number rather than by index, so a row with no
    // matching progress entry shows nothing.
    for (qsizetype i = 0; i < m_rows.size() && i < rows.size(); ++i) {
        const auto track = std::find_if(
            tracks.begin(), tracks.end(), [&](const DiscTrackProgress& t) { return t.number == rows[i].number; });
        m_rows[i]->setProgress(shown && track != tracks.end() ? std::optional(*track) : std::nullopt);
    }
    refresh();
}

void DiscImportSheet::rebuildRows()
{
    const QList<DiscRow>& rows = m_import->rows();
    // Row widgets are recreated only when the count changes. The same count reloads each row in
    // place, so a name being typed is not torn down.
    if (m_rows.size() != rows.size()) {
        qDeleteAll(m_rows);
        m_rows.clear();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            auto* line = new DiscTrackRow(m_rowsHolder);
            // Each lambda captures its index, which stays correct because any change in the number
            // of rows rebuilds every widget.
            connect(line, &DiscTrackRow::includedEdited, this,
                    [this, i](bool included) { m_import->setRowIncluded(i, included); });
            connect(line, &DiscTrackRow::titleEdited, this,
                    [this, i](const QString& title) { m_import->setRowTitle(i, title); });
            m_rowsLayout->insertWidget(int(i), line);
            m_rows.append(line);
        }
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_rows[i]->setRow(rows[i]);
    m_list->setCurrentIndex(rows.isEmpty() ? 0 : 1);
    refreshProgress();
}

// Repaints every widget from the logic and the two flags. It can be called at any time and is
// where most other updates end.
void DiscImportSheet::refresh()
{
    const DiscImport& logic = *m_import;
    const qsizetype count = logic.rows().size();
    const qsizetype selected = logic.selectionCount();
    // Once a disc is being read, its names and choices are settled.
    const bool settled = ripping() || m_ripped;
    if (settled)
        m_subtitle->setText(sourceText());
    else
        m_subtitle->setText(count > 0 ? countText(count) % QStringLiteral(" tracks ready to review")
                                      : QStringLiteral("Choose a disc, its tracks or an image."));
    m_source->setText(count > 0 ? QStringLiteral("Change Source…") : QStringLiteral("Choose…"));
    m_source->setEnabled(!logic.lookingUp() && !settled);
    for (QPushButton* drive : std::as_const(m_driveButtons))
        drive->setEnabled(!logic.lookingUp() && !settled);
    for (QWidget* choice : std::initializer_list<QWidget*> { m_album, m_artist, m_format, m_cover })
        choice->setEnabled(!settled);
    for (DiscTrackRow* row : std::as_const(m_rows)) {
        row->includeBox()->setEnabled(!settled);
        row->nameField()->setReadOnly(settled);
    }

    // The text is set only when it differs, so a field being typed into keeps its cursor.
    if (m_album->text() != logic.album())
        m_album->setText(logic.album());
    // When the disc's own name is known, it appears greyed in an empty album field instead of
    // "Optional".
    m_album->setPlaceholderText(logic.discName().isEmpty() ? QStringLiteral("Optional") : logic.discName());
    if (m_artist->text() != logic.artist())
        m_artist->setText(logic.artist());
    m_format->setCurrentIndex(int(allCDEncodings().indexOf(logic.encoding())));
    {
        // Blocked so that setting the box from the logic does not fire toggled and call
        // setFetchCover again.
        const QSignalBlocker quiet(m_cover);
        m_cover->setChecked(logic.fetchCover());
    }

    m_selection->setVisible(count > 0);
    m_selection->setText(countText(selected) % QStringLiteral(" of ") % countText(count) % QStringLiteral(" selected"));
    m_spinner->setVisible(logic.lookingUp() || ripping());
    m_spinner->setAccessibleName(ripping() ? QStringLiteral("Importing") : QStringLiteral("Searching"));
    m_find->setEnabled(logic.canLookup() && !logic.lookingUp() && !settled);
    m_releases->setEnabled(!settled);
    const QString status = settled ? ripStatus() : logic.status();
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());

    // Select All is enabled only while some track is left out, and Select None only while some
    // track is included.
    m_selectAll->setEnabled(selected < count && !settled);
    m_selectNone->setEnabled(selected > 0 && !settled);
    // After a read there is nothing left to cancel, so only Done remains. While cancelling, Cancel
    // is greyed so it cannot be pressed a second time.
    m_cancel->setVisible(!m_ripped);
    m_cancel->setEnabled(!m_closing);
    if (m_ripped)
        m_importButton->setText(QStringLiteral("Done"));
    else if (ripping())
        m_importButton->setText(QStringLiteral("Importing…"));
    else
        m_importButton->setText(logic.submitTitle());
    // Done always stays pressable. Otherwise the logic decides, and the button is never enabled
    // while a read runs.
    m_importButton->setEnabled(m_ripped || (logic.canSubmit() && !ripping()));
}

void DiscImportSheet::refreshReleases()
{
    QMenu* menu = m_releases->menu();
    menu->clear();
    for (const CatalogRelease& release : m_import->mediumChoices()) {
        // Each entry shows the release title and the first eight characters of its id.
        QAction* item = menu->addAction(release.title % QStringLiteral(" · ") % release.id.left(8));
        // The release is captured by value, so the action still holds it after the menu is cleared
        // and refilled.
        connect(item, &QAction::triggered, this, [this, release] { m_import->apply(release); });
    }
    m_releases->setVisible(!m_import->mediumChoices().isEmpty());
}

void DiscImportSheet::applyColours()
{
    // Colours follow the palette's appearance: the divider line is the foreground colour at 15%
    // opacity, and secondary labels take the muted colour.
    const WindowPalette& colours = WindowPalette::of(appearanceOf(palette()));
    QColor line = colours.foreground;
    line.setAlphaF(0.15f);
    QPalette dividerPalette = m_divider->palette();
    dividerPalette.setColor(QPalette::WindowText, line);
    m_divider->setPalette(dividerPalette);
    // Icons are tinted to the current button text colour at the screen's pixel ratio, so they have
    // to be made again whenever the palette changes.
    m_source->setIcon(QIcon(icons::tinted(QStringLiteral("folder"), QSizeF(14, 14),
                                          palette().color(QPalette::ButtonText), devicePixelRatioF())));
    const QIcon disc(icons::tinted(
        QStringLiteral("opticaldisc"), QSizeF(14, 14), palette().color(QPalette::ButtonText), devicePixelRatioF()));
    for (QPushButton* drive : std::as_const(m_driveButtons))
        drive->setIcon(disc);
    const QColor muted = colours.muted;
    for (QWidget* label : m_secondary) {
        QPalette secondary = label->palette();
        secondary.setColor(QPalette::WindowText, muted);
        label->setPalette(secondary);
    }
}

void DiscImportSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

bool DiscImportSheet::event(QEvent* event)
{
    // A disc may have gone into a drive while the sheet was behind another
    // window. Never while one is read: asking its drive would disturb it.
    if ((event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) && !ripping() && !m_ripped)
        m_import->findDrives();
    return QDialog::event(event);
}

} // namespace lyrio
