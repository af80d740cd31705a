#include "SettingValue.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "CNumber.h"
#include "LittleEndian.h"
#include "SystemSetup.h"

namespace windrel {

namespace {

struct IntegerRule {
  const char* name;
  std::int64_t min;
  std::int64_t max;
};

constexpr IntegerRule kIntegerRules[] = {
    {"MaxNumCoils", 0, 50000}, {"MaxTension", 0, std::numeric_limits<std::int32_t>::max()},
    {"DebugState", 0, 1},      {"MultithreadState", 0, 1},
    {"ComPortSetting", 1, 4},  {"ComTalkDelay", 0, 2000},
};

Status ParseIntegerSetting(const IntegerRule& rule, std::string_view text, RegValue& value) {
  std::int64_t parsed = 0;
  if (!ParseWholeInteger(text, parsed)) {
    return Status::Failure(std::string(rule.name) + ": \"" + std::string(text) +
                           "\" is not a whole number");
  }
  if (parsed < rule.min || parsed > rule.max) {
    return Status::Failure(std::string(rule.name) + ": " + std::to_string(parsed) + " is outside " +
                           std::to_string(rule.min) + ".." + std::to_string(rule.max));
  }
  value = RegValue::Dword(rule.name, static_cast<std::int32_t>(parsed));
  return Status::Ok();
}

Status ParseFloatSetting(std::string_view name, std::string_view text, RegValue& value) {
  double parsed = 0;
  if (!ParseWholeNumber(text, parsed)) {
    return Status::Failure(std::string(name) + ": \"" + std::string(text) + "\" is not a number");
  }
  const float held = ToFloat32(parsed);
  if (!std::isfinite(held)) {
    return Status::Failure(std::string(name) + ": " + std::string(text) +
                           " is not a finite 32-bit number");
  }
  const FourBytes bytes = ToLittleEndian(std::bit_cast<std::uint32_t>(held));
  value = RegValue::Binary(name, bytes.data(), bytes.size());
  return Status::Ok();
}

Status ParsePathSetting(std::string_view text, RegValue& value) {
  std::string path(text);
  if (path.empty()) {
    return Status::Failure("SaveCoilPath: the folder must not be empty");
  }
  if (path.find('\0') != std::string::npos) {
    return Status::Failure("SaveCoilPath: the folder must not contain a NUL character");
  }
  if (path.back() != '/') path += '/';
  if (path.size() >= SAVE_COIL_PATH_SIZE) {
    return Status::Failure("SaveCoilPath: the folder has " + std::to_string(path.size()) +
                           " characters, at most " + std::to_string(SAVE_COIL_PATH_SIZE - 1) +
                           " fit");
  }
  value = RegValue::Text("SaveCoilPath", path);
  return Status::Ok();
}

}  // namespace

Status ParseSetting(std::string_view name, std::string_view text, RegValue& value) {
  for (const IntegerRule& rule : kIntegerRules) {
    if (name == rule.name) return ParseIntegerSetting(rule, text, value);
  }
  if (name == "TraverseMinPos" || name == "TraverseMaxPos") {
    return ParseFloatSetting(name, text, value);
  }
  if (name == "SaveCoilPath") return ParsePathSetting(text, value);
  if (name == "CONTROL_DATA") {
    return Status::Failure("CONTROL_DATA is set with \"settings import\", not one value at a time");
  }
  return Status::Failure(
      "unknown setting \"" + std::string(name) +
      "\"; one of TraverseMinPos, TraverseMaxPos, MaxNumCoils, MaxTension, SaveCoilPath, "
      "DebugState, MultithreadState, ComPortSetting, ComTalkDelay");
}

}  // namespace windrel
