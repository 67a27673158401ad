#!/usr/bin/python3
# The accessible tree of the running winscreen as AT-SPI gives it to a screen
# reader (Orca reads it the same way): printed, and checked for what a screen
# reader needs. Run by scripts/check-atspi.sh, on the session's AT-SPI bus.
import sys
import time

import pyatspi


def find_app(name, seconds=20):
    desktop = pyatspi.Registry.getDesktop(0)
    end = time.time() + seconds
    while time.time() < end:
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            # Both windows up: the main window and the hall window.
            if app is not None and app.name == name and app.childCount >= 2:
                return app
        time.sleep(0.2)
    return None


def walk(node, depth, lines, nodes):
    try:
        role, name = node.getRoleName(), node.name
    except Exception:
        return
    lines.append("  " * depth + f"{role}: {name}")
    nodes.append((depth, role, name, node))
    if depth >= 3:
        return
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), depth + 1, lines, nodes)


app = find_app("winscreen")
if app is None:
    print("check-atspi: winscreen never appeared on the accessibility bus", file=sys.stderr)
    sys.exit(1)
lines, nodes = [], []
walk(app, 0, lines, nodes)
print("\n".join(lines))

faults = []
frames = {name: node for depth, role, name, node in nodes if depth == 1 and role == "frame"}
for title in ("双行窗口屏设置软件", "现场批量设置"):
    if title not in frames:
        faults.append(f"no frame '{title}' (top-level windows must be frames, not fillers)")
main = frames.get("双行窗口屏设置软件")
if main is not None:
    children = [(main.getChildAtIndex(i).getRoleName(), main.getChildAtIndex(i).name) for i in range(main.childCount)]
    for wanted in (("panel", "单元板类型"), ("panel", "屏幕键盘"), ("status bar", "状态栏")):
        if wanted not in children:
            faults.append(f"the main window has no {wanted[0]} '{wanted[1]}'")
    if any(role == "filler" and not name for role, name in children):
        faults.append("a nameless filler in the main window (something drawn for the eye only)")
    if any(role == "frame" for role, _ in children):
        faults.append("a frame inside the main window (a panel exposed as a window)")
    board = next((main.getChildAtIndex(i) for i in range(main.childCount) if main.getChildAtIndex(i).name == "单元板类型"), None)
    if board is not None:
        radios = [board.getChildAtIndex(i).name for i in range(board.childCount) if board.getChildAtIndex(i).getRoleName() == "radio button"]
        if "双基色单元板" not in radios:
            faults.append("the board-type panel does not hold 双基色单元板")
# The hall window's table: a refused cell is read with its column's name and
# its reason as its description, as Orca speaks them.
def find(node, role, name, depth=0):
    try:
        if node.getRoleName() == role and node.name == name:
            return node
    except Exception:
        return None
    if depth > 8:
        return None
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), role, name, depth + 1)
        if found is not None:
            return found
    return None


hall = frames.get("现场批量设置")
table = find(hall, "table", "表格各行") if hall is not None else None
if table is None:
    faults.append("the hall window has no table '表格各行'")
else:
    cells = table.queryTable()
    refused = None
    for r in range(cells.nRows):
        for c in range(cells.nColumns):
            cell = cells.getAccessibleAt(r, c)
            if cell is not None and cell.description.startswith("不能使用"):
                refused = cell
                break
        if refused is not None:
            break
    if refused is None:
        faults.append("no cell of the hall window's table has a refused cell's description")
    else:
        print(f"refused cell: name '{refused.name}', description '{refused.description}'")
        if "：" not in refused.name or "：：" in refused.name:
            faults.append(f"the refused cell is not read with its column's name: '{refused.name}'")
for fault in faults:
    print("check-atspi: " + fault, file=sys.stderr)
sys.exit(1 if faults else 0)
