// The operator window as WindingController sees it, without widgets: it keeps what each control
// would show, logs every call in order, and notes any call made off the thread that built it
// (the user-interface thread). Tests read it back; benchmarks check what the operator was told.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MessageSink.h"
#include "WindingView.h"

namespace windrel::rig {

class HeadlessWindingView : public WindingView, public MessageSink {
 public:
  void ShowLiveField(LiveField field, const std::string& text) override {
    Note("field " + std::to_string(static_cast<int>(field)) + " " + text);
    live[static_cast<std::size_t>(field)] = text;
  }
  void MoveTraverseSlider(int position) override {
    Note("slider " + std::to_string(position));
    slider = position;
  }
  void ShowArrows(ArrowVisibility shown) override {
    Note(std::string("arrows ") + (shown.left ? "L" : "-") + (shown.right ? "R" : "-"));
    arrows = shown;
  }
  void SelectGridRow(int row) override {
    Note("select " + std::to_string(row));
    selectedRow = row;
  }
  void ApplyButtons(std::span<const ButtonChange> changes) override {
    std::string line = "buttons";
    for (const ButtonChange& change : changes) {
      line += ' ';
      line += change.button;
      line += change.enabled ? '+' : '-';
      enabled[std::string(change.button)] = change.enabled;
    }
    Note(line);
  }
  // A control starts enabled, as a widget does, until the table switches it.
  bool ControlEnabled(std::string_view control) const override {
    const auto found = enabled.find(std::string(control));
    return found == enabled.end() || found->second;
  }
  void ShowCounters(const std::string& coilCount, const std::string& totalCoilCount) override {
    Note("counters " + coilCount + " " + totalCoilCount);
    coilCountText = coilCount;
    totalCoilCountText = totalCoilCount;
  }
  void ShowCoilStart(const std::string& text) override {
    Note("start " + text);
    coilStart = text;
  }
  void ShowMode(std::string_view caption, bool jogButtonsEnabled) override {
    Note("mode " + std::string(caption) + (jogButtonsEnabled ? " jog+" : " jog-"));
    modeCaption = std::string(caption);
    jogEnabled = jogButtonsEnabled;
  }
  void ShowJogCounter(int controlId, const std::string& text) override {
    Note("jog " + std::to_string(controlId) + " " + text);
    jogCounters[controlId] = text;
  }
  void ShowStatus(const StatusTexts& shown) override {
    Note("status " + shown.CoilCount + " " + shown.TotalCoilCount);
    status = shown;
    coilCountText = shown.CoilCount;
    totalCoilCountText = shown.TotalCoilCount;
  }
  void HistoryNotSaved(const std::string& reason) override {
    Note("not saved " + reason);
    notSaved.push_back(reason);
  }
  MessageSink& Messages() override { return *this; }
  bool AskYesNo(const std::string& text) override {
    Note("question " + text);
    questions.push_back(text);
    return answer ? answer(text) : false;
  }
  void ShowMessage(const std::string& text) override {
    Note("message " + text);
    messages.push_back(text);
    if (onMessage) onMessage(text);
  }

  // Whether `button` was last enabled (true), disabled (false) or never switched (missing).
  bool Enabled(const std::string& button) const {
    const auto found = enabled.find(button);
    return found != enabled.end() && found->second;
  }

  std::vector<std::string> log;
  std::array<std::string, 5> live{};
  int slider = -1;
  ArrowVisibility arrows;
  int selectedRow = -1;
  std::map<std::string, bool> enabled;
  std::string coilCountText, totalCoilCountText, coilStart, modeCaption;
  bool jogEnabled = false;
  std::map<int, std::string> jogCounters;
  StatusTexts status;
  std::vector<std::string> messages;
  std::vector<std::string> notSaved;
  // What the operator does while the message is open.
  std::function<void(const std::string&)> onMessage;
  std::vector<std::string> questions;
  // The operator's answer to a yes/no question; no answer given means No.
  std::function<bool(const std::string&)> answer;
  // Calls made on another thread than the one that built the view.
  int offThreadCalls = 0;

 private:
  void Note(std::string line) {
    if (std::this_thread::get_id() != uiThread_) ++offThreadCalls;
    log.push_back(std::move(line));
  }

  const std::thread::id uiThread_ = std::this_thread::get_id();
};

}  // namespace windrel::rig
