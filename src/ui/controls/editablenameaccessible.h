#pragma once

namespace lyrio {

// Screen readers read an `EditableName` as static text with its value as
// the name and its label as the description, and offer "Rename <label>",
// which opens the editor at once.
//
// Installs the interface factory once; later calls do nothing. Main thread.
void installEditableNameAccessibility();

} // namespace lyrio
