/*
 * Checks that libavformat is loaded only when probeAudio first needs it. A probe must then return
 * a real duration and reject a non-audio file. With RTLD_NOLOAD, dlopen only reports whether the
 * library is already in the process.
 */
#include "media/audioprobe.h"
#include "testenvironment.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/version_major.h>
#include <libavutil/macros.h>
}

#include <dlfcn.h>

namespace lyrio::test {
namespace {

bool avformatLoaded()
{
    // The soname carries the major version of the headers the test was built against.
    void* handle = dlopen("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST(FFmpegOnDemandTest, LoadsFFmpegAtItsFirstUseAndCallsTheRealFunctions)
{
    EXPECT_FALSE(avformatLoaded());
    // A codec TagLib does not measure: FFmpeg opens, reads and decodes.
    const auto facts = probeAudio(fixture(QStringLiteral("ac3.m4a")));
    ASSERT_TRUE(facts.has_value());
    EXPECT_GT(facts->duration, 0);
    EXPECT_TRUE(avformatLoaded());
    EXPECT_FALSE(probeAudio(fixture(QStringLiteral("cover.png"))).has_value());
}

} // namespace
} // namespace lyrio::test
