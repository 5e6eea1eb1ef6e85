// Routing of drive and media errors to the critical-error hook, with retry and abort.
#pragma once

#include <cstdint>
#include <functional>

namespace pc {

// The errors a medium answers that go to the hook instead of to the caller.
bool is_critical(std::uint16_t dos_error);

// Runs op (which answers 0 or a DOS error) until it answers something that is not critical,
// or the handler gives up. Abort ends the program with status 3; without a handler, or
// inside it, the operation fails with the DOS error itself.
std::uint16_t run_guarded(int drive, bool writing, const std::function<std::uint16_t()>& op);

// Forgets the installed handler (machine reset).
void reset_critical_errors();

}  // namespace pc
