/*
 * Writes a command's failure as one "windrelctl group command: reason" line on standard error and
 * returns the given exit status; Finish returns EXIT_OK instead when the Status is a success.
 */
#include "CommandFailure.h"

#include <iostream>

namespace windrel::tools {

int ReportFailure(std::string_view group, std::string_view command, const Status& failure,
                  int exit_status) {
  std::cerr << "windrelctl " << group << ' ' << command << ": " << failure.Reason() << std::endl;
  return exit_status;
}

int Finish(std::string_view group, std::string_view command, const Status& status,
           int exit_status) {
  return status ? EXIT_OK : ReportFailure(group, command, status, exit_status);
}

}  // namespace windrel::tools
