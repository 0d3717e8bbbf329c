// Whether standard error is a terminal a person watches (for the progress of a sweep).
#ifndef RERO_PLATFORM_TERMINAL_H_
#define RERO_PLATFORM_TERMINAL_H_

namespace rerorev {

bool standard_error_is_terminal() noexcept;

}  // namespace rerorev

#endif  // RERO_PLATFORM_TERMINAL_H_
