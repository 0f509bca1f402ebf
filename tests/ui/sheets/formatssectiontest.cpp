/*
 * Checks that the file-formats section shows the FLAC and Opus preference unchecked at first, that
 * a click sets the player's preference, the stored default and the added format set, and that a
 * change made on the player shows in the box at once.
 */
#include "uitestsupport.h"

#include "ui/sheets/formatssection.h"

#include <QCheckBox>
#include <QTest>

namespace lyrio::test {
namespace {

using FormatsSectionTest = UiFixture;

TEST_F(FormatsSectionTest, TheCheckBoxShowsAndSavesThePreference)
{
    FormatsSection section(player());
    EXPECT_EQ(section.title(), QStringLiteral("File Formats"));
    QCheckBox* box = section.flacAndOpusBox();
    EXPECT_EQ(box->text(), QStringLiteral("Also add FLAC and Opus files"));
    EXPECT_FALSE(box->isChecked());

    // The click lands 4 pixels in from the left, halfway down, so it hits the check box itself.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    EXPECT_TRUE(player().addFlacAndOpus());
    EXPECT_EQ(defaults.boolean(QStringLiteral("addFlacAndOpus")), true);
    EXPECT_EQ(player().addedFormats(), FormatSet::withFlacAndOpus);

    // A change made elsewhere shows at once.
    player().setAddFlacAndOpus(false);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(defaults.boolean(QStringLiteral("addFlacAndOpus")), false);
}

} // namespace
} // namespace lyrio::test
