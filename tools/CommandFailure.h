// How every windrelctl command reports a failure: one line
//   windrelctl <group> <command>: <reason>
// on standard error, and one exit status convention, so scripts can tell a refused argument
// from an operation that failed.
#pragma once

#include <string_view>

#include "Status.h"

namespace windrel::tools {

inline constexpr int EXIT_OK = 0;
// The command ran and failed: a file, the store or the drive said no.
inline constexpr int EXIT_FAILED = 1;
// An argument was refused before anything was read, written or sent.
inline constexpr int EXIT_BAD_ARGUMENT = 2;

// Prints `failure`'s reason in the one form and returns `exit_status`.
int ReportFailure(std::string_view group, std::string_view command, const Status& failure,
                  int exit_status = EXIT_FAILED);

// EXIT_OK for success; otherwise ReportFailure.
int Finish(std::string_view group, std::string_view command, const Status& status,
           int exit_status = EXIT_FAILED);

}  // namespace windrel::tools
