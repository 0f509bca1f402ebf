#pragma once

#include <QDialog>
#include <QList>

namespace lyrio {

// One part of the Preferences window: its controls under a title. A new
// preference joins the window as one small section of its own.
class PreferencesSection : public QWidget {
    Q_OBJECT

public:
    explicit PreferencesSection(QString title, QWidget* parent = nullptr);

    [[nodiscard]] const QString& title() const { return m_title; }

private:
    QString m_title;
};

// The Preferences window, a dialog of its own beside the library window:
// its sections one under the other, each under its title, and Close. Every
// control saves its setting as it changes, like every other setting; there
// is nothing to apply. Main thread only.
class PreferencesWindow : public QDialog {
    Q_OBJECT

public:
    // Takes the sections as its children.
    explicit PreferencesWindow(const QList<PreferencesSection*>& sections, QWidget* parent = nullptr);

    [[nodiscard]] QList<PreferencesSection*> sections() const;
};

} // namespace lyrio
