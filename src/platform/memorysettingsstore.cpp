/*
 * Reads settings back from the in-memory hash; each getter answers only when the stored value has
 * exactly the type it asks for.
 */
#include "platform/memorysettingsstore.h"

namespace lyrio {

template <typename T>
std::optional<T> MemorySettingsStore::typed(const QString& key, QMetaType::Type type) const
{
    const QVariant value = m_values.value(key);
    // A missing key yields an invalid QVariant that matches no type; no conversion is tried, so
    // text holding a number still reads as no number.
    if (value.typeId() != type)
        return std::nullopt;
    return value.value<T>();
}

std::optional<QString> MemorySettingsStore::text(const QString& key) const
{
    return typed<QString>(key, QMetaType::QString);
}

std::optional<QStringList> MemorySettingsStore::textList(const QString& key) const
{
    return typed<QStringList>(key, QMetaType::QStringList);
}

std::optional<QByteArray> MemorySettingsStore::data(const QString& key) const
{
    return typed<QByteArray>(key, QMetaType::QByteArray);
}

std::optional<bool> MemorySettingsStore::boolean(const QString& key) const
{
    return typed<bool>(key, QMetaType::Bool);
}

std::optional<double> MemorySettingsStore::number(const QString& key) const
{
    return typed<double>(key, QMetaType::Double);
}

} // namespace lyrio
