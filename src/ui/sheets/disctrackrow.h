#pragma once

#include "cdimport/discripimport.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace lyrio {

struct DiscRow;

// One line of the CD import sheet's track list: the include checkbox
// ("Include track N" for screen readers), the number as "%02d", the
// editable name and, while a disc is imported, where the track stands
// (reading, verifying, encoding) and then its verdict. Reports edits through
// the signals; shows a row's values through setRow(). Main thread only.
class DiscTrackRow : public QWidget {
    Q_OBJECT

public:
    explicit DiscTrackRow(QWidget* parent = nullptr);

    // Takes the row's values, leaving a name being typed alone when it is
    // the same.
    void setRow(const DiscRow& row);
    // Where the track stands in an import; none hides the line.
    void setProgress(const std::optional<DiscTrackProgress>& progress);

    [[nodiscard]] QCheckBox* includeBox() const { return m_include; }
    [[nodiscard]] QLineEdit* nameField() const { return m_name; }
    [[nodiscard]] QLabel* progressLine() const { return m_progress; }

protected:
    void changeEvent(QEvent* event) override;

Q_SIGNALS:
    void includedEdited(bool included);
    void titleEdited(const QString& title);

private:
    void applyColours();

    QCheckBox* m_include;
    QLabel* m_number;
    QLineEdit* m_name;
    QLabel* m_progress;
    std::optional<DiscTrackProgress> m_shown;
};

} // namespace lyrio
