#include "ui/browsing/browsingview.h"

#include "ui/browsing/browsingmodel.h"
#include "ui/controls/editablename.h"

// The inline name editors of the browsing views.

namespace lyrio {

void BrowsingView::renameItem(qsizetype row, NameField field)
{
    if (row < 0 || row >= m_model->count() || !nameFields().contains(field))
        return;
    m_starter->cancel();
    scrollTo(m_model->index(int(row)));
    openEditor(row, field, m_model->tileAt(row));
}

void BrowsingView::openEditor(qsizetype row, NameField field, const TileID& tile)
{
    if (row >= m_model->count() || !(m_model->tileAt(row) == tile))
        return;
    closeEditor();
    const QRectF rect = editorRect(row, field).translated(0, -verticalOffset());
    m_editor = new NameEditor(storedText(field), nameValue(row, field), viewport());
    m_editor->setFont(nameFont(field));
    // Rows draw their names from the left of their columns, cards centred.
    m_editor->setAlignment((isListLayout() ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    m_editor->setGeometry(rect.adjusted(-NameEditor::inset, -2, NameEditor::inset, 2).toAlignedRect());
    m_edited = std::pair{tile, field};
    auto finish = [this, tile, field](std::optional<QString> text) {
        m_edited.reset();
        NameEditor* editor = std::exchange(m_editor, nullptr);
        if (editor) {
            // Hidden with the focus, it would hand the keyboard on to
            // whatever follows it; the keys go on in the view.
            if (editor->hasFocus())
                setFocus(Qt::OtherFocusReason);
            editor->hide();
            editor->deleteLater();
        }
        const auto at = m_model->rowOf(tile);
        if (text && at)
            nameSave(*at, field, *text);
        viewport()->update();
    };
    connect(m_editor, &NameEditor::committed, this, [finish](const QString& text) { finish(text); });
    connect(m_editor, &NameEditor::cancelled, this, [finish] { finish(std::nullopt); });
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

bool BrowsingView::isEditing(qsizetype row, NameField field) const
{
    return m_edited && m_edited->second == field && m_edited->first == m_model->tileAt(row);
}

void BrowsingView::closeEditor()
{
    if (m_editor)
        m_editor->clearFocus();
}

} // namespace lyrio
