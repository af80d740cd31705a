// The plant link as the station runs it: made from the stored settings when the window is up,
// made again whenever an administrator saves them, its state told on the window's status line,
// the window's state handed to it on every drive tick, and the live values of every poll taken
// on their way to the journal.
//
// Made before the journal's writer, whose commits wake the link's forwarder, and attached to the
// window once that exists; everything but JournalWritten and the tap's posting runs on the
// window's thread. The link is stopped and started by a keeper on a thread of its own, so that
// neither a Save of the plant link's settings nor the station's close waits for the network
// for long.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "JournalSink.h"
#include "PlantJournalTap.h"
#include "PlantLinkKeeper.h"
#include "PlantLinkState.h"

namespace windrel {

class CWinderDlg;
class RegistryStore;

class PlantStation : public QObject {
  Q_OBJECT

 public:
  PlantStation(RegistryStore& store, std::string journalPath);
  ~PlantStation() override;
  PlantStation(const PlantStation&) = delete;
  PlantStation& operator=(const PlantStation&) = delete;

  // The journal the link forwards from and journals into; before the window posts anything.
  void SetJournal(journal::JournalSink& journal);
  // Where the window posts its journal entries (the samples pass by the link on their way).
  journal::JournalSink& Tap();

  // Starts the link with the window's settings, and follows them from now on.
  void Attach(CWinderDlg& window);
  // Stops the link (its last marks go to the journal) and lets go of the window. Waits for the
  // link at most PlantLinkKeeper::CLOSE_BOUND: a link still ending then (a name lookup that
  // hangs) is left to end on its own, and reaches neither the window nor the journal any more.
  // The link is not started again after it.
  void Detach();

  // The journal's writer committed something: the forwarder looks at once. Any thread.
  void JournalWritten();

  // Stops the running link, if any, and starts one from the window's settings; what a Save of
  // the plant link's settings does. Returns at once: the keeper's thread does the rest.
  void Restart();

 private:
  // Any thread: shows `state` on the window's status line, if there is a window.
  void Show(const plant::PlantLinkState& state);

  RegistryStore& store_;
  const std::string journalPath_;
  journal::JournalSink* journal_ = nullptr;
  std::unique_ptr<plant::PlantJournalTap> tap_;
  CWinderDlg* window_ = nullptr;
  QTimer stateTimer_;

  // The window the link's state is posted to, from the link's threads; none after Detach.
  std::mutex shownMutex_;
  CWinderDlg* shownOn_ = nullptr;
  // The last trouble written to the service's log, so that a link retrying for the same reason
  // writes it once.
  std::optional<plant::PlantLinkState> troubleLogged_;

  // Last: its thread reaches everything above until it is closed.
  plant::PlantLinkKeeper keeper_;
};

}  // namespace windrel
