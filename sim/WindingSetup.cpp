/*
 * Builds a shared WindingProgram in a fixed order: it checks the inputs, reads the association
 * fields from the settings store or the export file, resolves them into WindingRegisters and opens
 * the trace when a path is given. Each failure returns a Status with its context and leaves out
 * untouched.
 */
#include "WindingSetup.h"

#include <cmath>

namespace windrel::sim {

Status MakeWindingProgram(const WindingSource& source, const WindingOptions& options,
                          const std::string& tracePath, std::shared_ptr<WindingProgram>& out) {
  // Only the case where both sources are given is refused here; when neither is given, the export
  // branch below runs with an empty path.
  if (!source.registryPath.empty() && !source.associationsPath.empty()) {
    return Status::Failure(
        "give the associations either from a settings store or from an "
        "export file, not both");
  }
  // The test is written as !(x > 0) so that NaN fails it as well, and isfinite rejects infinity:
  // 0.5 passes, while 0, -1, NaN and inf all fail.
  if (!(options.timeScale > 0) || !std::isfinite(options.timeScale)) {
    return Status::Failure("the time scale must be a number above 0, not " +
                           std::to_string(options.timeScale));
  }
  std::array<std::string, ASSOCIATION_COUNT> addresses;
  const Status read = source.registryPath.empty()
                          ? ReadExportedAddresses(source.associationsPath, addresses)
                          : ReadStoredAddresses(source.registryPath, addresses);
  if (!read) return read.Context("reading the register associations");
  WindingRegisters registers;
  if (Status resolved = ResolveWindingRegisters(addresses, registers); !resolved) {
    return resolved.Context("the register associations cannot drive the winding program");
  }
  // The program is built before the trace opens, so a trace that cannot be opened drops the
  // program, and out stays unset.
  auto program = std::make_shared<WindingProgram>(registers, options);
  if (!tracePath.empty()) {
    if (Status opened = program->OpenTrace(tracePath); !opened) return opened;
  }
  out = std::move(program);
  return Status::Ok();
}

}  // namespace windrel::sim
