/*
 * Answers each read from this run's changes first, falling back to the QSettings opened at
 * construction, which is only ever read. Each setter records its value in m_changes and hands it
 * to the SettingsWriter, whose own QSettings writes the file on its thread. The typed getters
 * accept both native types and the text a reloaded INI file gives back, and turn anything else
 * into nullopt. A removal is an invalid QVariant kept in m_changes, so the key reads as absent
 * before the file is rewritten.
 */
#include "platform/qsettingsstore.h"

namespace lyrio {

QSettingsStore::QSettingsStore()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Lyrio"), QStringLiteral("Lyrio"))
    , m_writer([] {
        // The writer's QSettings is made by this lambda on the writer's thread, on the same
        // location the reader opens.
        return std::make_unique<QSettings>(
            QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Lyrio"), QStringLiteral("Lyrio"));
    })
{
}

QSettingsStore::QSettingsStore(const QString& iniFile)
    : m_settings(iniFile, QSettings::IniFormat)
    , m_writer([iniFile] { return std::make_unique<QSettings>(iniFile, QSettings::IniFormat); })
{
}

QVariant QSettingsStore::current(const QString& key) const
{
    // A change of this run wins even when it is a removal, so the value still in the file is not
    // seen.
    const auto change = m_changes.constFind(key);
    return change != m_changes.cend() ? *change : m_settings.value(key);
}

std::optional<QString> QSettingsStore::text(const QString& key) const
{
    // A missing or removed key gives an invalid QVariant, whose type matches no case below, so it
    // reads as absent.
    const QVariant value = current(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QStringList> QSettingsStore::textList(const QString& key) const
{
    const QVariant value = current(key);
    switch (value.typeId()) {
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QString:
        // INI files cannot tell a one-element list from a text.
        return QStringList{value.toString()};
    case QMetaType::QVariantList: {
        QStringList texts;
        // A list counts only if every element is text; one non-text element makes the whole value
        // absent. An empty list gives an empty QStringList.
        for (const QVariant& element : value.toList()) {
            if (element.typeId() != QMetaType::QString)
                return std::nullopt;
            texts.append(element.toString());
        }
        return texts;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> QSettingsStore::data(const QString& key) const
{
    const QVariant value = current(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<bool> QSettingsStore::boolean(const QString& key) const
{
    const QVariant value = current(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString textValue = value.toString();
    // Only the exact words "true" and "false" are accepted; text such as "1" or "True" reads as
    // absent.
    if (textValue == QLatin1String("true"))
        return true;
    if (textValue == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<double> QSettingsStore::number(const QString& key) const
{
    const QVariant value = current(key);
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int
        || value.typeId() == QMetaType::LongLong)
        return value.toDouble();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const double parsed = value.toString().toDouble(&ok);
    return ok ? std::optional<double>(parsed) : std::nullopt;
}

void QSettingsStore::setText(const QString& key, const QString& value) { write(key, value); }
void QSettingsStore::setTextList(const QString& key, const QStringList& value) { write(key, value); }
void QSettingsStore::setData(const QString& key, const QByteArray& value) { write(key, value); }
void QSettingsStore::setBoolean(const QString& key, bool value) { write(key, value); }
void QSettingsStore::setNumber(const QString& key, double value) { write(key, value); }

void QSettingsStore::remove(const QString& key)
{
    // The invalid QVariant marks the key as removed both in m_changes and for the writer, which
    // removes it from the file.
    write(key, QVariant());
}

void QSettingsStore::flush()
{
    m_writer.flush();
}

void QSettingsStore::write(const QString& key, const QVariant& value)
{
    // Inserting replaces an earlier change of the same key.
    m_changes.insert(key, value);
    // Nothing is saved at shutdown: every change goes to the disk now, on
    // the writer's thread.
    m_writer.put(key, value);
}

} // namespace lyrio
