/*
 * Maps string keys to the widgets the panels register, and changes them by key. Apply sets enabled
 * states; Text and SetText read and write a label's text, a button's caption or a group's title.
 * Every name set here also becomes an accessible name, trimmed of surrounding blanks. An unknown
 * key makes Find return nullptr, and Apply and SetText report it on standard error.
 */
#include "ControlRegistry.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <iostream>

#include "OperatorControls.h"

namespace windrel {

QString AccessibleText(const QString& text) {
  // trimmed() removes whitespace at both ends: "Coil #  " becomes "Coil #".
  return text.trimmed();
}

void ControlRegistry::Add(std::string_view key, QWidget* widget, const QString& accessible) {
  widget->setObjectName(QString::fromStdString(controls::ObjectNameFor(key)));
  widget->setAccessibleName(accessible.isEmpty() ? QString::fromUtf8(key.data(), key.size())
                                                 : AccessibleText(accessible));
  // emplace keeps the first widget stored for a key. A second Add with the same key still renames
  // the new widget, but the map keeps pointing at the first.
  controls_.emplace(std::string(key), widget);
}

QWidget* ControlRegistry::Find(std::string_view key) const {
  // The transparent std::less<> comparator lets find take a string_view without building a
  // std::string.
  const auto found = controls_.find(key);
  return found == controls_.end() ? nullptr : found->second;
}

void ControlRegistry::Apply(std::span<const ButtonChange> changes) const {
  for (const ButtonChange& change : changes) {
    if (QWidget* widget = Find(change.button)) {
      widget->setEnabled(change.enabled);
    } else {
      std::cerr << "operator window: no control \"" << change.button << "\" to "
                << (change.enabled ? "enable" : "disable") << '\n';
    }
  }
}

QString ControlRegistry::Text(std::string_view key) const {
  QWidget* widget = Find(key);
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  // An empty string for an unknown key and for widget types other than the three handled.
  return {};
}

void ControlRegistry::SetText(std::string_view key, const QString& text) const {
  QWidget* widget = Find(key);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
    // The labelled field gets the trimmed label text as its accessible name, so a renamed label
    // renames its field for assistive tools too.
    if (QWidget* field = label->buddy()) field->setAccessibleName(AccessibleText(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(text);
  } else {
    std::cerr << "operator window: no element \"" << key << "\" to name\n";
    // Returning here skips the accessible rename below, which would otherwise dereference a null
    // widget for an unknown key.
    return;
  }
  widget->setAccessibleName(AccessibleText(text));
}

}  // namespace windrel
