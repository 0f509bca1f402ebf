/*
 * Runs chooseFiles against a panel that returns fixed answers and records what it was asked. It
 * checks the request chooseFiles sends and that the chosen items go through one import, or through
 * none when the answer is empty.
 */
#include "importtestsupport.h"

#include "import/choosefiles.h"
#include "platform/standardfolders.h"

#include <QSignalSpy>

using namespace lyrio;
using namespace lyrio::test;

namespace {

class FakePanel final : public OpenPanel {
public:
    // Gives every run the same fixed answer and keeps each request it received.
    explicit FakePanel(QList<QUrl> answer) : m_answer(std::move(answer)) {}
    QList<QUrl> run(const OpenPanelRequest& request) override
    {
        requests.append(request);
        return m_answer;
    }
    QList<OpenPanelRequest> requests;

private:
    QList<QUrl> m_answer;
};

class ChooseFiles : public ImportFixture { };

} // namespace

TEST_F(ChooseFiles, AddsTheChosenItems)
{
    const QUrl song = QUrl::fromLocalFile(place(QStringLiteral("plain.mp3"), QStringLiteral("in/Album/s.mp3")));
    // Both the file and its folder in are chosen, so the same file is reached twice.
    FakePanel panel({song, url(QStringLiteral("in"))});
    // The run may end before chooseFiles returns when its background steps
    // are quick: what counts is that one started.
    QSignalSpy importing(&player(), &Player::importingChanged);
    chooseFiles(player(), panel);
    ASSERT_EQ(panel.requests.size(), 1);
    const OpenPanelRequest& request = panel.requests.first();
    EXPECT_EQ(request.title, QStringLiteral("Add Music to Lyrio"));
    EXPECT_TRUE(request.files && request.folders && request.multiple);
    EXPECT_EQ(request.startFolder, folders::music());
    EXPECT_GE(importing.count(), 1);
    finish();
    // Both items name the same file: one scan, one track.
    ASSERT_EQ(player().library().size(), 1);
    // The album is taken from the folder the file lay in.
    EXPECT_EQ(player().library().first().album(), QStringLiteral("Album"));
}

TEST_F(ChooseFiles, CancellingDoesNothing)
{
    // An empty answer, as a cancelled panel gives, starts no run and queues no job.
    FakePanel panel({});
    chooseFiles(player(), panel);
    EXPECT_FALSE(player().importing());
    EXPECT_TRUE(player().pending.isEmpty());
}
