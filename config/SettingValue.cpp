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

bool ParseIntegerSetting(const IntegerRule& rule, std::string_view text, RegValue& value,
                         std::string& error) {
  std::int64_t parsed = 0;
  if (!ParseWholeInteger(text, parsed)) {
    error = std::string(rule.name) + ": \"" + std::string(text) + "\" is not a whole number";
    return false;
  }
  if (parsed < rule.min || parsed > rule.max) {
    error = std::string(rule.name) + ": " + std::to_string(parsed) + " is outside " +
            std::to_string(rule.min) + ".." + std::to_string(rule.max);
    return false;
  }
  value = RegValue::Dword(rule.name, static_cast<std::int32_t>(parsed));
  return true;
}

bool ParseFloatSetting(std::string_view name, std::string_view text, RegValue& value,
                       std::string& error) {
  double parsed = 0;
  if (!ParseWholeNumber(text, parsed)) {
    error = std::string(name) + ": \"" + std::string(text) + "\" is not a number";
    return false;
  }
  const float held = ToFloat32(parsed);
  if (!std::isfinite(held)) {
    error = std::string(name) + ": " + std::string(text) + " is not a finite 32-bit number";
    return false;
  }
  const FourBytes bytes = ToLittleEndian(std::bit_cast<std::uint32_t>(held));
  value = RegValue::Binary(name, bytes.data(), bytes.size());
  return true;
}

bool ParsePathSetting(std::string_view text, RegValue& value, std::string& error) {
  std::string path(text);
  if (path.empty()) {
    error = "SaveCoilPath: the folder must not be empty";
    return false;
  }
  if (path.find('\0') != std::string::npos) {
    error = "SaveCoilPath: the folder must not contain a NUL character";
    return false;
  }
  if (path.back() != '/') path += '/';
  if (path.size() >= SAVE_COIL_PATH_SIZE) {
    error = "SaveCoilPath: the folder has " + std::to_string(path.size()) +
            " characters, at most " + std::to_string(SAVE_COIL_PATH_SIZE - 1) + " fit";
    return false;
  }
  value = RegValue::Text("SaveCoilPath", path);
  return true;
}

}  // namespace

bool ParseSetting(std::string_view name, std::string_view text, RegValue& value,
                  std::string& error) {
  for (const IntegerRule& rule : kIntegerRules) {
    if (name == rule.name) return ParseIntegerSetting(rule, text, value, error);
  }
  if (name == "TraverseMinPos" || name == "TraverseMaxPos") {
    return ParseFloatSetting(name, text, value, error);
  }
  if (name == "SaveCoilPath") return ParsePathSetting(text, value, error);
  if (name == "CONTROL_DATA") {
    error = "CONTROL_DATA is set with \"settings import\", not one value at a time";
    return false;
  }
  error = "unknown setting \"" + std::string(name) +
          "\"; one of TraverseMinPos, TraverseMaxPos, MaxNumCoils, MaxTension, SaveCoilPath, "
          "DebugState, MultithreadState, ComPortSetting, ComTalkDelay";
  return false;
}

}  // namespace windrel
