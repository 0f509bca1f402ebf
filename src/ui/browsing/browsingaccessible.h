#pragma once

namespace lyrio {

// What screen readers reach in the browsing region. The browsing views
// draw their items themselves, so they get interfaces of their own: the
// view is a list whose children are its items (after the viewport while
// that holds the album header or an inline editor). An album card reads
// "Select <album>"; track rows and cards are buttons, selected while
// selected. Each item's default action selects it as a single click does;
// named actions open the album ("Open Album") or play, pause or resume the
// track ("Play or Pause") as a double click does, and "Rename <label>"
// opens the editor of one of its names at once.
//
// Installs the interface factory once; later calls do nothing. Main thread.
void installBrowsingAccessibility();

} // namespace lyrio
