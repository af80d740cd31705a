/*
 * Gives the settings record its fallbacks and the accessors for its fixed-size text members.
 * Store() returns the store it was given. Without one, it builds a store at the default path on
 * first use and keeps it for the record's lifetime. Show() sends a message to the sink, or to
 * standard error when there is none. Text members are read up to their first NUL. They are written
 * only whole: a text that leaves no room for the NUL is refused before the member is touched, so
 * the old value stays.
 */
#include "SystemSetup.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "MessageSink.h"
#include "RegistryStore.h"
#include "SettingTable.h"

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
  // Built once and kept. A store given later through SetStore takes precedence, but this one is
  // not released.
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

std::string SystemSetup::TextOf(const char* member, std::size_t size) {
  if (size == 0) return {};
  // Only the first size - 1 bytes are searched, so the last byte never counts as text. For a
  // char[5] holding "abcde" with no NUL, the result is "abcd". For size 1, nothing is searched and
  // the result is empty.
  const auto* end = static_cast<const char*>(std::memchr(member, '\0', size - 1));
  return std::string(member, end ? static_cast<std::size_t>(end - member) : size - 1);
}

std::string SystemSetup::CoilPathText() const {
  return TextOf(SaveCoilPath);
}

Status SystemSetup::SetText(const SettingDescription& setting, std::string_view text) {
  if (setting.kind != SettingKind::Text && setting.kind != SettingKind::Folder) {
    return Status::Failure(std::string(setting.name) + " holds no text");
  }
  // A member of size 65 takes at most 64 bytes of text; 65 bytes are refused.
  if (text.size() >= setting.size) {
    return Status::Failure(std::string(setting.name) + ": " + std::to_string(text.size()) +
                           " bytes, at most " + std::to_string(setting.size - 1) + " fit");
  }
  auto* member = static_cast<char*>(setting.member(*this));
  // Clearing the whole member first leaves no tail of a longer old value after the new text.
  std::memset(member, 0, setting.size);
  std::memcpy(member, text.data(), text.size());
  return Status::Ok();
}

Status SystemSetup::SetSaveCoilPath(std::string_view path) {
  // The path needs room for its NUL, so at most 499 characters are accepted.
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
