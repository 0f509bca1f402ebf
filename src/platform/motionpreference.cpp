/*
 * Holds the installed preference in one file-level pointer, null until setStandard installs one.
 */
#include "platform/motionpreference.h"

namespace lyrio {

namespace {

MotionPreference* installed = nullptr;

} // namespace

MotionPreference* MotionPreference::standard()
{
    return installed;
}

void MotionPreference::setStandard(MotionPreference* preference)
{
    installed = preference;
}

} // namespace lyrio
