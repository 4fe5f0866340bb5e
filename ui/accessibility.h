#pragma once

namespace kalvoran {

// Registers with Qt the accessible interfaces of the widgets of our own:
// the log, the drop area and the busy indicator. Once is enough; more do
// no harm.
void InstallAccessibility();

}  // namespace kalvoran
