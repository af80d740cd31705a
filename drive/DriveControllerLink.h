// The station's drive link over its protocol object and serial port: what the winding code and
// the workers call in the station. Exchanges take a lock of their own, so a flush from the
// user-interface thread never touches the port while a worker's exchange is using it.
#pragma once

#include <mutex>

#include "CDriveController.h"
#include "CSerialPort.h"
#include "DriveLink.h"
#include "LinkHealth.h"

namespace windrel {

class DriveControllerLink final : public DriveLink {
 public:
  // Both belong to the window and outlive the link.
  DriveControllerLink(CDriveController& controller, CSerialPort& port)
      : controller_(controller), port_(port) {}

  LinkResult Read(std::string_view address, std::string_view parameter, unsigned char* data,
                  unsigned size) override;
  LinkResult Write(std::string_view address, std::string_view parameter,
                   std::string_view value) override;
  // Drains the output. While an exchange runs it does nothing: that exchange waits for its
  // reply, so its request has left the line by the time anyone could send again.
  void Flush() override;

  // How the last exchange went and when the drive last answered; any thread, at any time.
  LinkHealth Health() const { return health_.Snapshot(); }
  // The health noted for the last exchange, with the port's state; exchanges are serialised,
  // so for its caller that is the exchange that gave `result`.
  LinkHealth HealthAfter(const LinkResult&) const override { return health_.Snapshot(); }

 private:
  // The exchange's result, noted in the link's health; the caller holds exchange_.
  LinkResult Result(int ok);

  CDriveController& controller_;
  CSerialPort& port_;
  std::mutex exchange_;
  LinkHealthRecord health_;
};

}  // namespace windrel
