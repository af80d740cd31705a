// The window as the operator sees it on a 1024 x 768 touch screen: every control shown, inside
// the window, apart from the others, big enough for a finger and with its whole text readable.
// With WINDREL_SCREENSHOT set, the window is also saved there as a picture for a person to look at.
#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

#include "ButtonStates.h"
#include "GridRules.h"
#include "OperatorControls.h"
#include "StationFixture.h"

using namespace windrel;
using windrel::testing::Station;

namespace {

// Maps the control's top-left corner into the window's coordinates and keeps its size, so
// rectangles of controls under different parents can be compared with each other and with
// window.rect(). For example, a 100x40 button at (10,5) inside a group placed at (200,300) gives
// QRect(210,305,100,40).
QRect InWindow(const QWidget* control, const QWidget* window) {
  return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

// True only when inner lies somewhere below outer in the widget tree; the overlap check skips such
// pairs because a group box always covers the controls it holds.
bool Contains(const QWidget* outer, const QWidget* inner) {
  return outer->isAncestorOf(inner);
}

}  // namespace

// Each slot builds its own Station, so no window state carries over from one check to the next.
class WindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  // Every name a state table switches, or a control name is shown on, is a control of the
  // window: a table naming nothing would leave its control as it was, silently.
  void everyNameOfEveryTableIsAControl() {
    Station station;
    CWinderDlg& window = station.Start();
    // Each entry pairs a label with the changes one state table applies; the label is used only in
    // failure messages. The button events' tables are appended below.
    std::vector<std::pair<std::string, std::span<const ButtonChange>>> tables = {
        {"EnableControls 0", controls::EnableControlsTable(false)},
        {"EnableControls 1", controls::EnableControlsTable(true)},
        {"start-up, set up", controls::StartupTable(true)},
        {"start-up, not set up", controls::StartupTable(false)},
        {"recipe changed", RecipeChangedStep()},
        {"Set Direction", SetDirectionStep()},
    };
    // Adds one table per value of ALL_BUTTON_EVENTS, labelled by the event's integer value, so a
    // failure names the event whose step holds the stray name.
    for (const ButtonEvent event : ALL_BUTTON_EVENTS) {
      tables.emplace_back("button event " + std::to_string(static_cast<int>(event)),
                          ButtonStepFor(event).changes);
    }
    for (const auto& [table, changes] : tables) {
      // An empty table fails too, since it would switch nothing and so pass the name check below
      // without testing anything.
      QVERIFY2(!changes.empty(), table.c_str());
      for (const ButtonChange& change : changes) {
        const std::string what = table + ": " + std::string(change.button);
        QVERIFY2(window.Controls().Find(change.button), what.c_str());
      }
    }
    // Empty entries of NAME_ELEMENTS are skipped; each other entry must be a control of the window
    // and must show non-empty text.
    for (const std::string_view element : controls::NAME_ELEMENTS) {
      if (element.empty()) continue;
      QVERIFY2(window.Controls().Find(element), std::string(element).c_str());
      QVERIFY2(!window.Controls().Text(element).isEmpty(), std::string(element).c_str());
    }
  }

  void everyControlIsShownWholeAndApart() {
    Station station;
    station.WriteRecipe("Sample", 8, 30);
    CWinderDlg& window = station.Start();
    window.resize(1024, 738);
    // qWait(50) lets the pending resize and layout events be processed before any geometry or size
    // hint is read.
    QTest::qWait(50);
    QVERIFY2(window.minimumSizeHint().width() <= 1024,
             qPrintable(QString::number(window.minimumSizeHint().width())));
    QVERIFY(window.minimumSizeHint().height() <= 738);

    // The controls checked are those the EnableControls table switches, plus the five keys below
    // and both link status lines.
    std::vector<QWidget*> shown;
    for (const ButtonChange& change : controls::EnableControlsTable(false)) {
      QWidget* control = window.Controls().Find(change.button);
      QVERIFY2(control, std::string(change.button).c_str());
      shown.push_back(control);
    }
    for (std::string_view key : {controls::RESET, controls::LOGO, controls::ABOUT,
                                 controls::PRODUCTION, controls::TRENDS}) {
      shown.push_back(window.Controls().Find(key));
    }
    // The drive link's line, out of the way of every control.
    shown.push_back(window.findChild<QWidget*>(QStringLiteral("DriveLinkStatus")));
    QVERIFY(shown.back());
    shown.push_back(window.findChild<QWidget*>(QStringLiteral("PlantLinkStatus")));
    QVERIFY(shown.back());
    for (const QWidget* control : shown) {
      const QString name = control->objectName();
      QVERIFY2(control->isVisibleTo(&window), qPrintable(name));
      // A control counts as inside only when its whole rectangle, in window coordinates, lies
      // within the window's rect, so a control partly cut off by an edge fails.
      QVERIFY2(window.rect().contains(InWindow(control, &window)), qPrintable(name));
      QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(name));
      if (qobject_cast<const QAbstractButton*>(control)) {
        // Only buttons are held to the 40-pixel height; labels and other controls in the list are
        // not.
        QVERIFY2(control->height() >= 40, qPrintable(name));
      }
    }
    // Every pair is checked twice, once in each order, and the first overlap found ends the test.
    // Pairs where one control holds the other, such as a group and its buttons, are skipped.
    for (const QWidget* a : shown) {
      for (const QWidget* b : shown) {
        if (a == b || Contains(a, b) || Contains(b, a)) continue;
        QVERIFY2(!InWindow(a, &window).intersects(InWindow(b, &window)),
                 qPrintable(a->objectName() + " overlaps " + b->objectName()));
      }
    }
  }

  // The plant link's words on the status line beside the drive link's, read out as they are
  // shown, whole in the tooltip when the line is too short, red while the link is in trouble.
  void plantLinkStateBesideTheDriveLink() {
    Station station;
    CWinderDlg& window = station.Start();
    window.resize(1024, 738);
    QTest::qWait(50);
    auto* plant = window.findChild<QLabel*>(QStringLiteral("PlantLinkStatus"));
    auto* drive = window.findChild<QLabel*>(QStringLiteral("DriveLinkStatus"));
    QVERIFY(plant && drive);
    QCOMPARE(plant->text(), QStringLiteral("Plant: off"));
    QCOMPARE(plant->accessibleName(), plant->text());
    // The plant line must sit on the drive line's row, with equal centre heights, and must begin
    // to the right of the drive line's right edge.
    QCOMPARE(InWindow(plant, &window).center().y(), InWindow(drive, &window).center().y());
    QVERIFY(InWindow(plant, &window).left() > InWindow(drive, &window).right());

    using plant::PlantLinkState;
    // The cases run in order on one window, so each case after a trouble state (away, refused)
    // also checks that the red is taken off again.
    const struct {
      PlantLinkState state;
      const char* text;
      bool trouble;
    } cases[] = {
        {PlantLinkState::Connecting(), "Plant: connecting", false},
        {PlantLinkState::Online(), "Plant: online", false},
        {PlantLinkState::Away("connection refused by 10.0.0.5:1883"),
         "Plant: away (connection refused by 10.0.0.5:1883)", true},
        {PlantLinkState::Refused("not authorised"), "Plant: refused (not authorised)", true},
        {PlantLinkState::Online(), "Plant: online", false},
        {PlantLinkState::Off(), "Plant: off", false},
    };
    for (const auto& c : cases) {
      window.ShowPlantStatus(c.state);
      QCOMPARE(plant->text(), QString::fromUtf8(c.text));
      QCOMPARE(plant->accessibleName(), plant->text());
      QCOMPARE(plant->toolTip(), plant->text());
      // Trouble is judged only by whether the style sheet mentions a colour: trouble states must
      // set one, and other states must leave none.
      QVERIFY2(plant->styleSheet().contains(QStringLiteral("color")) == c.trouble, c.text);
    }
  }

  void everyTextFitsItsControl() {
    Station station;
    CWinderDlg& window = station.Start();
    window.resize(1024, 738);
    QTest::qWait(50);
    // Each visible child is checked by its kind: a label's trimmed text must fit its contents
    // rectangle, a button's size hint may exceed its width by at most one pixel, and a group's
    // title must be narrower than the group. Other kinds are not checked.
    for (QWidget* control : window.findChildren<QWidget*>()) {
      if (!control->isVisibleTo(&window)) continue;
      const QString name = control->objectName();
      if (auto* label = qobject_cast<QLabel*>(control)) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text().trimmed());
        QVERIFY2(needed <= label->contentsRect().width(), qPrintable(name));
      } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QVERIFY2(button->sizeHint().width() <= button->width() + 1, qPrintable(name));
      } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        const int needed = group->fontMetrics().horizontalAdvance(group->title());
        QVERIFY2(needed < group->width(), qPrintable(name));
      }
    }
    auto* grid = station.Find<QTableView>(controls::RECIPE_GRID);
    QHeaderView* header = grid->horizontalHeader();
    // Each column heading must be strictly narrower than its section, so no heading is elided.
    for (int c = 0; c < header->count(); ++c) {
      const QString heading = grid->model()->headerData(c, Qt::Horizontal).toString();
      QVERIFY2(header->fontMetrics().horizontalAdvance(heading) < header->sectionSize(c),
               qPrintable(heading));
    }
    // The five columns are seen whole, without scrolling sideways.
    QVERIFY(header->length() <= grid->viewport()->width());
  }

  void aPictureForAPerson() {
    // When the variable is unset or empty the slot is skipped, so ordinary runs write no picture.
    const QString path = qEnvironmentVariable("WINDREL_SCREENSHOT");
    if (path.isEmpty()) QSKIP("WINDREL_SCREENSHOT names no file");
    Station station;
    station.WriteRecipe("Sample", 8, 30);
    CWinderDlg& window = station.Start();
    window.resize(1024, 738);
    QTest::qWait(50);
    // save() takes the format from the path's suffix, and it returns false, failing the test, when
    // the path cannot be written or the suffix names no image format Qt knows.
    QVERIFY(window.grab().save(path));
  }
};

QTEST_MAIN(WindowLayoutTest)
#include "WindowLayout_test.moc"
