/*
 * Keeps settings in a hash from key to QVariant: each setter stores the value as its own type,
 * each getter goes through one typed lookup, and raw() and setRaw() read and write the variant
 * directly, bypassing the type check.
 */
#pragma once

#include "platform/settingsstore.h"

#include <QHash>
#include <QVariant>

namespace lyrio {

// A SettingsStore held in memory, for tests and headless tools. Values keep
// the type they were written with; raw() lets tests plant mistyped values.
class MemorySettingsStore final : public SettingsStore {
public:
    std::optional<QString> text(const QString& key) const override;
    std::optional<QStringList> textList(const QString& key) const override;
    std::optional<QByteArray> data(const QString& key) const override;
    std::optional<bool> boolean(const QString& key) const override;
    std::optional<double> number(const QString& key) const override;

    // Inserting over an existing key replaces its value, whatever type it held.
    void setText(const QString& key, const QString& value) override { m_values.insert(key, value); }
    void setTextList(const QString& key, const QStringList& value) override { m_values.insert(key, value); }
    void setData(const QString& key, const QByteArray& value) override { m_values.insert(key, value); }
    void setBoolean(const QString& key, bool value) override { m_values.insert(key, value); }
    void setNumber(const QString& key, double value) override { m_values.insert(key, value); }
    void remove(const QString& key) override { m_values.remove(key); }

    // An unknown key gives an invalid QVariant.
    [[nodiscard]] QVariant raw(const QString& key) const { return m_values.value(key); }
    void setRaw(const QString& key, const QVariant& value) { m_values.insert(key, value); }

private:
    // Shared by all five getters: the value for key, or none unless its type id is exactly type.
    template <typename T>
    std::optional<T> typed(const QString& key, QMetaType::Type type) const;

    QHash<QString, QVariant> m_values;
};

} // namespace lyrio
