#!/usr/bin/env python3
"""Drives the app's window on an X display by the names of its controls, for the window trials.

The app, started with KQX_UI_TREE=FILE, keeps in FILE the views on screen after each layout pass
(one line each: accessibility label, class, the shown frame in window points, whether touches
reach it, its text). This reads that file, waits until a control is there and no longer moving,
and acts on it through xdotool in the window KQX_TRIAL_WINDOW (an X window id).

A control is named by its accessibility label (the outlet name), or by "text=TEXT" (a view
saying exactly that), "text~=PART" (a view whose text holds PART) or "class=NAME"; when several
match, the front-most is taken, or with a "#N" suffix the Nth in reading order, top to bottom
from 0 ("text=登录#1"), from the bottom when negative ("voiceBubble#-1"); "@left" or "@right"
keeps to the matches on that half of the window ("voiceBubble@right#-1", the last sent).

    ui.py wait NAME...         waits until every one is on screen
    ui.py gone NAME            waits until it is no longer on screen
    ui.py tap NAME             taps its centre (or --at X,Y in its own points)
    ui.py press NAME / release holds the mouse button down on it / lets it go
    ui.py type TEXT            types into the focused field (any script, see bind_characters)
    ui.py key KEY...           presses keys one after another (xdotool's names: Return,
                               BackSpace, Left, End, ctrl+a)
    ui.py texts                prints the texts on screen, top to bottom
    ui.py text NAME            prints the text NAME holds, as it is (no newline added)
    ui.py reveal NAME          turns the wheel over the list under the window's middle towards its
                               start until NAME shows, then towards its end

Every wait ends after KQX_TRIAL_WAIT seconds (default 60); then it fails with the name it waited
for and the controls it saw last. A tap or a press whose point lies under the keyboard (its row,
class "Keyboard", in front of the control) fails at once: a person cannot reach what the keyboard
covers, and the app gives such a touch to the keyboard.
"""
import os
import subprocess
import sys
import time

POLL_SECONDS = 0.1
# A control is taken when two reads this far apart find it in the same place: a screen
# sliding in moves its controls under the pointer otherwise.
STILL_SECONDS = 0.3


def fail(message):
    print(f"ui: {message}", file=sys.stderr)
    sys.exit(1)


def tree_path():
    path = os.environ.get("KQX_UI_TREE")
    if not path:
        fail("KQX_UI_TREE names no file")
    return path


def wait_limit():
    return float(os.environ.get("KQX_TRIAL_WAIT", "60"))


def unescape(field):
    out, i = [], 0
    while i < len(field):
        c = field[i]
        if c == "\\" and i + 1 < len(field):
            out.append({"t": "\t", "n": "\n", "\\": "\\"}.get(field[i + 1], field[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Row:
    def __init__(self, fields, tree, index):
        # The rows of the same read, back to front, and this row's place among them.
        self.tree, self.index = tree, index
        self.label = unescape(fields[0])
        self.cls = fields[1]
        self.x, self.y, self.w, self.h = (float(v) for v in fields[2:6])
        self.touches = fields[6] == "1"
        self.text = unescape(fields[7])

    def centre(self):
        return self.x + self.w / 2, self.y + self.h / 2

    def contains(self, x, y):
        return self.x <= x < self.x + self.w and self.y <= y < self.y + self.h

    def frame(self):
        return (round(self.x, 1), round(self.y, 1), round(self.w, 1), round(self.h, 1))

    def describe(self):
        where = f"({self.x:g}, {self.y:g}, {self.w:g}, {self.h:g})"
        parts = [self.cls, where]
        if self.label:
            parts.insert(0, f"[{self.label}]")
        if self.text:
            parts.append(repr(self.text))
        if not self.touches:
            parts.append("no touches")
        return " ".join(parts)


def read_tree():
    try:
        with open(tree_path(), encoding="utf-8") as f:
            lines = f.read().split("\n")
    except FileNotFoundError:
        return []
    rows = []
    for line in lines:
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) == 8:
            rows.append(Row(fields, rows, len(rows)))
    return rows


def matches(row, name):
    if name.startswith("text="):
        return row.text == name[5:]
    if name.startswith("text~="):
        return name[6:] in row.text
    if name.startswith("class="):
        return row.cls == name[6:]
    return row.label == name


def find(rows, name):
    # "@left" / "@right": only matches whose centre is on that half of the window (a received
    # bubble, a sent one).
    for side in ("@left", "@right"):
        if side in name:
            name = name.replace(side, "")
            width = max((row.x + row.w for row in rows if row.cls == "Window"), default=375)
            rows = [row for row in rows if (row.centre()[0] < width / 2) == (side == "@left")]
    head, _, tail = name.rpartition("#")
    if head and tail.lstrip("-").isdigit():
        found = sorted((row for row in rows if matches(row, head)), key=lambda r: (round(r.y), r.x))
        nth = int(tail)
        return found[nth] if -len(found) <= nth < len(found) else None
    found = [row for row in reversed(rows) if matches(row, name)]  # front-most first
    return found[0] if found else None


def seen(rows):
    ordered = sorted(rows, key=lambda r: (round(r.y), r.x))
    shown = [row.describe() for row in ordered if row.label or row.text]
    return "\n".join("    " + line for line in shown) or "    (nothing: the app wrote no controls)"


def wait_for(names, gone=False):
    deadline = time.monotonic() + wait_limit()
    last, rows = None, []
    while True:
        rows = read_tree()
        found = [find(rows, name) for name in names]
        if gone and found[0] is None:
            return None
        if not gone and all(found):
            frames = [row.frame() for row in found]
            if last == frames:
                return found
            last = frames
            time.sleep(STILL_SECONDS)
            continue
        last = None
        if time.monotonic() > deadline:
            what = " and ".join(f'"{name}"' for name in names)
            verb = "still on screen" if gone else "not on screen"
            fail(f"{what} {verb} after {wait_limit():g} s; the screen showed:\n{seen(rows)}")
        time.sleep(POLL_SECONDS)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def window():
    wid = os.environ.get("KQX_TRIAL_WINDOW")
    if not wid:
        fail("KQX_TRIAL_WINDOW names no window")
    return wid


def reach(name, row, at=None):
    """The window point a tap on row goes to (its centre, or at in its own points); fails when the
    keyboard in front of the row covers it."""
    x, y = row.centre() if at is None else (row.x + at[0], row.y + at[1])
    for other in row.tree[row.index + 1:]:
        if other.cls == "Keyboard" and other.contains(x, y):
            fail(f'"{name}" at ({x:g}, {y:g}) lies under the keyboard {other.describe()}: a person '
                 "cannot touch it there; end the editing first or scroll it into view")
    return x, y


def move_to(point):
    x, y = point
    xdotool("mousemove", "--window", window(), str(int(round(x))), str(int(round(y))))


def texts_at(rows):
    # What a list's move changes: where its texts stand (a carousel's pictures move on their own).
    return [(row.text, round(row.y)) for row in rows if row.text]


def settled(moved_from=None, limit=5.0):
    """The screen once two reads STILL_SECONDS apart agree (a list come to rest), or after limit;
    given the screen before a turn of the wheel, first up to two seconds for the app to show it moved."""
    rows, ends = read_tree(), time.monotonic() + limit
    if moved_from is not None:
        moving_by = time.monotonic() + 2.0
        while texts_at(rows) == texts_at(moved_from) and time.monotonic() < moving_by:
            time.sleep(POLL_SECONDS)
            rows = read_tree()
    while time.monotonic() < ends:
        time.sleep(STILL_SECONDS)
        again = read_tree()
        if texts_at(again) == texts_at(rows):
            break
        rows = again
    return rows


def reveal(name):
    # The wheel under the window's middle, a few notches at a time, towards the list's start and,
    # once it stops moving there, towards its end: the list may have opened anywhere. The wheel
    # moves the list by its notches alone (a drag on a loaded machine can reach the app all at
    # once and fling it further than it was dragged). The end is taken as reached when three
    # turns in a row move nothing.
    wid = window()
    for button in ("4", "5"):                    # up, down
        still = 0
        for _ in range(60):
            rows = settled()
            if find(rows, name):
                return wait_for([name])
            xdotool("mousemove", "--window", wid, "187", "380", "click", "--repeat", "3", "--delay", "50", button)
            still = still + 1 if texts_at(settled(moved_from=rows)) == texts_at(rows) else 0
            if still == 3:
                break
    wait_for([name])


def keysym_of(ch):
    return "U%04X" % ord(ch) if ord(ch) > 0xFF else None


def bindings_path():
    # The key codes `type` bound, kept beside the screen tree for the trial's later calls.
    return tree_path() + ".keys"


def read_bindings():
    try:
        with open(bindings_path(), encoding="utf-8") as f:
            return [(int(code), sym) for code, sym in (line.split() for line in f if line.strip())]
    except FileNotFoundError:
        return []


def write_bindings(bindings):
    with open(bindings_path(), "w", encoding="utf-8") as f:
        f.writelines(f"{code} {sym}\n" for code, sym in bindings)


def bind_characters(text):
    # xdotool types a character the keyboard map lacks (any Chinese one) by binding it to a
    # spare key code for one keystroke and unbinding it right after. The app reads the map
    # again only when it handles the key, often after the unbinding, and the character is
    # lost. So each such character gets a key code of its own, bound before the first
    # keystroke; xdotool then finds it in the map and leaves it there. The map has few spare
    # codes: the bindings of an earlier call, whose keys the app has handled (type_text waits
    # for that), are freed here unless this text needs them too.
    wanted = sorted({keysym_of(ch) for ch in text if keysym_of(ch)})
    earlier = read_bindings()
    kept = [(code, sym) for code, sym in earlier if sym in wanted]
    freed = [code for code, sym in earlier if sym not in wanted]
    if freed:
        subprocess.run(["xmodmap", *(arg for code in freed for arg in ("-e", f"keycode {code} ="))], check=True)
    if not wanted:
        write_bindings(kept)
        return
    table = subprocess.run(["xmodmap", "-pke"], check=True, capture_output=True, text=True).stdout
    bound, spare = set(), []
    for line in table.splitlines():
        head, _, syms = line.partition("=")
        fields = head.split()
        if len(fields) != 2 or fields[0] != "keycode":
            continue
        if syms.split():
            bound.update(syms.split())
        else:
            spare.append(int(fields[1]))
    missing = [sym for sym in wanted if sym not in bound]
    if len(missing) > len(spare):
        write_bindings(kept)
        fail(f"the keyboard map has {len(spare)} spare key codes for {len(missing)} characters")
    made = list(zip(spare, missing))
    write_bindings(kept + made)
    if made:
        expressions = []
        for code, sym in made:
            expressions += ["-e", f"keycode {code} = {sym} {sym}"]
        # The server's notice of the change reaches the app ahead of any key pressed after it.
        subprocess.run(["xmodmap", *expressions], check=True)


def handled(text, before):
    # The app has handled the keys once a view shows a text holding what was typed that it did
    # not show before (the field with it; the tree is written after the frame that shows it).
    deadline = time.monotonic() + wait_limit()
    while time.monotonic() < deadline:
        if any(text in row.text and row.text not in before for row in read_tree()):
            return True
        time.sleep(POLL_SECONDS)
    return False


def type_text(text):
    bind_characters(text)
    before = {row.text for row in read_tree()}
    xdotool("type", "--delay", "80", "--", text)
    # A text that needed key codes of its own is waited for, so that the next call may free
    # them: a field that refuses or changes it (a limit, a filter) only costs the wait.
    if any(keysym_of(ch) for ch in text) and not handled(text, before):
        print(f"ui: the screen never showed {text!r} typed; going on", file=sys.stderr)


def main(argv):
    if len(argv) < 2:
        fail(__doc__)
    command, args = argv[1], argv[2:]
    if command == "wait":
        wait_for(args)
    elif command == "gone":
        wait_for(args[:1], gone=True)
    elif command == "tap":
        at = None
        if len(args) == 3 and args[1] == "--at":
            at = tuple(float(v) for v in args[2].split(","))
        row = wait_for(args[:1])[0]
        move_to(reach(args[0], row, at))
        xdotool("click", "1")
    elif command == "press":
        move_to(reach(args[0], wait_for(args[:1])[0]))
        xdotool("mousedown", "1")
    elif command == "release":
        xdotool("mouseup", "1")
    elif command == "type":
        type_text(" ".join(args))
    elif command == "key":
        xdotool("key", "--delay", "50", *args)
    elif command == "reveal":
        reveal(args[0])
    elif command == "text":
        sys.stdout.write(wait_for(args[:1])[0].text)
    elif command == "texts":
        rows = sorted((row for row in read_tree() if row.text), key=lambda r: (round(r.y), r.x))
        print("\n".join(row.text for row in rows))
    else:
        fail(f"no command {command!r}\n{__doc__}")


if __name__ == "__main__":
    main(sys.argv)
