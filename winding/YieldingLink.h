// The drive link as the drive thread's jobs use it: before each exchange it lets whatever must
// not wait behind the job (a Cycle Stop) use the line first, then makes the job's own exchange.
// A multi-exchange job (a transfer, a poll) thereby holds the line for one exchange at a time.
#pragma once

#include <functional>

#include "DriveLink.h"
#include "LinkHealth.h"

namespace windrel {

class YieldingLink final : public DriveLink {
 public:
  // `beforeExchange` runs on the thread that makes the exchange, just before it.
  YieldingLink(DriveLink& link, std::function<void()> beforeExchange)
      : link_(link), beforeExchange_(std::move(beforeExchange)) {}

  LinkResult Read(std::string_view address, std::string_view parameter, unsigned char* data,
                  unsigned size) override {
    beforeExchange_();
    return link_.Read(address, parameter, data, size);
  }
  LinkResult Write(std::string_view address, std::string_view parameter,
                   std::string_view value) override {
    beforeExchange_();
    return link_.Write(address, parameter, value);
  }
  void Flush() override { link_.Flush(); }
  LinkHealth HealthAfter(const LinkResult& result) const override {
    return link_.HealthAfter(result);
  }

 private:
  DriveLink& link_;
  std::function<void()> beforeExchange_;
};

}  // namespace windrel
