#pragma once

namespace kalvoran {

// Lets the console show the UTF-8 log as it is. The code page belongs to the
// console, which the user's shell goes on using, so the one found is put
// back on every way out: return or exit(), Ctrl+C, Ctrl+Break or a closed
// console window, std::terminate and a crash. Nothing on systems whose
// terminals take UTF-8 as they are.
void UseUtf8Console();

}  // namespace kalvoran
