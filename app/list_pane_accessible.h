#pragma once

namespace idn {

// Lets screen readers and other assistive tools read and edit a ListPane's text; installed
// once, by the first pane.
void InstallListPaneAccessibility();

}  // namespace idn
