/*
 * Tests the two open-panel implementations: one that builds and runs a Qt file dialog, and one
 * that asks the portal's FileChooser over D-Bus and hands requests it can't serve to a fallback
 * panel. The dialog tests drive the real widget by finding its list view and button box and
 * clicking them through QTest. The portal tests start a private dbus-daemon and register
 * FakeFileChooser as the portal on one connection, with PortalOpenPanel on another. That way the
 * OpenFile call, the reply carrying a request handle and the later Response signal all travel over
 * a real bus. RecordingPanel is the fallback and shows when it was used.
 */
#include "platform/widgets/portalopenpanel.h"
#include "platform/widgets/qfiledialogopenpanel.h"
#include "testenvironment.h"
#include "waitfor.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lyrio::test {
namespace {

struct RecordingPanel : OpenPanel {
    // Records every request it receives and answers each with the same preset list, which is empty
    // unless a test sets it.
    QList<QUrl> run(const OpenPanelRequest& request) override
    {
        requests.append(request);
        return answer;
    }
    QList<OpenPanelRequest> requests;
    QList<QUrl> answer;
};

OpenPanelRequest discRequest(const QString& startFolder)
{
    OpenPanelRequest request;
    request.title = QStringLiteral("Choose a Mounted Audio CD");
    request.prompt = QStringLiteral("Choose");
    request.startFolder = startFolder;
    request.mimeTypes
        = { QStringLiteral("audio/x-aiff"), QStringLiteral("audio/x-aifc"), QStringLiteral("audio/x-wav") };
    // No MIME type names Nero's images; *.wav repeats one that does.
    request.extraPatterns = { QStringLiteral("*.nrg"), QStringLiteral("*.wav"), QStringLiteral("*.nrg") };
    request.filterName = QStringLiteral("Audio CD Tracks");
    // This asks for folders and multiple files together, which the portal panel hands to its
    // fallback.
    request.folders = true;
    request.multiple = true;
    return request;
}

OpenPanelRequest artworkRequest(const QString& startFolder)
{
    OpenPanelRequest request;
    request.title = QStringLiteral("Choose Artwork");
    request.prompt = QStringLiteral("Apply");
    request.startFolder = startFolder;
    request.mimeTypes = { QStringLiteral("image/png"), QStringLiteral("image/jpeg") };
    // Leaves folders and multiple at their defaults; the portal test expects both directory and
    // multiple to be false.
    request.filterName = QStringLiteral("Images");
    return request;
}

QString makeFolder(const QString& path)
{
    // Uses EXPECT rather than ASSERT, so a failed mkpath is reported and the path is still
    // returned.
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
}

void touch(const QString& path)
{
    // Opening for writing creates an empty file; it is closed when the QFile goes out of scope.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Qt's dialog ------------------------------------------------------------

TEST(FileDialogPanelTest, EachRequestGetsItsModeFilterAndFolder)
{
    const QString folder = makeFolder(home() + QStringLiteral("/modes"));
    const std::unique_ptr<QFileDialog> disc(QFileDialogOpenPanel::makeDialog(discRequest(folder), nullptr));
    EXPECT_EQ(disc->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(disc->testOption(QFileDialog::DontUseNativeDialog));
    ASSERT_EQ(disc->nameFilters().size(), 1);
    const QString tracks = disc->nameFilters().first();
    EXPECT_TRUE(tracks.startsWith(QStringLiteral("Audio CD Tracks (")));
    // Takes the text after the first '(' and drops the closing ')': 'Audio CD Tracks (*.aif
    // *.wav)' gives *.aif and *.wav.
    const QStringList patterns = tracks.section(QLatin1Char('('), 1).chopped(1).split(QLatin1Char(' '));
    // Each pattern must appear once: neither the duplicate *.nrg nor the *.wav that a MIME type
    // already names may repeat.
    for (const char* pattern : { "*.aif", "*.aiff", "*.aifc", "*.wav", "*.nrg" })
        EXPECT_EQ(patterns.count(QLatin1String(pattern)), 1) << pattern;
    EXPECT_EQ(patterns.last(), QStringLiteral("*.nrg")) << "after the MIME types' patterns";
    EXPECT_EQ(disc->directory().absolutePath(), folder);
    EXPECT_EQ(disc->labelText(QFileDialog::Accept), QStringLiteral("Choose"));

    const std::unique_ptr<QFileDialog> art(QFileDialogOpenPanel::makeDialog(artworkRequest(folder), nullptr));
    EXPECT_EQ(art->fileMode(), QFileDialog::ExistingFile);
    ASSERT_EQ(art->nameFilters().size(), 1);
    EXPECT_TRUE(art->nameFilters().first().startsWith(QStringLiteral("Images (")));
    EXPECT_TRUE(art->nameFilters().first().contains(QStringLiteral("*.png")));
    EXPECT_TRUE(art->nameFilters().first().contains(QStringLiteral("*.jpg")));

    OpenPanelRequest folders;
    // Folders without files gives the Directory mode.
    folders.files = false;
    folders.folders = true;
    const std::unique_ptr<QFileDialog> folderOnly(QFileDialogOpenPanel::makeDialog(folders, nullptr));
    EXPECT_EQ(folderOnly->fileMode(), QFileDialog::Directory);
}

// Searches only the direct children of the list's current root, matching the exact display text in
// column 0. Returns an invalid index when no row matches.
QModelIndex rowOf(const QListView& list, const QString& name)
{
    const QModelIndex root = list.rootIndex();
    for (int row = 0; row < list.model()->rowCount(root); ++row) {
        const QModelIndex index = list.model()->index(row, 0, root);
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

// Clicks the named entries of the shown dialog's list, the later ones with
// Ctrl held, then its confirm button.
void chooseInDialog(const QStringList& names)
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    // Rows can appear after the dialog shows, so clicking waits until every name has one.
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(
            names.begin(), names.end(), [&](const QString& name) { return rowOf(*list, name).isValid(); });
    }));
    // The first click has no modifier and replaces the selection; the rest use Ctrl, which adds to
    // it.
    Qt::KeyboardModifiers modifiers;
    for (const QString& name : names) {
        const QModelIndex index = rowOf(*list, name);
        // Scrolled into view first, so visualRect gives a point inside the viewport.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(index).center());
        modifiers = Qt::ControlModifier;
    }
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    QPushButton* confirm = nullptr;
    // The accept button is found by its role, since its label is the request's prompt.
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            confirm = qobject_cast<QPushButton*>(button);
    }
    ASSERT_NE(confirm, nullptr);
    // The button must be enabled, or the click would do nothing and run would not return with the
    // choice.
    ASSERT_TRUE(confirm->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton);
}

TEST(FileDialogPanelTest, TheDiscChooserTakesTheDiscFolderAndItsTracksAsTheyAre)
{
    const QString mounts = makeFolder(home() + QStringLiteral("/media"));
    makeFolder(mounts + QStringLiteral("/Audio Disc"));
    touch(mounts + QStringLiteral("/Track 1.wav"));
    touch(mounts + QStringLiteral("/Track 2.aifc"));
    touch(mounts + QStringLiteral("/Disc.nrg"));
    touch(mounts + QStringLiteral("/notes.txt"));
    QFileDialogOpenPanel panel;
    bool tracksOnly = false;
    // run blocks in the dialog's own loop, so the choosing is queued to run from inside it. If no
    // modal dialog is active, it does nothing and the test fails on the result.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        chooseInDialog({ QStringLiteral("Audio Disc"), QStringLiteral("Track 1.wav"), QStringLiteral("Track 2.aifc"),
            QStringLiteral("Disc.nrg") });
        // One filter shows WAV and AIFC tracks and Nero images at once and
        // hides the rest.
        if (const auto* list = dialog->findChild<QListView*>(QStringLiteral("listView")))
            tracksOnly = !rowOf(*list, QStringLiteral("notes.txt")).isValid();
        // Closes the dialog if it is still open, so run returns.
        if (QApplication::activeModalWidget() == dialog)
            dialog->reject();
    });
    QList<QUrl> chosen = panel.run(discRequest(mounts));
    // Sorted so the comparison doesn't depend on the order in which run returns them.
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen,
        (QList<QUrl> { QUrl::fromLocalFile(mounts + QStringLiteral("/Audio Disc")),
            QUrl::fromLocalFile(mounts + QStringLiteral("/Disc.nrg")),
            QUrl::fromLocalFile(mounts + QStringLiteral("/Track 1.wav")),
            QUrl::fromLocalFile(mounts + QStringLiteral("/Track 2.aifc")) }));
    EXPECT_TRUE(tracksOnly);
}

// The portal ---------------------------------------------------------------

// A session bus of the test's own that starts no services.
class PrivateBus {
public:
    // Waits up to 10 s for the first line of output, the bus address that --print-address prints.
    // If it never comes, the address stays empty and every connection fails.
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--config-file=") + sourceDir() + QStringLiteral("/tests/desktop/session-bus.conf"),
                QStringLiteral("--print-address"), QStringLiteral("--nofork") });
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Every connection made through connect is closed before the daemon is stopped.
        for (const QString& name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    // A new connection to the bus under its own name.
    QDBusConnection connect(const QString& name)
    {
        // The names are kept so the destructor can disconnect them.
        m_names.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

struct RecordedRule {
    uint kind;
    QString pattern;
};

// The name and rules of a serialised filter, (sa(us)).
std::pair<QString, QList<RecordedRule>> readFilter(const QDBusArgument& argument)
{
    QString name;
    QList<RecordedRule> rules;
    argument.beginStructure();
    argument >> name;
    argument.beginArray();
    while (!argument.atEnd()) {
        RecordedRule rule;
        argument.beginStructure();
        argument >> rule.kind >> rule.pattern;
        argument.endStructure();
        rules.append(rule);
    }
    argument.endArray();
    argument.endStructure();
    return { name, rules };
}

// The portal's FileChooser as the test scripts it: records each OpenFile and
// answers on the request's handle with `response` and `uris`.
class FakeFileChooser final : public QDBusVirtualObject {
public:
    explicit FakeFileChooser(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    // An empty introspection, since the test needs only the message handling.
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Anything other than FileChooser.OpenFile is declined by returning false.
        if (message.interface() != QLatin1String("org.freedesktop.portal.FileChooser")
            || message.member() != QLatin1String("OpenFile"))
            return false;
        const QList<QVariant> arguments = message.arguments();
        // The second argument is the title and the third is the options map.
        title = arguments.at(1).toString();
        options = qdbus_cast<QVariantMap>(arguments.at(2));
        // The caller's unique name, with its leading ':' removed and dots turned into underscores,
        // forms the request object path together with the handle token; :1.5 becomes 1_5.
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/')
            + options.value(QStringLiteral("handle_token")).toString();
        // The reply carries the handle at once, and the Response follows from the event loop, so
        // the caller has the handle before the signal arrives.
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        QTimer::singleShot(0, [this, handle] {
            if (beforeAnswer)
                beforeAnswer(handle);
            QDBusMessage signal = QDBusMessage::createSignal(
                handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            // Sends the response code (0 unless a test sets it, 1 in the cancel test) and the URIs
            // under uris, from the portal's own connection.
            signal << response << QVariantMap { { QStringLiteral("uris"), uris } };
            m_bus.send(signal);
        });
        ++calls;
        return true;
    }

    uint response = 0;
    QStringList uris;
    std::function<void(const QString& handle)> beforeAnswer;
    int calls = 0;
    QString title;
    QVariantMap options;

private:
    // The connection the Response signal is sent on, which is the one registered as the portal
    // service.
    QDBusConnection m_bus;
};

class PortalPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A daemon that didn't start leaves an empty address, and so an unconnected connection.
        if (!portalBus.isConnected())
            GTEST_SKIP() << "dbus-daemon could not start";
    }
    void offerPortal()
    {
        // The constructor doesn't call this, so a test that wants no portal on the bus simply
        // leaves it out.
        ASSERT_TRUE(portalBus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &chooser));
        ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    // Declared first so it is built first and destroyed last, after the panel and chooser that use
    // its connections.
    PrivateBus bus;
    QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
    FakeFileChooser chooser { portalBus };
    RecordingPanel fallback;
    // Given its own application connection, separate from the portal's, so OpenFile is a real call
    // between two bus peers.
    PortalOpenPanel panel { fallback, nullptr, bus.connect(QStringLiteral("application")) };
};

TEST_F(PortalPanelTest, AsksThePortalWithTheRequestsFilterAndFolder)
{
    offerPortal();
    const QString pictures = makeFolder(home() + QStringLiteral("/Pictures"));
    // Only the file URI may come back, with its %20 decoded to a space; the https one is dropped.
    chooser.uris = { QStringLiteral("file:///tmp/cover%20art.png"), QStringLiteral("https://example.invalid/b.png") };
    const QList<QUrl> chosen = panel.run(artworkRequest(pictures));
    EXPECT_EQ(chosen, QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/tmp/cover art.png")) });
    EXPECT_TRUE(fallback.requests.isEmpty());
    ASSERT_EQ(chooser.calls, 1);
    EXPECT_EQ(chooser.title, QStringLiteral("Choose Artwork"));
    const QVariantMap& options = chooser.options;
    EXPECT_EQ(options.value(QStringLiteral("accept_label")).toString(), QStringLiteral("Apply"));
    EXPECT_FALSE(options.value(QStringLiteral("multiple")).toBool());
    EXPECT_FALSE(options.value(QStringLiteral("directory")).toBool());
    // The folder is sent as encoded file-name bytes with a terminating NUL.
    EXPECT_EQ(options.value(QStringLiteral("current_folder")).toByteArray(), QFile::encodeName(pictures) + '\0');
    const QDBusArgument filters = options.value(QStringLiteral("filters")).value<QDBusArgument>();
    QList<std::pair<QString, QList<RecordedRule>>> offered;
    filters.beginArray();
    while (!filters.atEnd())
        offered.append(readFilter(filters));
    filters.endArray();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.first().first, QStringLiteral("Images"));
    QStringList rules;
    for (const RecordedRule& rule : offered.first().second)
        rules.append(QString::number(rule.kind) + QLatin1Char(' ') + rule.pattern);
    // Kind 1 rules are MIME types and kind 0 rules are glob patterns; their order is not checked.
    for (const char* rule : { "1 image/png", "1 image/jpeg", "0 *.png", "0 *.jpg" })
        EXPECT_TRUE(rules.contains(QLatin1String(rule))) << rule;
    const auto current = readFilter(options.value(QStringLiteral("current_filter")).value<QDBusArgument>());
    EXPECT_EQ(current.first, QStringLiteral("Images"));
}

TEST_F(PortalPanelTest, CancellingThePortalsChooserChoosesNothing)
{
    offerPortal();
    // A nonzero response means the chooser was cancelled, whatever URIs come with it.
    chooser.response = 1;
    chooser.uris = { QStringLiteral("file:///tmp/a.png") };
    EXPECT_TRUE(panel.run(artworkRequest(home())).isEmpty());
    EXPECT_EQ(chooser.calls, 1);
    EXPECT_TRUE(fallback.requests.isEmpty());
}

TEST_F(PortalPanelTest, AnAnswerFromAnyoneButThePortalIsIgnored)
{
    offerPortal();
    QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));
    chooser.beforeAnswer = [&](const QString& handle) {
        QDBusMessage forged = QDBusMessage::createSignal(
            handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // Same path, interface and success code as the real answer, but sent from the stranger's
        // connection.
        forged << 0u
               << QVariantMap { { QStringLiteral("uris"), QStringList { QStringLiteral("file:///etc/passwd") } } };
        stranger.send(forged);
        // Lets the forgery arrive first, as a quicker stranger's would.
        QTest::qWait(50);
    };
    chooser.uris = { QStringLiteral("file:///tmp/a.png") };
    // Only the answer from the portal's connection counts.
    EXPECT_EQ(panel.run(artworkRequest(home())), QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")) });
}

TEST_F(PortalPanelTest, FilesAndFoldersTogetherOrNoPortalGoToTheDialog)
{
    fallback.answer = { QUrl::fromLocalFile(QStringLiteral("/media/disc")) };
    // No portal on the bus at all.
    EXPECT_EQ(panel.run(artworkRequest(home())), fallback.answer);
    ASSERT_EQ(fallback.requests.size(), 1);
    EXPECT_EQ(fallback.requests.first().title, QStringLiteral("Choose Artwork"));

    offerPortal();
    // A request for files and folders at once goes to the fallback even with a portal present, and
    // the portal is never called.
    EXPECT_EQ(panel.run(discRequest(home())), fallback.answer);
    EXPECT_EQ(fallback.requests.size(), 2);
    EXPECT_EQ(chooser.calls, 0);
}

} // namespace
} // namespace lyrio::test
