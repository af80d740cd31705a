#!/usr/bin/python3
"""Winds one coil on the demo station the way a screen reader or a UI-automation tool would:
through the accessibility bus (AT-SPI), finding every control by the name the operator reads on
it. Exits 0 once the station has counted the coil, 1 with the reason otherwise."""
import subprocess
import sys
import time

import pyatspi

APPLICATION = "KRM Windrel"
PATIENCE_S = 120
KEY_DOWN, KEY_RETURN = 0xFF54, 0xFF0D


def fail(reason):
    print(f"wind_by_atspi: {reason}", file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.3)
    fail(f"gave up waiting for {what}")


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    return next((a for a in desktop if a is not None and a.name == APPLICATION), None)


def control(window, name, roles):
    hits = pyatspi.findAllDescendants(window, lambda a: a.name == name and a.getRoleName() in roles)
    return hits[0] if hits else None


def press(window, name):
    button = control(window, name, ("push button",))
    if button is None:
        fail(f'no button "{name}"')
    if not button.getState().contains(pyatspi.STATE_ENABLED):
        fail(f'"{name}" is not enabled')
    actions = button.queryAction()
    actions.doAction([actions.getName(i) for i in range(actions.nActions)].index("Press"))
    print(f'pressed "{name}"')


def field_text(window, name):
    field = control(window, name, ("text",))
    return field.queryText().getText(0, -1) if field is not None else None


def choose_coil(window, coil):
    # The list names itself by its current choice; before one, by its label.
    chooser = control(window, "Select Coil To Run", ("combo box",))
    if chooser is None:
        fail('no "Select Coil To Run" list')
    actions = chooser.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    for _ in range(10):
        if chooser.name == coil:
            print(f'chose "{coil}"')
            return
        # Open the list and step to the next coil, as a keyboard user would.
        actions.doAction(names.index("Press"))
        time.sleep(0.5)
        for key in (KEY_DOWN, KEY_RETURN):
            pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_SYM)
            time.sleep(0.3)
    fail(f'"{coil}" could not be chosen; the list shows "{chooser.name}"')


def click(window, name):
    # A modal dialog opened by an accessibility action would hold the action's reply until it
    # closes, so the buttons that open or close one are clicked as a person clicks them.
    # A button that stays pressed for its choice ("Live", "Coil", "5 min") is told as a check box.
    button = control(window, name, ("push button", "check box"))
    if button is None:
        fail(f'no button "{name}"')
    box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")
    print(f'clicked "{name}"')


def show_production(window, shot):
    click(window, "Production")
    wait_for("the Production view's coils", lambda: control(window, "Coils", ("table",)))
    time.sleep(1.5)
    picture(shot, "the Production view")
    click(window, "Close")
    wait_for("the Production view to close", lambda: control(window, "Coils", ("table",)) is None)


def picture(shot, what):
    subprocess.run(["import", "-window", "root", shot], check=True)
    print(f"{what}: {shot}")


def named(window, name):
    return pyatspi.findAllDescendants(window, lambda a: a.name == name)


def labels_starting(window, start):
    return [a.name for a in pyatspi.findAllDescendants(
        window, lambda a: a.getRoleName() == "label" and a.name.startswith(start))]


def open_trends(window):
    click(window, "Trends")
    wait_for("the Trends view's chart", lambda: named(window, "Trend chart"))


def close_trends(window):
    click(window, "Close")
    wait_for("the Trends view to close", lambda: control(window, "Now", ("push button",)) is None)


def show_trends_live(window, shot):
    # While the coil winds: the view follows the machine, beside the rows of the coil running.
    open_trends(window)
    wait_for("the rows of the coil running", lambda: labels_starting(window, "Rows of coil"))
    # The coil has run for seconds: the last minute shows it best.
    click(window, "1 min")
    time.sleep(3)
    picture(shot, "the Trends view, live while the coil winds")
    close_trends(window)


def show_trends_coil(window, shot):
    open_trends(window)
    click(window, "Coil")
    wait_for("the last coil's trace", lambda: labels_starting(window, "Rows of coil") and
             not any(name.endswith("running") for name in labels_starting(window, "Rows of")))
    time.sleep(1.5)
    picture(shot, "the Trends view of the coil wound")
    close_trends(window)


def main():
    coil = sys.argv[1] if len(sys.argv) > 1 else "Solenoid"
    production_shot = sys.argv[2] if len(sys.argv) > 2 else None
    trends_shot = sys.argv[3] if len(sys.argv) > 3 else None
    trends_coil_shot = sys.argv[4] if len(sys.argv) > 4 else None
    window = wait_for(f'the application "{APPLICATION}" on the accessibility bus', application)
    wait_for("the window's controls", lambda: control(window, "Set Direction", ("push button",)))
    counted = field_text(window, "Total Coil Count:")
    if counted is None or not counted.isdigit():
        fail(f'"Total Coil Count:" shows {counted!r}')
    choose_coil(window, coil)
    press(window, "Set Direction")
    wait_for('"RUN COIL" to be enabled', lambda: control(window, "RUN COIL", ("push button",))
             .getState().contains(pyatspi.STATE_ENABLED))
    press(window, "RUN COIL")
    wait_for('"Cycle Start" to be enabled', lambda: control(window, "Cycle Start", ("push button",))
             .getState().contains(pyatspi.STATE_ENABLED))
    press(window, "Cycle Start")
    if trends_shot:
        # A few seconds of winding first, so that the chart has a stretch of the coil to show.
        time.sleep(6)
        show_trends_live(window, trends_shot)
    target = str(int(counted) + 1)
    wait_for(f"the coil to be counted ({target})",
             lambda: field_text(window, "Total Coil Count:") == target, PATIENCE_S)
    print(f'"{coil}" wound and counted: Total Coil Count {target}')
    if production_shot:
        show_production(window, production_shot)
    if trends_coil_shot:
        show_trends_coil(window, trends_coil_shot)


if __name__ == "__main__":
    main()
