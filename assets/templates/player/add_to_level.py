#!/usr/bin/env python3
"""Adds the player's start point and the player to the sandbox level as two
top-level objects (or refreshes them where they stand) and points the
spawner at the player. It re-reads the scene right before it writes, so
objects others edited meanwhile are kept as they are. Run from the
repository root: python3 assets/templates/player/add_to_level.py"""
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
for new in OBJECTS:
    at = next((i for i, o in enumerate(objects) if o.get("name") == new["name"]), None)
    if at is None:
        objects.append(new)
    else:
        objects[at] = new
# The spawner switches the player to empty hands when a prop is chosen and
# puts chosen weapons in the player's hands: it needs the player's weapon
# behaviour.
for o in objects:
    if o.get("name") == "Spawner":
        for c in o.get("components", []):
            if c.get("type") == "ObjectSpawner":
                c["playerShoot"] = "Player"
# The file's own layout: one-space indent.
SCENE.write_text(json.dumps(scene, indent=1) + ("\n" if text.endswith("\n") else ""))
