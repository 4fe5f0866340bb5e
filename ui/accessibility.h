#pragma once

namespace kalvoran {

// Registers with Qt the accessible interfaces of the widgets of our own:
// the log and the drop area. Once is enough; more do no harm.
void InstallAccessibility();

}  // namespace kalvoran
