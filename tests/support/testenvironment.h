#pragma once

#include <QString>

namespace lyrio::test {

// The temporary home of this test process (HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME and the Music folder all lie inside it).
[[nodiscard]] QString home();
// ~/Music inside the temporary home.
[[nodiscard]] QString musicFolder();

// A generated fixture (tests/fixtures/make-fixtures.sh), by file name.
// Never write to it: copy it into home() first.
[[nodiscard]] QString fixture(const QString& name);

// The build folder (built programs lie below it) and the source folder.
[[nodiscard]] QString binaryDir();
[[nodiscard]] QString sourceDir();

// Points HOME and the XDG folders at a fresh temporary folder. Called by the
// test main before the application object exists.
void isolateHome();
// Removes the temporary home.
void removeHome();

} // namespace lyrio::test
