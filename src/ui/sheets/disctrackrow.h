#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace lyrio {

struct DiscRow;

// One line of the CD import sheet's track list: the include checkbox
// ("Include track N" for screen readers), the number as "%02d" and the
// editable name. Reports edits through the callbacks; shows a row's values
// through setRow(). Main thread only.
class DiscTrackRow : public QWidget {
    Q_OBJECT

public:
    explicit DiscTrackRow(QWidget* parent = nullptr);

    // Takes the row's values, leaving a name being typed alone when it is
    // the same.
    void setRow(const DiscRow& row);

    [[nodiscard]] QCheckBox* includeBox() const { return m_include; }
    [[nodiscard]] QLineEdit* nameField() const { return m_name; }

Q_SIGNALS:
    void includedEdited(bool included);
    void titleEdited(const QString& title);

private:
    QCheckBox* m_include;
    QLabel* m_number;
    QLineEdit* m_name;
};

} // namespace lyrio
