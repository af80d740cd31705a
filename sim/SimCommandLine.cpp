/*
 * Registers the simulator's command-line options with CLI11, checks them and applies them to a
 * simulator. AddSimulatorOptions binds each option directly to a field of SimulatorSetup. After
 * parsing, FinishOptions turns those raw fields into SimulatorOptions and, when a winding source
 * is given, builds the winding program. ApplyTableSetup then changes the simulator's parameter
 * table and injects the requested faults, stopping at the first argument it cannot use.
 */
#include "SimCommandLine.h"

#include <charconv>

namespace windrel::sim {

namespace {
// Parses one MM.PP argument, or fills `error` with a message quoting it.
bool ParameterOf(const std::string& text, ParameterId* id, std::string* error) {
  const std::optional<ParameterId> parsed = ParseParameterId(text);
  if (!parsed) {
    *error = "\"" + text + "\" is not a parameter mm.pp (two digits, a point, two digits)";
    return false;
  }
  *id = *parsed;
  return true;
}

// "MM.PP=REST" -> id and REST.
bool Assignment(const std::string& text, ParameterId* id, std::string* rest, std::string* error) {
  // Splits at the first '=': "01.23=4=5" gives id 01.23 and rest "4=5", which the later value or
  // decimals checks reject.
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    *error = "\"" + text + "\" is not of the form MM.PP=VALUE";
    return false;
  }
  *rest = text.substr(equals + 1);
  return ParameterOf(text.substr(0, equals), id, error);
}
}  // namespace

void AddSimulatorOptions(CLI::App& app, SimulatorSetup& setup) {
  // capture_default_str makes the help text show the initial value, here "1.1".
  app.add_option("--address", setup.address, "serial address of the drive, G.U")
      ->capture_default_str();
  app.add_option("--link", setup.options.linkPath,
                 "keep a symbolic link to the device at PATH (moved when the device comes back)");
  app.add_option("--trace", setup.options.tracePath, "append one JSON line per exchange to FILE");
  // The flag is stored inverted; FinishOptions turns it into options.pacing, which stays on unless
  // the flag is given.
  app.add_flag("--no-pacing", setup.noPacing, "send replies at once instead of at 19200 baud");
  app.add_option("--reply-delay", setup.replyDelayMs, "milliseconds before each reply")
      ->capture_default_str();
  app.add_option("--late-delay", setup.lateDelayMs, "milliseconds by which a late reply is late")
      ->capture_default_str();
  app.add_flag("--control", setup.control, "read control commands from stdin even on a terminal");
  // These options are bound to vectors, so each repetition adds one more entry.
  app.add_option("--missing", setup.missing, "make parameter MM.PP nonexistent (repeatable)");
  app.add_option("--read-only", setup.readOnly, "refuse writes to MM.PP (repeatable)");
  app.add_option("--decimals", setup.decimals, "MM.PP=N: show MM.PP with N decimals (repeatable)");
  app.add_option("--unipolar", setup.unipolar,
                 "MM.PP shows a space for its sign and refuses negative values (repeatable)");
  app.add_option("--set", setup.values, "MM.PP=VALUE: initial value (repeatable)");
  app.add_option("--fault", setup.faults,
                 "KIND[:COUNT|:MM.PP]: inject a fault (silence, nak, wrong-echo, bad-check, "
                 "garbage, late, cut) for COUNT exchanges or for a parameter (repeatable)");
  // Either this or --associations supplies the winding source that FinishOptions checks with
  // Given().
  app.add_option("--registry", setup.winding.registryPath,
                 "run the winding program with the register associations stored in the "
                 "station's settings store PATH");
  app.add_option("--associations", setup.winding.associationsPath,
                 "run the winding program with the register associations of a settings export "
                 "file (KRMExport.dat)");
  app.add_option("--time-scale", setup.timeScale,
                 "winding program: real seconds per machine second (0.05 winds 20 times faster)")
      ->capture_default_str();
  app.add_option("--row-ms", setup.rowMs,
                 "winding program: every row lasts MS milliseconds (0: from its turns and speed)")
      ->capture_default_str();
  app.add_option("--pulse-timeout", setup.pulseTimeoutMs,
                 "winding program: milliseconds without a program pulse change before the trace "
                 "notes the station as gone")
      ->capture_default_str();
}

bool FinishOptions(SimulatorSetup& setup, std::string* error) {
  // Parsed here rather than by CLI11, so the error names the expected G.U form.
  const std::optional<DriveAddress> address = ParseDriveAddress(setup.address);
  if (!address) {
    *error = "\"" + setup.address + "\" is not a drive address G.U (a digit, a point, a digit)";
    return false;
  }
  setup.options.address = *address;
  setup.options.pacing = !setup.noPacing;
  setup.options.replyDelay = std::chrono::milliseconds{setup.replyDelayMs};
  setup.options.lateDelay = std::chrono::milliseconds{setup.lateDelayMs};
  // Without a winding source there is nothing for --time-scale or --row-ms to pace, so a
  // non-default value is refused; --pulse-timeout is not checked here.
  if (!setup.winding.Given()) {
    if (setup.timeScale != 1.0 || setup.rowMs != 0) {
      *error =
          "--time-scale and --row-ms pace the winding program, which runs only with "
          "--registry or --associations";
      return false;
    }
    return true;
  }
  WindingOptions winding;
  winding.timeScale = setup.timeScale;
  winding.rowTime = std::chrono::milliseconds{setup.rowMs};
  winding.pulseTimeout = std::chrono::milliseconds{setup.pulseTimeoutMs};
  std::shared_ptr<WindingProgram> program;
  // The program also receives the trace path, so its events can go to the same file as the
  // exchanges.
  const Status made = MakeWindingProgram(setup.winding, winding, setup.options.tracePath, program);
  // A failed Status carries the reason that is passed back in `error`.
  if (!made) {
    *error = made.Reason();
    return false;
  }
  setup.options.program = std::move(program);
  return true;
}

// The order matters: "--decimals 01.23=1 --set 01.23=1.5" stores raw 15. If values came first,
// "1.5" would be parsed with 0 decimals and refused for its nonzero fraction digit.
bool ApplyTableSetup(const SimulatorSetup& setup, DriveSimulator& simulator, std::string* error) {
  ParameterId id;
  std::string rest;
  for (const std::string& text : setup.missing) {
    if (!ParameterOf(text, &id, error)) return false;
    simulator.MakeMissing(id);
  }
  for (const std::string& text : setup.decimals) {
    if (!Assignment(text, &id, &rest, error)) return false;
    int decimals = -1;
    // from_chars accepts a leading '-', so "-1" parses and SetDecimals rejects it; "2x" stops
    // early and fails the end check. Both cases get the same message.
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), decimals);
    if (ec != std::errc{} || end != rest.data() + rest.size() ||
        !simulator.SetDecimals(id, decimals)) {
      *error = "decimals of " + FormatParameterId(id) + " must be 0 to " +
               std::to_string(MAX_DECIMALS) + ", not \"" + rest + "\"";
      return false;
    }
  }
  for (const std::string& text : setup.unipolar) {
    if (!ParameterOf(text, &id, error)) return false;
    simulator.WithTable([&](ParameterTable& table) { table.SetUnipolar(id); });
  }
  for (const std::string& text : setup.readOnly) {
    if (!ParameterOf(text, &id, error)) return false;
    simulator.MakeReadOnly(id);
  }
  for (const std::string& text : setup.values) {
    if (!Assignment(text, &id, &rest, error)) return false;
    const WriteResult result = simulator.SetValue(id, rest);
    if (result != WriteResult::Accepted) {
      *error = "cannot set " + FormatParameterId(id) + " to \"" + rest +
               "\": " + DescribeWriteResult(result);
      return false;
    }
  }
  for (const std::string& text : setup.faults) {
    // Without a colon, colon is npos, and substr(0, npos) takes the whole text as the kind:
    // "nak:3" gives kind "nak" and target "3", while "silence" gives target "".
    const std::size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    const std::string target = colon == std::string::npos ? "" : text.substr(colon + 1);
    // ParseFaultOrder fills `error` itself when it refuses the kind or target.
    const std::optional<FaultOrder> order = ParseFaultOrder(kind, target, error);
    if (!order) return false;
    simulator.InjectFault(*order);
  }
  return true;
}

}  // namespace windrel::sim
