#include "OperatorGate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace windrel {

namespace {

constexpr const char* GUARDED_ACTION = "windrelGuardedAction";
constexpr int IDLE_CHECK_MS = 5000;

bool IsPress(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
      return true;
    case QEvent::KeyPress:
      // The keys that work a control. Printable keys are the badge reader's (the station has no
      // keyboard), and must not raise a refusal each.
      switch (static_cast<const QKeyEvent*>(event)->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Select:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

}  // namespace

OperatorGate::OperatorGate(RegistryStore& store, std::function<void(const std::string&)> journal,
                           std::function<void(const std::string&)> refuse, QObject* parent)
    : QObject(parent),
      clock_([] { return std::chrono::steady_clock::now(); }),
      session_(
          store, [this] { return clock_(); }, std::move(journal)),
      refuse_(std::move(refuse)) {
  idleTimer_.setInterval(IDLE_CHECK_MS);
  connect(&idleTimer_, &QTimer::timeout, this, &OperatorGate::CheckIdle);
}

OperatorGate::~OperatorGate() {
  if (on_) qApp->removeEventFilter(this);
}

void OperatorGate::SetClock(operators::Clock clock) {
  clock_ = std::move(clock);
  session_.Touched();
}

void OperatorGate::TurnOn(std::chrono::minutes idleLimit) {
  if (on_) return;
  on_ = true;
  session_.SetIdleLimit(idleLimit);
  // The whole application, so that a badge is heard over any dialog, and any touch anywhere
  // keeps the operator logged in.
  qApp->installEventFilter(this);
  idleTimer_.start();
}

bool OperatorGate::Allow(operators::Action action) {
  if (!on_) return true;
  const operators::Decision decision = operators::Decide(session_.CurrentRole(), action);
  if (!decision.allowed) refuse_(decision.reason);
  return decision.allowed;
}

void OperatorGate::Guard(QWidget* widget, operators::Action action) {
  widget->setProperty(GUARDED_ACTION, static_cast<int>(action));
}

operators::LoginResult OperatorGate::LoginWithPin(const std::string& pin) {
  operators::LoginResult result = session_.LoginWithPin(pin);
  emit Changed();
  return result;
}

void OperatorGate::Logout() {
  session_.Logout();
  emit Changed();
}

void OperatorGate::CheckIdle() {
  if (session_.CheckIdle()) emit Changed();
}

bool OperatorGate::eventFilter(QObject* watched, QEvent* event) {
  // Installed on the application: it sees every event of every widget before the widget does.
  if (!on_ || !watched->isWidgetType()) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && !IsPress(event)) return false;
  // A key travels up from the focus widget to its parents; it is looked at once, there (or at
  // the window, which gets the keys when nothing has the focus).
  if (type == QEvent::KeyPress) {
    const QWidget* focus = QApplication::focusWidget();
    if (focus ? watched != focus : !static_cast<QWidget*>(watched)->isWindow()) return false;
  }
  if (type == QEvent::KeyPress && BadgeKey(event)) return true;
  session_.Touched();
  if (!IsPress(event)) return false;
  for (QObject* part = watched; part; part = part->parent()) {
    const QVariant guarded = part->property(GUARDED_ACTION);
    if (guarded.isValid()) return !Allow(static_cast<operators::Action>(guarded.toInt()));
    if (part->isWidgetType() && static_cast<QWidget*>(part)->isWindow()) break;
  }
  return false;
}

bool OperatorGate::BadgeKey(QEvent* event) {
  const auto* key = static_cast<const QKeyEvent*>(event);
  const auto now = clock_();
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    const std::optional<std::string> badge = burst_.Enter(now);
    if (!badge) return false;
    // The reader's keys went to the field that had the focus; they are no one's typing.
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
      const QString typed = QString::fromStdString(*badge);
      QString text = field->text();
      if (text.endsWith(typed)) {
        text.chop(typed.size());
        field->setText(text);
      }
    }
    session_.Touched();
    const operators::LoginResult result = session_.LoginWithBadge(*badge);
    emit Changed();
    if (result.outcome != operators::LoginOutcome::LoggedIn) refuse_(result.text);
    return true;
  }
  const QString text = key->text();
  if (text.size() == 1 && text.at(0).isPrint() && text.at(0).unicode() < 0x80) {
    burst_.Key(static_cast<char>(text.at(0).unicode()), now);
  } else {
    burst_.Other();
  }
  return false;
}

}  // namespace windrel
