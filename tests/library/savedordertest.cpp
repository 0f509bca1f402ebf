/*
 * Checks that SavedOrder always holds its paths in the order sortPlainText gives, whether it was
 * seeded or changed since. The first test replays imports and removals on a SavedOrder and on a
 * plain QSet side by side, and compares the whole list with the sorted set after every step. The
 * second seeds fresh orders from stored lists that are sorted, shuffled, duplicated, too long or
 * empty, and expects the same sorted list each time. The helpers build sets from UTF-16 literals
 * and turn sets into lists, sorted or in the set's own hash order.
 */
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

// Produces the expected list for a set, using the same sortPlainText the order under test must
// agree with.
QStringList sorted(const QSet<QString>& paths)
{
    QStringList texts(paths.begin(), paths.end());
    sortPlainText(texts);
    return texts;
}

// Leaves the paths in the set's hash order, so insert() is handed unsorted input and has to place
// each path itself.
QStringList list(const QSet<QString>& paths)
{
    return QStringList(paths.begin(), paths.end());
}

TEST(SavedOrder, EveryChangeKeepsPlainTextOrder)
{
    // An import, a removal, more imports, a path going and another coming.
    struct Step {
        QSet<QString> added;
        QSet<QString> removed;
    };
    // The second step adds é both precomposed and as e plus a combining accent, so the sort is
    // checked on both spellings. The last step removes every /m path and adds a root-level one.
    const Step steps[] = {
        {set({ u"/m/b.mp3", u"/m/a.mp3" }), {}},
        {set({ u"/m/c.mp3", u"/m/Caf\u00e9.mp3", u"/m/Cafe\u0301s.mp3" }), {}},
        {{}, set({ u"/m/a.mp3" })},
        {set({ u"/m/a.mp3", u"/m/0.mp3" }), {}},
        {set({ u"/m/1.mp3" }), set({ u"/m/0.mp3" })},
        {set({ u"/z.mp3" }), set({ u"/m/b.mp3", u"/m/c.mp3", u"/m/Caf\u00e9.mp3", u"/m/Cafe\u0301s.mp3", u"/m/a.mp3", u"/m/1.mp3" })},
    };
    SavedOrder order;
    // An empty list and an empty set start the order empty, so every path in it comes from the
    // steps below.
    order.seed({}, {});
    QSet<QString> paths;
    for (const Step& step : steps) {
        // Removal runs before insertion within a step, the same order the reference set follows on
        // the next two lines.
        order.remove(step.removed);
        order.insert(list(step.added));
        paths.subtract(step.removed);
        paths.unite(step.added);
        // Streams the set's size into the failure message, which tells which step failed.
        EXPECT_EQ(order.paths(), sorted(paths)) << paths.size();
    }
}

TEST(SavedOrder, SeedKeepsAnOrderedListAndSortsAnythingElse)
{
    const QSet<QString> paths = set({ u"/m/b.mp3", u"/m/a.mp3", u"/m/Caf\u00e9.mp3" });
    const QStringList ordered = sorted(paths);
    const QStringList cases[] = {
        ordered,
        {ordered[2], ordered[0], ordered[1]},
        // A duplicate keeps the list's length equal to the set's only
        // when another path is missing from it.
        {ordered[0], ordered[0], ordered[1]},
        {ordered[0], ordered[1], ordered[2], ordered[2]},
        {},
    };
    // Each stored list seeds a new SavedOrder, so no case sees what an earlier one left behind.
    for (const QStringList& stored : cases) {
        SavedOrder order;
        order.seed(stored, paths);
        EXPECT_EQ(order.paths(), ordered) << stored.join(u',').toStdString();
    }
}

} // namespace
