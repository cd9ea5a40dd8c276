#!/usr/bin/env python3
"""Adds the player's start point and the player to the sandbox level as two
top-level objects (or refreshes them), re-reading the scene right before it
writes so other objects edited meanwhile are kept. Run from the repository
root: python3 assets/templates/player/add_to_level.py"""
import json
import pathlib

SCENE = pathlib.Path("assets/scenes/sandbox.json")
START = [0, 0, -15]
OBJECTS = [
    {"name": "PlayerStart", "position": START, "rotation": [0, 0, 0],
     "components": [{"type": "PlayerStart"}]},
    {"name": "Player", "template": "templates/player/player", "position": START,
     "rotation": [0, 0, 0]},
]

text = SCENE.read_text()
scene = json.loads(text)
objects = scene["objects"]
names = [o["name"] for o in OBJECTS]
kept = [o for o in objects if o.get("name") not in names]
scene["objects"] = kept + OBJECTS
# The file's own layout: one-space indent, no trailing spaces.
SCENE.write_text(json.dumps(scene, indent=1) + ("\n" if text.endswith("\n") else ""))
