/*
 * Checks EditableName, a name that selects on a single click, opens an inline editor after a
 * delay, plays on a double click, and saves or cancels an edit. The fixture builds each widget
 * with actions that log to `calls`, a shared RenameRequest whose token can be renewed, and a
 * ManualDelay. The test decides when the delayed edit starts by calling fire. Widgets sit in a
 * layout beside a QLineEdit that can take focus away from an open editor.
 */
#include "ui/controls/editablename.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace lyrio::test {
namespace {

// A delay fired by the test instead of a clock.
struct ManualDelay : DelayedCall {
    // Keeps the call instead of starting a timer, and notes the delay that was asked for.
    void start(int milliseconds, std::function<void()> call) override
    {
        *lastDelay = milliseconds;
        *pending = std::move(call);
    }
    void cancel() override { *pending = {}; }
    // Held by shared pointer, so the copy handed to the widget and the copy kept in Name see the
    // same pending call and delay.
    std::shared_ptr<std::function<void()>> pending = std::make_shared<std::function<void()>>();
    std::shared_ptr<int> lastDelay = std::make_shared<int>(0);
};

void fire(ManualDelay& delay)
{
    // exchange empties the slot before the call runs, so firing twice does nothing, and a call
    // that starts a new delay is not wiped out.
    if (auto call = std::exchange(*delay.pending, {}))
        call();
}

class EditableNameTest : public ::testing::Test {
protected:
    struct Name {
        EditableName* widget;
        ManualDelay delay;
    };

    Name& add(const QString& value)
    {
        // Each Name lives on the heap, so the reference returned stays valid as `names` grows.
        auto name = std::make_unique<Name>();
        EditableName::Actions actions;
        actions.select = [this, value] { calls.append(QStringLiteral("select ") + value); };
        actions.play = [this, value] { calls.append(QStringLiteral("play ") + value); };
        actions.save = [this, value](const QString& text) { calls.append(QStringLiteral("save ") + value + QStringLiteral(" ") + text); };
        // This copy shares both pointers: the widget owns its own ManualDelay while the test reads
        // through `name->delay`.
        ManualDelay delay = name->delay;
        // Parented to root, which deletes the widget; Name keeps only a raw pointer.
        name->widget = new EditableName(QStringLiteral("Track Name"), request, actions,
                                        std::make_unique<ManualDelay>(delay), &root);
        name->widget->setValue(value);
        root.layout()->addWidget(name->widget);
        names.push_back(std::move(name));
        return *names.back();
    }

    void SetUp() override
    {
        new QVBoxLayout(&root);
        // A second widget that can take focus, used to pull focus away from an open editor.
        root.layout()->addWidget(new QLineEdit(&root));
    }

    void show()
    {
        root.resize(300, 200);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    }

    QUuid token = QUuid::createUuid();
    // The first function reads the current token; the second makes a new one and returns it.
    RenameRequest request{[this] { return token; },
                          [this] {
                              token = QUuid::createUuid();
                              return token;
                          }};
    // Declared before the widgets: an editor still open when they go saves
    // through these on its way out.
    QStringList calls;
    QWidget root;
    std::vector<std::unique_ptr<Name>> names;
};

TEST_F(EditableNameTest, SingleClickSelectsAtOnceAndEditsASecondLater)
{
    Name& name = add(QStringLiteral("One"));
    show();
    QTest::mouseClick(name.widget, Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{QStringLiteral("select One")});
    EXPECT_FALSE(name.widget->editing());
    // The widget asked for a one-second delay before editing.
    EXPECT_EQ(*name.delay.lastDelay, 1000);
    fire(name.delay);
    ASSERT_TRUE(name.widget->editing());
    EXPECT_EQ(name.widget->editor()->text(), QStringLiteral("One"));
    EXPECT_TRUE(waitFor([&] { return name.widget->editor()->hasFocus(); }));
}

TEST_F(EditableNameTest, ASecondNameClickedWithinTheSecondOpensOnlyThatOne)
{
    Name& first = add(QStringLiteral("One"));
    Name& second = add(QStringLiteral("Two"));
    show();
    QTest::mouseClick(first.widget, Qt::LeftButton);
    // Copied before the second click, so the first widget's deferred start can still be run by
    // hand.
    auto firstStart = *first.delay.pending;
    QTest::mouseClick(second.widget, Qt::LeftButton);
    // The first name's start comes due but finds its token replaced.
    ASSERT_TRUE(firstStart);
    // The second click renewed the shared token, so this start finds it changed and opens no
    // editor.
    firstStart();
    EXPECT_FALSE(first.widget->editing());
    fire(second.delay);
    EXPECT_TRUE(second.widget->editing());
}

TEST_F(EditableNameTest, DoubleClickPlaysAndNeverEdits)
{
    Name& name = add(QStringLiteral("One"));
    show();
    QTest::mouseDClick(name.widget, Qt::LeftButton);
    EXPECT_TRUE(calls.contains(QStringLiteral("play One")));
    // Even if a start is pending after the double click, firing it opens no editor.
    fire(name.delay);
    EXPECT_FALSE(name.widget->editing());
}

TEST_F(EditableNameTest, ReturnSavesEscapeCancelsFocusLossSaves)
{
    Name& name = add(QStringLiteral("One"));
    show();
    name.widget->startEditing();
    // Ctrl+A selects the whole name, so the typed text replaces it.
    QTest::keyClick(name.widget->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name.widget->editor(), QStringLiteral("Uno"));
    QTest::keyClick(name.widget->editor(), Qt::Key_Return);
    EXPECT_FALSE(name.widget->editing());
    EXPECT_EQ(calls.last(), QStringLiteral("save One Uno"));

    calls.clear();
    name.widget->startEditing();
    QTest::keyClicks(name.widget->editor(), QStringLiteral("x"));
    QTest::keyClick(name.widget->editor(), Qt::Key_Escape);
    EXPECT_FALSE(name.widget->editing());
    // Escape discards the edit without calling save.
    EXPECT_TRUE(calls.isEmpty());

    name.widget->startEditing();
    ASSERT_TRUE(waitFor([&] { return name.widget->editor()->hasFocus(); }));
    // Moving focus to the line edit ends the edit and saves the unchanged name.
    root.findChild<QLineEdit*>()->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(waitFor([&] { return !name.widget->editing(); }));
    EXPECT_EQ(calls, QStringList{QStringLiteral("save One One")});
}

TEST_F(EditableNameTest, ScreenReadersRenameAtOnce)
{
    Name& name = add(QStringLiteral("One"));
    show();
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(name.widget);
    ASSERT_TRUE(access && access->actionInterface());
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("One"));
    EXPECT_EQ(access->text(QAccessible::Description), QStringLiteral("Track Name"));
    // The action's name is "Rename " followed by the widget's description.
    ASSERT_TRUE(access->actionInterface()->actionNames().contains(QStringLiteral("Rename Track Name")));
    access->actionInterface()->doAction(QStringLiteral("Rename Track Name"));
    // No click, no select, no waiting: the editor opens with the name.
    ASSERT_TRUE(name.widget->editing());
    EXPECT_EQ(name.widget->editor()->text(), QStringLiteral("One"));
    EXPECT_TRUE(calls.isEmpty());
    QTest::keyClick(name.widget->editor(), Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{QStringLiteral("save One One")});
}

} // namespace
} // namespace lyrio::test
