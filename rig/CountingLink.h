// The station's drive link, counting the exchanges it puts on the line, so that a rig reads the
// drive's trace only once the drive has recorded every one of them (it records an exchange just
// after its answer went out), and the exchanges that failed, by their fault.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <string_view>

#include "DriveLink.h"
#include "LinkHealth.h"

namespace windrel::rig {

class CountingLink final : public DriveLink {
 public:
  explicit CountingLink(DriveLink& link) : link_(link) {}
  LinkResult Read(std::string_view address, std::string_view parameter, unsigned char* data,
                  unsigned size) override;
  LinkResult Write(std::string_view address, std::string_view parameter,
                   std::string_view value) override;
  void Flush() override { link_.Flush(); }
  LinkHealth HealthAfter(const LinkResult& result) const override {
    return link_.HealthAfter(result);
  }

  unsigned Failed(DriveFault fault) const;
  // Exchanges that failed, whatever their fault.
  unsigned FailedInAll() const;

  // Every exchange the station started; one that found the port closed never reached the line.
  std::atomic<std::size_t> exchanges{0};
  // Called on the thread of the exchange just before it starts, with its number from 1: where a
  // rig strikes one exchange in so many with a fault. Set it before the station's first exchange.
  std::function<void(std::size_t exchange)> beforeExchange;

 private:
  void Count();
  LinkResult Tally(LinkResult result);

  DriveLink& link_;
  std::array<std::atomic<unsigned>, 16> failures_{};
};

}  // namespace windrel::rig
