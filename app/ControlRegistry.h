// The operator window's controls by key (see OperatorControls.h): each panel registers what it
// builds, and the window changes enabled states and element texts through here only.
#pragma once

#include <QString>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "GridRules.h"

class QWidget;

namespace windrel {

class ControlRegistry {
 public:
  // Names the widget after the key and makes `accessible` (or, when empty, the key) what
  // assistive technology reads for it.
  void Add(std::string_view key, QWidget* widget, const QString& accessible = {});

  // The control of a key; nullptr for a key nobody registered.
  QWidget* Find(std::string_view key) const;

  // Enables or disables each listed control. A key nobody registered is a programming error
  // and is reported on standard error rather than passed over silently.
  void Apply(std::span<const ButtonChange> changes) const;

  // The text the operator reads on an element: a label's text, a button's caption or a group's
  // title. Setting it keeps the accessible names in step: a label passes its text (without
  // trailing blanks) on to the field it labels.
  QString Text(std::string_view key) const;
  void SetText(std::string_view key, const QString& text) const;

 private:
  std::map<std::string, QWidget*, std::less<>> controls_;
};

// The text as an accessible name: without the blanks that pad a label towards its field.
QString AccessibleText(const QString& text);

}  // namespace windrel
