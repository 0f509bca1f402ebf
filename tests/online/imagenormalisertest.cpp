/*
 * Checks that normaliseImageBytes and normaliseImageFile turn encoded pictures into PNG bytes
 * whose longer side is at most 1200 pixels and which are turned by the EXIF orientation. It also
 * checks that unreadable, oversized, cut off or missing input comes back as an ImageProblem
 * instead of bytes. Every input is built in memory by encodedImage or pngDeclaring, except one
 * file written to the test home.
 */
#include "online/imagenormaliser.h"
#include "testenvironment.h"
#include "testimages.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace lyrio::test {
namespace {

// The PNG bytes of a result; empty for a problem.
QByteArray pngOf(const std::variant<QByteArray, ImageProblem>& result)
{
    const auto* png = std::get_if<QByteArray>(&result);
    // A byte result that does not begin with the PNG signature also gives empty bytes, so a size
    // check on it fails.
    return png && png->startsWith("\x89PNG") ? *png : QByteArray();
}

QSize pngSize(const std::variant<QByteArray, ImageProblem>& result)
{
    // An empty or problem result decodes to a null image of size 0 by 0, which matches no expected
    // case.
    return QImage::fromData(pngOf(result), "png").size();
}

TEST(ImageNormaliser, FitsTheLongerSideWithinTheLimitWithoutEnlarging)
{
    // The scale comes from the longer side: 4000x3000 times 1200/4000 = 0.3 gives 1200x900; 2401x7
    // gives about 3.5 for the short side, stored as 3; 5000x1 would scale below one pixel but
    // keeps 1; 300x300 is not enlarged.
    const struct {
        QSize source;
        const char* format;
        QSize stored;
    } cases[] = {
        { { 4000, 3000 }, "jpeg", { 1200, 900 } },
        { { 300, 300 }, "png", { 300, 300 } },
        { { 1200, 1200 }, "png", { 1200, 1200 } },
        { { 1500, 4000 }, "png", { 450, 1200 } },
        { { 2401, 7 }, "bmp", { 1200, 3 } },
        { { 5000, 1 }, "png", { 1200, 1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pngSize(normaliseImageBytes(encodedImage(c.source, c.format))), c.stored)
            << c.source.width() << "x" << c.source.height() << " " << c.format;
}

TEST(ImageNormaliser, AppliesTheExifOrientation)
{
    // Orientation 6: the stored picture is turned a quarter clockwise, so the
    // yellow top-left quarter ends up top-right.
    const QByteArray small = pngOf(normaliseImageBytes(withExifOrientation(encodedImage({ 400, 200 }, "jpeg"), 6)));
    // The quarter turn swaps the sides, so 400x200 is stored as 200x400.
    ASSERT_EQ(QImage::fromData(small).size(), QSize(200, 400));
    EXPECT_TRUE(isYellowAt(small, 150, 50));
    EXPECT_FALSE(isYellowAt(small, 50, 50));

    // 3000x1500 turned becomes 1500x3000, and 1200/3000 = 0.4 then gives 600x1200.
    EXPECT_EQ(
        pngSize(normaliseImageBytes(withExifOrientation(encodedImage({ 3000, 1500 }, "jpeg"), 6))), QSize(600, 1200));
}

TEST(ImageNormaliser, RefusesWhatIsNoImageOrTooLargeToDecode)
{
    const struct {
        const char* what;
        QByteArray bytes;
        ImageProblem problem;
    } cases[] = {
        { "text", "just some words, not a picture\n", ImageProblem::notAnImage },
        { "empty", {}, ImageProblem::notAnImage },
        { "html", "<html><body>Not found</body></html>", ImageProblem::notAnImage },
        { "30000 x 30000 png", pngDeclaring({ 30000, 30000 }), ImageProblem::corrupt },
        { "8001 x 8000 png", pngDeclaring({ 8001, 8000 }), ImageProblem::corrupt },
        { "png header only", pngDeclaring({ 100, 100 }).left(33), ImageProblem::corrupt },
    };
    // Bytes no decoder recognises count as notAnImage; a PNG declaring too large a size, or cut
    // off after 33 bytes, counts as corrupt.
    for (const auto& c : cases) {
        const auto result = normaliseImageBytes(c.bytes);
        ASSERT_TRUE(std::holds_alternative<ImageProblem>(result)) << c.what;
        EXPECT_EQ(std::get<ImageProblem>(result), c.problem) << c.what;
    }
}

TEST(ImageNormaliser, SurvivesATruncatedJpeg)
{
    const QByteArray jpeg = encodedImage({ 800, 600 }, "jpeg");
    for (const qsizetype length : { qsizetype(20), jpeg.size() / 3, jpeg.size() - 2 }) {
        const auto result = normaliseImageBytes(jpeg.left(length));
        // The decoder may fill in what is missing, as other viewers do; what
        // it returns is then a usable picture of the declared size.
        if (const auto* png = std::get_if<QByteArray>(&result)) {
            EXPECT_EQ(QImage::fromData(*png).size(), QSize(800, 600)) << length;
        }
    }
}

TEST(ImageNormaliser, ReadsFilesByContentNotByName)
{
    const QString path = home() + QStringLiteral("/picture.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodedImage({ 640, 480 }, "jpeg"));
    file.close();
    EXPECT_EQ(pngSize(normaliseImageFile(path)), QSize(640, 480));
    QFile::remove(path);
    EXPECT_EQ(std::get<ImageProblem>(normaliseImageFile(path)), ImageProblem::notAnImage);
}

} // namespace
} // namespace lyrio::test
