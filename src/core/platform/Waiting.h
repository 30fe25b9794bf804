// What a thread waits on: a descriptor that polls readable on POSIX systems, a HANDLE that
// is signalled on Windows.
#pragma once

#include <system_error>

namespace pixmill {

#ifdef _WIN32
using WaitHandle = void*;
inline const WaitHandle kNoWaitHandle = nullptr;
#else
using WaitHandle = int;
inline constexpr WaitHandle kNoWaitHandle = -1;
#endif

// Waits until `first` or `second` is signalled, or `timeoutMilliseconds` have passed (-1:
// no limit). An interrupted wait comes back early without an error.
std::error_code WaitForEither(WaitHandle first, WaitHandle second, int timeoutMilliseconds);

}  // namespace pixmill
