/*
 * Exercises TrackSpaceShortcut through real key events on a shown window. Each test builds a
 * Window, whose shortcut callback appends the repeat flag it is given to `asked` and returns
 * `answer`. It then sends space presses and checks how often the callback was asked, and whether
 * the key still reached the focused button, text field or widget. The cases cover modifiers, focus
 * in a text field, a false answer, auto-repeat, keys from another window or under a window-modal
 * dialog, and a second shortcut that has been destroyed.
 */
#include "ui/playback/trackspaceshortcut.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace lyrio {
namespace {

// One parametrised press: `taken` says whether the callback is expected to be asked, exactly once,
// for a space with these modifiers and this focus.
struct SpaceCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool focusInTextField;
    bool taken;
};

class SpaceShortcutTest : public ::testing::TestWithParam<SpaceCase> {};

// A window with a button and a text field, and the shortcut recording what
// it was asked.
struct Window {
    // The layout reparents the button and field to `widget`, which then deletes them. The
    // constructor waits until the window is active so that later key clicks are delivered to it.
    Window()
    {
        auto* column = new QVBoxLayout(&widget);
        column->addWidget(button);
        column->addWidget(field);
        widget.show();
        widget.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&widget));
    }
    // Members are built in declaration order, so `widget` exists before the shortcut that is given
    // its address. The shortcut, declared last, is destroyed before the widget.
    QWidget widget;
    QPushButton* button = new QPushButton(QStringLiteral("Button"));
    QLineEdit* field = new QLineEdit;
    QList<bool> asked;
    bool answer = true;
    // The callback captures `this` and reads `answer` at call time, so a test may change the
    // answer after construction.
    TrackSpaceShortcut shortcut{&widget, [this](bool isRepeat) {
                                    asked.append(isRepeat);
                                    return answer;
                                }};
};

TEST_P(SpaceShortcutTest, TakesOnlyThePlainSpaceOutsideTextInput)
{
    const SpaceCase& c = GetParam();
    Window window;
    // The cast gives both branches of the conditional one pointer type.
    QWidget* focus = c.focusInTextField ? static_cast<QWidget*>(window.field) : window.button;
    focus->setFocus();
    int clicks = 0;
    QObject::connect(window.button, &QPushButton::clicked, [&] { ++clicks; });

    QTest::keyClick(focus, Qt::Key_Space, c.modifiers);

    // Any modifier, or focus in the text field, means the callback is not asked at all.
    EXPECT_EQ(window.asked.size(), c.taken ? 1 : 0);
    if (c.focusInTextField) {
        // The space is typed into the field rather than taken.
        EXPECT_EQ(window.field->text(), QStringLiteral(" "));
    }
    // A taken key never reaches the focused control.
    if (c.taken) {
        EXPECT_EQ(clicks, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpaceShortcutTest,
                         ::testing::Values(SpaceCase{"plain", Qt::NoModifier, false, true},
                                           SpaceCase{"shift", Qt::ShiftModifier, false, false},
                                           SpaceCase{"control", Qt::ControlModifier, false, false},
                                           SpaceCase{"alt", Qt::AltModifier, false, false},
                                           SpaceCase{"meta", Qt::MetaModifier, false, false},
                                           SpaceCase{"textField", Qt::NoModifier, true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// A focusable widget that records the keys it gets.
struct KeyRecorder : QWidget {
    KeyRecorder() { setFocusPolicy(Qt::StrongFocus); }
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
    QList<int> keys;
};

// With `answer` false the key goes on to an ordinary focused widget, yet a focused button is still
// not clicked. The shortcut is asked both times, never with the repeat flag.
TEST(SpaceShortcut, AFalseAnswerLetsTheKeyThroughButNeverToAButton)
{
    Window window;
    window.answer = false;
    auto* recorder = new KeyRecorder;
    window.widget.layout()->addWidget(recorder);
    recorder->show();
    int clicks = 0;
    QObject::connect(window.button, &QPushButton::clicked, [&] { ++clicks; });

    recorder->setFocus();
    QTest::keyClick(recorder, Qt::Key_Space);
    EXPECT_EQ(recorder->keys, QList<int>{Qt::Key_Space});

    // The space plays and pauses; a focused button is pressed by Return.
    window.button->setFocus();
    QTest::keyClick(window.button, Qt::Key_Space);
    EXPECT_EQ(window.asked, (QList<bool>{false, false}));
    EXPECT_EQ(clicks, 0);
}

TEST(SpaceShortcut, PassesTheRepeatFlag)
{
    Window window;
    window.button->setFocus();
    // The last argument marks the press as auto-repeated; it is sent straight to the button, as a
    // held key would arrive.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(window.button, &repeat);
    EXPECT_EQ(window.asked, QList<bool>{true});
}

TEST(SpaceShortcut, IgnoresOtherWindowsAndModalDialogs)
{
    Window window;
    QWidget other;
    auto* otherButton = new QPushButton(&other);
    other.show();
    QTest::keyClick(otherButton, Qt::Key_Space);
    EXPECT_TRUE(window.asked.isEmpty());

    // While a window-modal dialog is open over the window, a space sent to the window's button is
    // not offered to the callback.
    QDialog sheet(&window.widget);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(window.button, &space);
    EXPECT_TRUE(window.asked.isEmpty());
}

TEST(SpaceShortcut, NothingIsInterceptedOnceRemoved)
{
    auto window = std::make_unique<Window>();
    QList<bool> asked;
    {
        // This second shortcut is destroyed at the end of the scope, and its callback is not asked
        // afterwards, although the window's own shortcut is still installed.
        TrackSpaceShortcut second(&window->widget, [&](bool repeat) {
            asked.append(repeat);
            return true;
        });
    }
    window->button->setFocus();
    QTest::keyClick(window->button, Qt::Key_Space);
    EXPECT_TRUE(asked.isEmpty());
}

} // namespace
} // namespace lyrio
