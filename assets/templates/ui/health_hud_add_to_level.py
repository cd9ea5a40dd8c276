#!/usr/bin/env python3
"""Adds the player's health panel and the level fader (the health_hud
template) to the sandbox level as one top-level object, or refreshes it
where it stands. It re-reads the scene right before it writes, so objects
others edited meanwhile are kept as they are. Run from the repository root:
python3 assets/templates/ui/health_hud_add_to_level.py"""
import json
import pathlib

SCENE = pathlib.Path("assets/scenes/sandbox.json")
NEW = {"name": "PlayerUI", "template": "templates/ui/health_hud"}

text = SCENE.read_text()
scene = json.loads(text)
objects = scene["objects"]
at = next((i for i, o in enumerate(objects) if o.get("name") == NEW["name"]), None)
if at is None:
    objects.append(NEW)
else:
    objects[at] = NEW
# The file's own layout: one-space indent.
SCENE.write_text(json.dumps(scene, indent=1) + ("\n" if text.endswith("\n") else ""))
