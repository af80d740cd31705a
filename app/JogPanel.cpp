/*
 * Builds the jog panel: two group boxes stacked with no margin of their own, each holding a
 * centred count field beside its press-and-hold jog button. JogGroup registers the group, field
 * and button under their control keys, so the window reaches and renames them by key.
 */
#include "JogPanel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "CJogSpinButton.h"
#include "ControlData.h"
#include "ControlRegistry.h"
#include "OperatorControls.h"
#include "TouchField.h"

namespace windrel {

namespace {

QGroupBox* JogGroup(ControlRegistry& controls, std::string_view groupKey, const char* title,
                    std::string_view countKey, QLineEdit* count, std::string_view jogKey,
                    CJogSpinButton* jog) {
  auto* group = new QGroupBox(QString::fromUtf8(title));
  // The group is registered with its title as its text, the one that control names later replace.
  controls.Add(groupKey, group, QString::fromUtf8(title));
  count->setAlignment(Qt::AlignCenter);
  count->setMinimumWidth(70);
  count->setMaximumWidth(90);
  controls.Add(countKey, count);
  controls.Add(jogKey, jog);
  // Giving the layout the group as parent reparents both widgets into it.
  auto* row = new QHBoxLayout(group);
  row->addWidget(count);
  row->addWidget(jog);
  return group;
}

}  // namespace

JogPanel::JogPanel(ControlRegistry& controls, QWidget* parent) : QWidget(parent) {
  TraverseJogCount = MakeDisplayField();
  SpindleJogCount = MakeDisplayField();
  // The window reads these ids back through ControlId() to tell the two buttons' signals apart.
  TraverseJog = new CJogSpinButton(TRAVERSE_JOG_ID);
  SpindleJog = new CJogSpinButton(SPINDLE_JOG_ID);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(JogGroup(controls, controls::TRAVERSE_JOG_GROUP, DEFAULT_CONTROL_NAMES[8],
                             controls::TRAVERSE_JOG_COUNT, TraverseJogCount, controls::TRAVERSE_JOG,
                             TraverseJog));
  layout->addWidget(JogGroup(controls, controls::SPINDLE_JOG_GROUP, DEFAULT_CONTROL_NAMES[9],
                             controls::SPINDLE_JOG_COUNT, SpindleJogCount, controls::SPINDLE_JOG,
                             SpindleJog));
}

}  // namespace windrel
