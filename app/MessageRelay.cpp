/*
 * Tell routes each message under one mutex: queued to the window while attached, held before the
 * first Attach, and written to standard error after Detach.
 */
#include "MessageRelay.h"

#include <iostream>

namespace windrel {

void MessageRelay::Queue(const std::string& text) {
  // The sink pointer is captured by value, so the posted call never reads messages_, which Detach
  // may null first.
  ui_->Post([messages = messages_, text] { messages->ShowMessage(text); });
}

void MessageRelay::Tell(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (ui_ != nullptr) {
    Queue(text);
  } else if (detached_) {
    std::cerr << "windrel: " << text << '\n';
  } else {
    held_.push_back(text);
  }
}

void MessageRelay::Attach(UiSink& ui, MessageSink& messages) {
  std::lock_guard lock(mutex_);
  ui_ = &ui;
  messages_ = &messages;
  detached_ = false;
  // Held messages are queued before the lock is released, so no concurrent Tell can overtake them.
  for (const std::string& text : held_) Queue(text);
  held_.clear();
}

void MessageRelay::Detach() {
  std::lock_guard lock(mutex_);
  ui_ = nullptr;
  messages_ = nullptr;
  detached_ = true;
  // Nothing was ever shown of these: the window never came.
  for (const std::string& text : held_) std::cerr << "windrel: " << text << '\n';
  held_.clear();
}

}  // namespace windrel
