// Both dialogs laid out for a finger: every control big enough to touch, none on top of
// another. With WINDREL_SCREENSHOT_DIR set, each dialog is also saved as a picture there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "AdministratorQuestions.h"
#include "ControlCustomizationDlg.h"
#include "PlantLinkDlg.h"
#include "RegistryStore.h"
#include "ScriptedQuestions.h"
#include "SettingTable.h"
#include "SystemAdminDlg.h"
#include "SystemSetup.h"
#include "TempDir.h"

namespace windrel {
namespace {

struct Placed {
  QWidget* widget;
  QRect rect;  // in the dialog's coordinates, with the fields' page scrolled to its top
};

// The controls the administrator reads or touches, where they are drawn.
// Those on `apart` (a scrolled page, checked on its own) are left out.
std::vector<Placed> Controls(QWidget* dialog, QWidget* apart) {
  std::vector<Placed> placed;
  for (QWidget* widget : dialog->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
                         qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget);
    if (!control || !widget->isVisibleTo(dialog)) continue;
    // Line edits inside combo boxes belong to them.
    if (qobject_cast<QComboBox*>(widget->parentWidget())) continue;
    if (apart && apart->isAncestorOf(widget)) continue;
    placed.push_back({widget, QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size())});
  }
  return placed;
}

void ExpectTouchableAndApart(QWidget* dialog, QWidget* apart = nullptr) {
  const std::vector<Placed> placed = Controls(dialog, apart);
  ASSERT_GE(placed.size(), 5u);
  for (std::size_t a = 0; a < placed.size(); ++a) {
    const QString name = placed[a].widget->objectName().isEmpty()
                             ? placed[a].widget->property("text").toString()
                             : placed[a].widget->objectName();
    if (!qobject_cast<QLabel*>(placed[a].widget)) {
      EXPECT_GE(placed[a].rect.height(), 40) << name.toStdString();
      EXPECT_FALSE(placed[a].widget->accessibleName().isEmpty()) << name.toStdString();
    }
    for (std::size_t b = a + 1; b < placed.size(); ++b) {
      EXPECT_FALSE(placed[a].rect.intersects(placed[b].rect))
          << name.toStdString() << " overlaps " << placed[b].widget->objectName().toStdString()
          << placed[b].widget->property("text").toString().toStdString();
    }
  }
}

void SaveScreenshot(QWidget* dialog, const char* file) {
  const QByteArray folder = qgetenv("WINDREL_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  EXPECT_TRUE(dialog->grab().save(QString::fromLocal8Bit(folder) + "/" + file));
}

class DialogLayoutTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::ExpectOnlyAdministratorQuestions(questions); }

  testing::TempDir dir;
  RegistryStore store{dir.File("registry.db")};
  SystemSetup setup{&store};
  testing::ScriptedQuestions questions;
  journal::NoJournal journal;
};

TEST_F(DialogLayoutTest, SystemAdmin) {
  setup.TraverseMaxPos = 12.5f;
  setup.MaxNumCoils = 5;
  ASSERT_TRUE(setup.SetSaveCoilPath("/var/lib/windrel/coils/"));
  CSystemAdminDlg dialog(setup, questions, journal);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QCoreApplication::processEvents();
  ExpectTouchableAndApart(&dialog);
  SaveScreenshot(&dialog, "system-admin.png");
}

TEST_F(DialogLayoutTest, PlantLinkOnTheStationsScreen) {
  ASSERT_TRUE(setup.SetText(*FindSetting("PlantBroker"), "mqtts://broker.plant.example:8883"));
  CPlantLinkDlg dialog(setup, questions, journal);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QCoreApplication::processEvents();
  EXPECT_LE(dialog.width(), 1024);
  EXPECT_LE(dialog.height(), 600);
  ExpectTouchableAndApart(&dialog);
  SaveScreenshot(&dialog, "plant-link.png");
}

TEST_F(DialogLayoutTest, ControlCustomizationOnTheStationsScreen) {
  SetDefaultNames(setup.ControlData);
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) setup.ControlData.SetRegister(i, "01.23");
  setup.ComTalkDelay = 250;
  CControlCustomizationDlg dialog(questions, journal);
  dialog.Open(&setup.ControlData, &setup.ComTalkDelay);
  dialog.resize(1024, 768);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The fields' page scrolls inside the dialog; it is checked whole, and fits the width.
  auto* scroll = dialog.findChild<QScrollArea*>("Fields");
  ASSERT_NE(scroll, nullptr);
  EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
  ExpectTouchableAndApart(scroll->widget());
  ExpectTouchableAndApart(&dialog, scroll->widget());
  SaveScreenshot(&dialog, "control-customization.png");
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  SaveScreenshot(&dialog, "control-customization-scrolled.png");
  SaveScreenshot(scroll->widget(), "control-customization-fields.png");
}

}  // namespace
}  // namespace windrel
