#include "library/savedorder.h"

#include "model/textorder.h"

#include <gtest/gtest.h>

using namespace lyrio;

namespace {

QSet<QString> set(std::initializer_list<const char16_t*> paths)
{
    QSet<QString> texts;
    for (const char16_t* path : paths)
        texts.insert(QString::fromUtf16(path));
    return texts;
}

QStringList sorted(const QSet<QString>& paths)
{
    QStringList texts(paths.begin(), paths.end());
    sortPlainText(texts);
    return texts;
}

TEST(SavedOrder, EverySaveIsInPlainTextOrder)
{
    // The steps of an import, a removal and more imports, each saved.
    const QSet<QString> steps[] = {
        set({}),
        set({ u"/m/b.mp3", u"/m/a.mp3" }),
        set({ u"/m/b.mp3", u"/m/a.mp3", u"/m/c.mp3", u"/m/Caf\u00e9.mp3", u"/m/Cafe\u0301s.mp3" }),
        set({ u"/m/b.mp3", u"/m/c.mp3", u"/m/Caf\u00e9.mp3", u"/m/Cafe\u0301s.mp3" }),
        set({ u"/m/b.mp3", u"/m/c.mp3", u"/m/Caf\u00e9.mp3", u"/m/Cafe\u0301s.mp3", u"/m/a.mp3", u"/m/0.mp3" }),
        // One path goes and another comes between two saves.
        set({ u"/m/b.mp3", u"/m/c.mp3", u"/m/Caf\u00e9.mp3", u"/m/Cafe\u0301s.mp3", u"/m/a.mp3", u"/m/1.mp3" }),
        set({ u"/z.mp3" }),
    };
    SavedOrder order;
    for (const QSet<QString>& paths : steps)
        EXPECT_EQ(order.of(paths), sorted(paths)) << paths.size();
}

} // namespace
