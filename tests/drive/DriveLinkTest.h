// A controller on a port opened on a scripted pseudo-terminal.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CDriveController.h"
#include "CSerialPort.h"
#include "PtyPeer.h"

namespace windrel::test {

class DriveLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(port.OpenCom(peer.Link().c_str()), 1) << port.LastError(); }

  // The data buffer as text up to its first NUL, and whether everything behind it is NUL.
  static std::string Text(const unsigned char* data, unsigned size) {
    return std::string(reinterpret_cast<const char*>(data), strnlen((const char*)data, size));
  }
  static bool ZeroBehindText(const unsigned char* data, unsigned size) {
    for (unsigned i = static_cast<unsigned>(Text(data, size).size()); i < size; ++i) {
      if (data[i] != 0) return false;
    }
    return true;
  }

  PtyPeer peer;
  CSerialPort port;
  CDriveController drive{&port};
};

}  // namespace windrel::test
