/*
 * Checks that the loudness section shows the current mode, preamp and clipping settings, writes
 * each control's change back to the settings, and follows a change made on the settings object.
 * The fixture builds the settings on the window settings and a loudness library stored under the
 * test home, and releases them in reverse order before the base fixture tears down.
 */
#include "uitestsupport.h"

#include "loudness/loudnesslibrary.h"
#include "loudness/loudnesssettings.h"
#include "testenvironment.h"
#include "ui/sheets/loudnesssection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTest>

#include <memory>

namespace lyrio::test {
namespace {

class LoudnessSectionTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        settings = std::make_unique<LoudnessSettings>(windowSettings);
        library = std::make_unique<LoudnessLibrary>(player(), *settings, home() + QStringLiteral("/Loudness.store"));
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp: the library before the settings it was built
        // from.
        library.reset();
        settings.reset();
        UiFixture::TearDown();
    }
    std::unique_ptr<LoudnessSettings> settings;
    std::unique_ptr<LoudnessLibrary> library;
};

TEST_F(LoudnessSectionTest, ControlsShowAndSaveTheSettings)
{
    LoudnessSection section(*settings, *library);
    EXPECT_EQ(section.title(), QStringLiteral("Loudness"));
    EXPECT_EQ(section.modeBox()->currentText(), QStringLiteral("Auto"));
    EXPECT_DOUBLE_EQ(section.preampBox()->value(), 0);
    EXPECT_TRUE(section.clippingBox()->isChecked());

    // Picking a mode by its shown text stores that same text under the mode key.
    section.modeBox()->setCurrentText(QStringLiteral("Album"));
    EXPECT_EQ(windowSettings.text(LoudnessSettings::modeKey).value_or(QString()), QStringLiteral("Album"));
    section.preampBox()->setValue(3.5);
    EXPECT_DOUBLE_EQ(settings->preamp(), 3.5);
    // Clipping prevention starts on, so one click on the box turns it off.
    QTest::mouseClick(section.clippingBox(), Qt::LeftButton, {}, QPoint(4, section.clippingBox()->height() / 2));
    EXPECT_FALSE(settings->preventClipping());

    // A change made elsewhere shows at once.
    settings->setMode(LoudnessMode::off);
    EXPECT_EQ(section.modeBox()->currentText(), QStringLiteral("Off"));
}

} // namespace
} // namespace lyrio::test
