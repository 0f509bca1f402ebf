#include "platform/qsettingsstore.h"
#include "testenvironment.h"

#include <QFile>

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
    EXPECT_TRUE(QFile::exists(test::home() + QStringLiteral("/.config/Lyrio/Lyrio.conf")));
}
