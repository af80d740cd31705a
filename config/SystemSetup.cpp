#include "SystemSetup.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "MessageSink.h"
#include "RegistryStore.h"

namespace windrel {

const char* const NOT_SET_UP_NOTICE =
    "     The KRM Windrel has not been \n"
    "setup. Before you can begin coil production you must \n"
    "run the configuration utility. After pressing <Done>, \n"
    "repeatedly click the KR Logo in the upper left corner \n"
    "of the display until an administrative login box appears. \n"
    "Enter the admin password and a setup utility will appear.\n"
    "Input and save the appropriate settings and restart this \n"
    "program. The user interface will remain disabled until this\n"
    "has been done\n"
    "Thank You.";

SystemSetup::SystemSetup(RegistryStore* store, MessageSink* sink)
    : LimitsPtr(this), CoilPathPtr(SaveCoilPath), store_(store), sink_(sink) {}

SystemSetup::~SystemSetup() = default;

void SystemSetup::SetStore(RegistryStore* store) {
  store_ = store;
}

void SystemSetup::SetMessageSink(MessageSink* sink) {
  sink_ = sink;
}

RegistryStore& SystemSetup::Store() {
  if (store_) return *store_;
  if (!ownStore_) ownStore_ = std::make_unique<RegistryStore>(RegistryStore::DefaultPath());
  return *ownStore_;
}

void SystemSetup::Show(const std::string& text) {
  if (sink_) {
    sink_->ShowMessage(text);
  } else {
    std::cerr << text << '\n';
  }
}

std::string SystemSetup::CoilPathText() const {
  const auto* end =
      static_cast<const char*>(std::memchr(SaveCoilPath, '\0', SAVE_COIL_PATH_SIZE - 1));
  return std::string(SaveCoilPath, end ? end - SaveCoilPath : SAVE_COIL_PATH_SIZE - 1);
}

Status SystemSetup::SetSaveCoilPath(std::string_view path) {
  if (path.size() >= SAVE_COIL_PATH_SIZE) {
    return Status::Failure("the coil folder has " + std::to_string(path.size()) +
                           " characters, at most " + std::to_string(SAVE_COIL_PATH_SIZE - 1) +
                           " fit");
  }
  std::memset(SaveCoilPath, 0, SAVE_COIL_PATH_SIZE);
  std::memcpy(SaveCoilPath, path.data(), path.size());
  return Status::Ok();
}

}  // namespace windrel
