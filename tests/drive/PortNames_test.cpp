/*
 * Tests DeviceForPort, which turns a port name into the device path that CSerialPort::OpenCom
 * opens. COM1 to COM4 map to /dev/ttyS0 to /dev/ttyS3 unless WINDREL_COMn holds a non-empty path,
 * and every other name passes through unchanged. ScopedVariable sets or clears the variable for
 * one scope and restores it afterwards, so cases do not leak into each other.
 */
#include "PortNames.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "CSerialPort.h"
#include "PtyPeer.h"

namespace windrel {
namespace {

// Sets or clears one variable for the life of a test and puts back what was there.
class ScopedVariable {
 public:
  // The old value is copied into old_ before setenv or unsetenv, because the pointer getenv
  // returns may not survive a change to the variable.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the caller's name string must outlive this object; in the
  // parameterised test, variable is declared before scoped for this reason.
  const char* name_;
  std::optional<std::string> old_;
};

struct NameCase {
  const char* name;
  const char* variable;  // value of WINDREL_<name>, nullptr for unset
  const char* device;
};

// Lets gtest label a failing case, telling an unset variable (nullptr) apart from an empty one.
void PrintTo(const NameCase& row, std::ostream* out) {
  *out << '"' << row.name << "\" with "
       << (row.variable == nullptr ? "(unset)"
           : *row.variable         ? row.variable
                                   : "(empty)");
}

class DeviceForPortTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeviceForPortTest, MapsComNamesAndPassesPathsThrough) {
  const NameCase& c = GetParam();
  const std::string variable = std::string("WINDREL_") + c.name;
  ScopedVariable scoped(variable.c_str(), c.variable);
  EXPECT_EQ(DeviceForPort(c.name), c.device);
}

// COM5 with its variable set still yields "COM5", so the variable is consulted only for names that
// map; COM0 and COM11 fall outside the mapped range and pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Names, DeviceForPortTest,
    ::testing::Values(NameCase{"COM1", nullptr, "/dev/ttyS0"},
                      NameCase{"COM4", nullptr, "/dev/ttyS3"},
                      NameCase{"COM2", "/dev/ttyUSB0", "/dev/ttyUSB0"},
                      NameCase{"COM3", "", "/dev/ttyS2"},  // empty counts as unset
                      NameCase{"COM5", "/dev/ttyUSB5", "COM5"}, NameCase{"COM0", nullptr, "COM0"},
                      NameCase{"COM11", nullptr, "COM11"},
                      NameCase{"/dev/ttyUSB1", nullptr, "/dev/ttyUSB1"},
                      NameCase{"", nullptr, ""}));

TEST(OpenComTest, OpensTheDeviceItsComNameLeadsTo) {
  {
    // The inner scope checks the default mapping with the variable cleared and restores the
    // variable before the next one is set.
    ScopedVariable unset("WINDREL_COM3", nullptr);
    EXPECT_EQ(DeviceForPort("COM3"), "/dev/ttyS2");
  }
  test::PtyPeer peer;
  const std::string missing = peer.Folder() + "/no-such-device";
  ScopedVariable pointed("WINDREL_COM3", missing.c_str());
  CSerialPort port;
  // A missing target makes OpenCom return 0, while Device still reports the path it resolved to
  // and LastError names that path.
  EXPECT_EQ(port.OpenCom("COM3"), 0);
  EXPECT_EQ(port.Device(), missing);
  EXPECT_NE(port.LastError().find("cannot open " + missing), std::string::npos) << port.LastError();

  // Destructors run in reverse order: live restores the missing path, and then pointed restores
  // whatever the environment held before the test.
  ScopedVariable live("WINDREL_COM3", peer.Link().c_str());
  EXPECT_EQ(port.OpenCom("COM3"), 1) << port.LastError();
}

}  // namespace
}  // namespace windrel
