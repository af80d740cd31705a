// The window's side of operators' logins (when OperatorLogin is 1): who is logged in, the badge
// reader heard from any screen, the idle logout, and the one question every gated control asks
// before it acts. With OperatorLogin 0 it allows everything and watches nothing.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

#include "BadgeBurst.h"
#include "LoginSession.h"
#include "Roles.h"

class QWidget;

namespace windrel {

class RegistryStore;

class OperatorGate : public QObject {
  Q_OBJECT

 public:
  // `journal` gets every login, refusal and logout; `refuse` shows a refused touch's reason.
  OperatorGate(RegistryStore& store, std::function<void(const std::string&)> journal,
               std::function<void(const std::string&)> refuse, QObject* parent = nullptr);
  ~OperatorGate() override;

  // Turns the logins on: the badge reader is listened for on every screen and the idle time
  // counted. Called once, at start-up, when the setting asks for it.
  void TurnOn(std::chrono::minutes idleLimit);
  bool On() const { return on_; }

  // Tests drive time themselves. Set before TurnOn.
  void SetClock(operators::Clock clock);

  // Whether `action` may be done now; when not, the reason is shown. Always true while off.
  bool Allow(operators::Action action);
  // Presses, touches and keys on `widget` are refused (and the reason shown) while the one
  // logged in may not do `action`; the control keeps its look, so everyone sees the station.
  void Guard(QWidget* widget, operators::Action action);

  operators::LoginSession& Session() { return session_; }
  operators::LoginResult LoginWithPin(const std::string& pin);
  void Logout();
  // The idle check the timer makes; tests call it after moving their clock.
  void CheckIdle();

 signals:
  // Someone logged in or out.
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool BadgeKey(QEvent* event);

  operators::Clock clock_;
  operators::LoginSession session_;
  std::function<void(const std::string&)> refuse_;
  operators::BadgeBurst burst_;
  QTimer idleTimer_;
  bool on_ = false;
};

}  // namespace windrel
