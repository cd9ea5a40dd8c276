#!/usr/bin/env python3
"""Adds the "Who would win?" panel to the sandbox level as one top-level
object. The level is shared: it is read right before it is written, and
left alone when the object is already there."""
import json
import pathlib

LEVEL = pathlib.Path(__file__).resolve().parents[2] / "scenes" / "sandbox.json"
ENTRY = {"name": "WhoWouldWin", "template": "templates/odds/who_would_win"}

text = LEVEL.read_text()
level = json.loads(text)
if any(o.get("template") == ENTRY["template"] for o in level["objects"]):
    print("already in", LEVEL)
else:
    level["objects"].append(ENTRY)
    LEVEL.write_text(json.dumps(level, indent=1) + "\n")
    print("added to", LEVEL)
