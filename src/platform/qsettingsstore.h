#pragma once

#include "platform/settingsstore.h"
#include "platform/settingswriter.h"

#include <QHash>
#include <QSettings>

namespace lyrio {

// SettingsStore on QSettings. The INI files QSettings writes on Linux give
// back every scalar as text after a restart, so reads parse and type-check.
// Every change goes to disk at once, on the store's writer thread; reads
// see it immediately. Use from one thread.
class QSettingsStore final : public SettingsStore {
public:
    // The standard store: organisation "Lyrio", application "Lyrio".
    QSettingsStore();
    // A store on an INI file of its own.
    explicit QSettingsStore(const QString& iniFile);

    std::optional<QString> text(const QString& key) const override;
    std::optional<QStringList> textList(const QString& key) const override;
    std::optional<QByteArray> data(const QString& key) const override;
    std::optional<bool> boolean(const QString& key) const override;
    std::optional<double> number(const QString& key) const override;

    void setText(const QString& key, const QString& value) override;
    void setTextList(const QString& key, const QStringList& value) override;
    void setData(const QString& key, const QByteArray& value) override;
    void setBoolean(const QString& key, bool value) override;
    void setNumber(const QString& key, double value) override;
    void remove(const QString& key) override;

    // Returns once every change so far is on disk.
    void flush();
    // The bytes of the settings files written so far, all writes counted.
    [[nodiscard]] qint64 bytesWritten() const { return m_writer.bytesWritten(); }

private:
    [[nodiscard]] QVariant current(const QString& key) const;
    void write(const QString& key, const QVariant& value);

    // Reads what the file held at the start; never written through.
    mutable QSettings m_settings;
    // Changes of this run, which the file may not hold yet; an invalid
    // value is a removed key.
    QHash<QString, QVariant> m_changes;
    SettingsWriter m_writer;
};

} // namespace lyrio
