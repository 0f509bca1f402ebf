#include "platform/qsettingsstore.h"
#include "testenvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

using namespace lyrio;

// The INI store hands back scalars as text after a restart; typed reads must
// survive the round trip and treat mistyped values as absent.
TEST(QSettingsStore, TypedValuesSurviveARestart)
{
    const QString file = test::home() + QStringLiteral("/store.ini");
    {
        QSettingsStore store(file);
        store.setText(QStringLiteral("text"), QStringLiteral("Artist"));
        store.setTextList(QStringLiteral("one"), {QStringLiteral("/a")});
        store.setTextList(QStringLiteral("many"), {QStringLiteral("/a"), QStringLiteral("/b, c")});
        store.setData(QStringLiteral("data"), QByteArray("{\"x\":1}"));
        store.setBoolean(QStringLiteral("flag"), false);
        store.setNumber(QStringLiteral("number"), 0.55);
    }
    QSettingsStore store(file);
    EXPECT_EQ(store.text(QStringLiteral("text")), QStringLiteral("Artist"));
    EXPECT_EQ(store.textList(QStringLiteral("one")), QStringList{QStringLiteral("/a")});
    EXPECT_EQ(store.textList(QStringLiteral("many")), (QStringList{QStringLiteral("/a"), QStringLiteral("/b, c")}));
    EXPECT_EQ(store.data(QStringLiteral("data")), QByteArray("{\"x\":1}"));
    EXPECT_EQ(store.boolean(QStringLiteral("flag")), false);
    EXPECT_EQ(store.number(QStringLiteral("number")), 0.55);
    EXPECT_EQ(store.boolean(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(store.number(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(store.data(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(store.text(QStringLiteral("missing")), std::nullopt);
}

TEST(QSettingsStore, StandardStoreLivesInTheTemporaryHome)
{
    SettingsStore::standard().setText(QStringLiteral("probe"), QStringLiteral("x"));
    dynamic_cast<QSettingsStore&>(SettingsStore::standard()).flush();
    EXPECT_TRUE(QFile::exists(test::home() + QStringLiteral("/.config/Lyrio/Lyrio.conf")));
}

// Changes reach the file on the store's own thread: reads see them at once,
// and the file ends with the last value of every key.
TEST(QSettingsStore, ChangesReachTheFileInOrder)
{
    const QString file = test::home() + QStringLiteral("/ordered.ini");
    QSettingsStore store(file);
    for (int i = 0; i < 200; ++i) {
        store.setNumber(QStringLiteral("count"), i);
        store.setTextList(QStringLiteral("paths"), {QStringLiteral("/p%1").arg(i)});
        EXPECT_EQ(store.number(QStringLiteral("count")), i);
    }
    store.setText(QStringLiteral("gone"), QStringLiteral("x"));
    store.remove(QStringLiteral("gone"));
    EXPECT_EQ(store.text(QStringLiteral("gone")), std::nullopt);
    store.flush();

    const QSettings written(file, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("count")).toInt(), 199);
    EXPECT_EQ(written.value(QStringLiteral("paths")).toString(), QStringLiteral("/p199"));
    EXPECT_FALSE(written.contains(QStringLiteral("gone")));
}

// An import into a large library saves its paths after every chunk; the
// writer gathers changes that come while it writes and rests, so the file
// is rewritten a few times, not once per change, and ends with the last.
TEST(QSettingsStore, ChangesOfALargeValueInQuickSuccessionAreGathered)
{
    const QString file = test::home() + QStringLiteral("/gathered.ini");
    QSettingsStore store(file);
    QStringList paths;
    for (int i = 0; i < 2000; ++i)
        paths.append(QStringLiteral("/home/u/Music/Lyrio/Album %1/Artist/%1.mp3").arg(i));
    constexpr int changes = 50;
    for (int i = 0; i < changes; ++i) {
        paths.append(QStringLiteral("/added/%1.mp3").arg(i));
        store.setTextList(QStringLiteral("libraryPaths"), paths);
    }
    store.flush();

    const QSettings written(file, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("libraryPaths")).toStringList(), paths);
    const qint64 size = QFileInfo(file).size();
    EXPECT_GE(store.bytesWritten(), size);
    EXPECT_LT(store.bytesWritten(), 10 * size);
}
