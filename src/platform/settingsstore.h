#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace lyrio {

// The user-defaults store: typed values under text keys. A missing or
// mistyped value reads as absent; writes persist without an explicit save.
// Main thread only.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    [[nodiscard]] virtual std::optional<QString> text(const QString& key) const = 0;
    [[nodiscard]] virtual std::optional<QStringList> textList(const QString& key) const = 0;
    [[nodiscard]] virtual std::optional<QByteArray> data(const QString& key) const = 0;
    [[nodiscard]] virtual std::optional<bool> boolean(const QString& key) const = 0;
    [[nodiscard]] virtual std::optional<double> number(const QString& key) const = 0;

    virtual void setText(const QString& key, const QString& value) = 0;
    virtual void setTextList(const QString& key, const QStringList& value) = 0;
    virtual void setData(const QString& key, const QByteArray& value) = 0;
    virtual void setBoolean(const QString& key, bool value) = 0;
    virtual void setNumber(const QString& key, double value) = 0;
    virtual void remove(const QString& key) = 0;

    // The standard store (~/.config/Lyrio/Lyrio.conf), created on first use.
    static SettingsStore& standard();
    // Replaces the standard store, for tests; null restores the real one.
    // The caller keeps ownership and must outlive its use.
    static void setStandard(SettingsStore* store);
};

} // namespace lyrio
