/*
 * Checks that FFmpeg and libcrypto enter the process only at their first use. Each test asserts
 * the library is absent, calls code that needs it, then asserts it is present. Both checks rely on
 * no earlier test in the same process having used these libraries.
 */
#include "media/audioprobe.h"
#include "model/artwork.h"
#include "testenvironment.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/version_major.h>
#include <libavutil/macros.h>
}
#include <openssl/opensslv.h>

#include <dlfcn.h>

namespace lyrio::test {
namespace {

bool loaded(const char* library)
{
    // With RTLD_NOLOAD a handle comes back only for a library that is already loaded. The
    // reference that call takes is released at once.
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

bool avformatLoaded()
{
    return loaded("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR));
}

TEST(LibrariesOnDemandTest, LoadsFFmpegAtItsFirstUseAndCallsTheRealFunctions)
{
    EXPECT_FALSE(avformatLoaded());
    // A codec TagLib does not measure: FFmpeg opens, reads and decodes.
    const auto facts = probeAudio(fixture(QStringLiteral("ac3.m4a")));
    ASSERT_TRUE(facts.has_value());
    EXPECT_GT(facts->duration, 0);
    EXPECT_TRUE(avformatLoaded());
    EXPECT_FALSE(probeAudio(fixture(QStringLiteral("cover.png"))).has_value());
}

TEST(LibrariesOnDemandTest, LoadsLibcryptoAtItsFirstDigest)
{
    const char* const libcrypto = "libcrypto.so." AV_STRINGIFY(OPENSSL_SHLIB_VERSION);
    EXPECT_FALSE(loaded(libcrypto));
    // Comparing the digest of a fixed input with its known answer shows that the library's
    // functions actually ran.
    EXPECT_EQ(sha256Of("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(loaded(libcrypto));
}

} // namespace
} // namespace lyrio::test
