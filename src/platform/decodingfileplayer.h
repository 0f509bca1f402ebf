#pragma once

#include "platform/audiofileplayer.h"
#include "platform/audiooutput.h"

namespace lyrio {

// The platform's file players. Each decodes its file with FFmpeg on its own
// thread into a small bounded buffer that an audio output drains; memory does
// not grow with the file's length. All three throw FileError when the
// file cannot be read or holds no playable audio (mp3, m4a with AAC or ALAC,
// wav, aiff/aifc and caf are). Main thread.

// Plays through the default sound device; play() fails without one.
[[nodiscard]] std::unique_ptr<AudioFilePlayer> openAudioFilePlayer(const QUrl& url);
// Plays into no device, as fast as the file decodes. `tap` sees each block
// of samples as it is consumed, on the output's thread.
[[nodiscard]] std::unique_ptr<AudioFilePlayer> openNullAudioFilePlayer(const QUrl& url, SampleTap tap = {});
// Plays through the output `makeOutput` creates.
[[nodiscard]] std::unique_ptr<AudioFilePlayer> openDecodingFilePlayer(const QUrl& url,
                                                                      const AudioOutputFactory& makeOutput);

} // namespace lyrio
