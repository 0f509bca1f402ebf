#pragma once

#include "library/names.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace lyrio {

// The batch rename sheet: "Set <field>", a field prefilled with the shared
// name, "Cancel" (Escape) and "Apply" (Return), which stays disabled while
// the text is blank.
class BatchRenameSheet : public QDialog {
    Q_OBJECT

public:
    BatchRenameSheet(const std::optional<NameField>& field, const QString& name, QWidget* parent);

    [[nodiscard]] QString name() const;
    [[nodiscard]] QLineEdit* field() const { return m_field; }
    [[nodiscard]] QPushButton* applyButton() const { return m_apply; }

private:
    QLineEdit* m_field;
    QPushButton* m_apply;
};

} // namespace lyrio
