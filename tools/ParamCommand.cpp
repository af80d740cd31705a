// windrelctl param read|write: one parameter exchange with the drive, for commissioning.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "CDriveController.h"
#include "CSerialPort.h"
#include "Commands.h"
#include "DriveParameters.h"
#include "FrameTraceLine.h"
#include "ParamArguments.h"

namespace windrel::tools {

namespace {

constexpr int EXIT_DRIVE_FAILED = 1;
constexpr int EXIT_BAD_ARGUMENT = 2;

constexpr const char* TRACE_HELP =
    "Print every frame sent and received on standard error, escaped (<EOT>, <STX>, ...), with "
    "ms since the command began and, for a reply, since the request went out";

struct ParamArguments {
  std::string parameter;
  std::string value;
  std::string port;
  std::string address = SPINDLE_ADDRESS;
  bool trace = false;
};

void Complain(const std::string& command, const std::string& reason) {
  std::fprintf(stderr, "windrelctl param %s: %s\n", command.c_str(), reason.c_str());
}

// The first complaint about the arguments, or empty when they can go to the drive.
std::string CheckArguments(const ParamArguments& args, bool withValue) {
  for (const std::string& reason :
       {CheckParameterArgument(args.parameter), CheckAddressArgument(args.address),
        withValue ? CheckValueArgument(args.value) : std::string{}}) {
    if (!reason.empty()) return reason;
  }
  return "";
}

// Standard error, so that standard output keeps only the value for scripts.
void TraceFrames(CSerialPort& port, std::chrono::steady_clock::time_point commandBegan) {
  port.SetLineObserver([lines = FrameTraceLines(commandBegan)](const LineEvent& event) mutable {
    std::fprintf(stderr, "%s\n", lines.Line(event).c_str());
  });
}

// A port that does not open stays closed; the exchange then fails with the reason of the open.
void OpenPort(CSerialPort& port, const ParamArguments& args) {
  const auto began = std::chrono::steady_clock::now();
  // The port maps COM1 to its device itself.
  port.OpenCom(args.port.empty() ? "COM1" : args.port.c_str());
  if (args.trace) TraceFrames(port, began);
}

// Prints the fault with the system's reason, such as "port not open: cannot open /dev/ttyS0: No
// such file or directory".
int Failed(const std::string& command, const ParamArguments& args, const LinkResult& result) {
  Complain(command + " " + args.parameter, result.Describe());
  return EXIT_DRIVE_FAILED;
}

int Read(const ParamArguments& args) {
  if (const std::string reason = CheckArguments(args, false); !reason.empty()) {
    Complain("read", reason);
    return EXIT_BAD_ARGUMENT;
  }
  CSerialPort port;
  OpenPort(port, args);
  CDriveController controller(&port);
  unsigned char data[DATA_SIZE + 1] = {};
  const LinkResult result = controller.Read(args.address, args.parameter, data, DATA_SIZE);
  if (!result.Ok()) return Failed("read", args, result);
  std::printf("%s\n", reinterpret_cast<const char*>(data));
  return 0;
}

int Write(const ParamArguments& args) {
  if (const std::string reason = CheckArguments(args, true); !reason.empty()) {
    Complain("write", reason);
    return EXIT_BAD_ARGUMENT;
  }
  CSerialPort port;
  OpenPort(port, args);
  CDriveController controller(&port);
  const LinkResult result = controller.Write(args.address, args.parameter, args.value);
  if (!result.Ok()) return Failed("write", args, result);
  return 0;
}

// The port, the drive on it and whether to show the frames on the line.
void AddLineOptions(CLI::App& command, ParamArguments& args) {
  command.add_option("--port", args.port, "Serial device or COM1..COM4 (default: COM1's device)");
  command.add_option("--address", args.address, "Serial address of the drive, g.u")
      ->capture_default_str();
  command.add_flag("--trace", args.trace, TRACE_HELP);
}

}  // namespace

void AddParamCommands(CLI::App& app, int& status) {
  auto args = std::make_shared<ParamArguments>();
  CLI::App* param = app.add_subcommand("param", "One drive parameter, read or written");
  param->require_subcommand(1);
  // Here as well as on read and write, so that `param --help` names it and it may stand
  // before the command too.
  param->add_flag("--trace", args->trace, TRACE_HELP);

  CLI::App* read = param->add_subcommand("read", "Print the value text the drive returns");
  read->add_option("parameter", args->parameter, "Parameter mm.pp")->required();
  AddLineOptions(*read, *args);
  read->callback([args, &status] { status = Read(*args); });

  // A value such as -1 or -34.5 is taken as the value, not as an option; a value that looks
  // like an option name can follow "--".
  CLI::App* write = param->add_subcommand(
      "write", "Send VALUE exactly as given; exit 0 when the drive acknowledged");
  write->add_option("parameter", args->parameter, "Parameter mm.pp")->required();
  write->add_option("value", args->value, "Value text, such as +1, -34.5 or \" 0\"")->required();
  AddLineOptions(*write, *args);
  write->callback([args, &status] { status = Write(*args); });
}

}  // namespace windrel::tools
