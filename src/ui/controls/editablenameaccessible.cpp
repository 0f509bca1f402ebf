/*
 * Gives each EditableName an accessible wrapper through a Qt accessibility factory. The wrapper
 * answers the name and description from the widget's value and label, and adds one rename action
 * that calls startEditing on the widget.
 */
#include "ui/controls/editablenameaccessible.h"

#include "ui/controls/editablename.h"

#include <QAccessibleWidget>

namespace lyrio {

namespace {

class EditableNameAccessible : public QAccessibleWidget {
public:
    explicit EditableNameAccessible(EditableName* name)
        : QAccessibleWidget(name, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Name:
            // An empty value falls back to the label, so the control is never announced without a
            // name.
            return name()->value().isEmpty() ? name()->label() : name()->value();
        case QAccessible::Description:
            return name()->label();
        default:
            return QAccessibleWidget::text(type);
        }
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << rename();
    }

    void doAction(const QString& action) override
    {
        if (action == rename())
            name()->startEditing();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    [[nodiscard]] EditableName* name() const { return static_cast<EditableName*>(widget()); }
    // doAction rebuilds this string to match the action it is given, so if the label changes
    // between listing and invoking, the action no longer matches and goes to
    // QAccessibleWidget::doAction.
    [[nodiscard]] QString rename() const { return QStringLiteral("Rename ") + name()->label(); }
};

QAccessibleInterface* editableNameInterface(const QString& className, QObject* object)
{
    if (className != QLatin1String(EditableName::staticMetaObject.className()))
        return nullptr;
    auto* name = qobject_cast<EditableName*>(object);
    return name ? new EditableNameAccessible(name) : nullptr;
}

} // namespace

void installEditableNameAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&editableNameInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace lyrio
