"""Drives the probe's form through AT-SPI as a screen reader user would: finds the entry by its
label, types into it, puts text into another as dictation does, checks every control is named,
and presses a button by its text."""
import subprocess
import sys
import time

import pyatspi


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def wait_for(find, what, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    raise SystemExit("not found: " + what)


def main():
    probe = sys.argv[1]
    proc = subprocess.Popen([probe], stdout=subprocess.PIPE, text=True)
    try:
        desktop = pyatspi.Registry.getDesktop(0)

        def find_dialog():
            for app in desktop:
                if app is None or "a11y_probe" not in (app.name or ""):
                    continue
                for node in descendants(app):
                    if node.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME) and \
                            node.name == "Find film":
                        return node
            return None

        dialog = wait_for(find_dialog, "dialog titled 'Find film'")
        nodes = list(descendants(dialog))

        def by(role, name):
            for n in nodes:
                if n.getRole() == role and n.name == name:
                    return n
            raise SystemExit("no %s named %r; have %r" % (
                pyatspi.Role(role), name,
                [(str(n.getRole()), n.name) for n in nodes]))

        entry = by(pyatspi.ROLE_TEXT, "Film title")
        by(pyatspi.ROLE_CHECK_BOX, "Include games")
        formats = by(pyatspi.ROLE_LIST, "Format")
        rows = [formats.getChildAtIndex(i).name for i in range(formats.childCount)]
        if rows[:3] != ["VHS", "DVD", "Blu-ray"]:
            raise SystemExit("list rows: %r" % rows)
        grid = by(pyatspi.ROLE_TABLE, "Results")
        cells = [c.name for c in descendants(grid)]
        if "ALIEN" not in cells:
            raise SystemExit("grid cells: %r" % cells[:12])
        by(pyatspi.ROLE_PUSH_BUTTON, "Cancel")
        search = by(pyatspi.ROLE_PUSH_BUTTON, "Search")

        # Type as the keyboard does; capitals come from the form's typing rule. Wait for the
        # focus and for the text, as a loaded machine may be slow to deliver either.
        entry.queryComponent().grabFocus()
        wait_for(lambda: True if entry.getState().contains(pyatspi.STATE_FOCUSED) else None,
                 "focus on the entry")
        for ch in "alien":
            pyatspi.Registry.generateKeyboardEvent(ord(ch), None, pyatspi.KEY_SYM)
            time.sleep(0.05)
        try:
            wait_for(lambda: True if entry.queryText().getText(0, -1) == "ALIEN" else None,
                     "typed text", seconds=20)
        except SystemExit:
            raise SystemExit("typed text reads %r" % entry.queryText().getText(0, -1))

        # Text put in without typing (dictation, an on-screen keyboard) is the form's as well.
        director = by(pyatspi.ROLE_TEXT, "Director")
        director.queryEditableText().setTextContents("spielberg")
        wait_for(lambda: True if director.queryText().getText(0, -1) else None,
                 "dictated text")

        action = search.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press") if "Press" in names else 0)
        out, _ = proc.communicate(timeout=30)
    finally:
        if proc.poll() is None:
            proc.kill()
    if "pressed=search" not in out or "title=ALIEN" not in out or \
            "director=SPIELBERG" not in out:
        raise SystemExit("probe said: %r" % out)
    print("accessibility check passed")


main()
