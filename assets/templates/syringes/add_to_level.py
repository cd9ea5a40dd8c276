#!/usr/bin/env python3
"""Puts the syringes into the sandbox level: the hand syringe and the
injection flash as one top-level object each, and on the spawner the
syringe list, the syringe gun and the injection's parts. It re-reads the
scene right before it writes, so what others edited meanwhile stays as it
is. Run from the repository root:
python3 assets/templates/syringes/add_to_level.py"""
import json
import pathlib

SCENE = pathlib.Path("assets/scenes/sandbox.json")
OBJECTS = [
    {"name": "SyringeHand", "template": "templates/syringes/hand_syringe"},
    {"name": "SyringeFlash", "template": "templates/syringes/syringe_flash"},
]
SPAWNER_FIELDS = {
    "syringeObjects": ["catalogue/syringes/" + n for n in ("heal", "jump", "grow", "shrink", "speed")],
    "syringeGunTemplate": "templates/syringes/syringe_gun",
    "syringeObject": "SyringeHand/Syringe",
    "fadeUI": "SyringeFlash:FadeUI",
    "animator": "Player:AnimationController",
}

text = SCENE.read_text()
scene = json.loads(text)
objects = scene["objects"]
for new in OBJECTS:
    at = next((i for i, o in enumerate(objects) if o.get("name") == new["name"]), None)
    if at is None:
        objects.append(new)
    else:
        objects[at] = new
spawner = next(o for o in objects if o.get("name") == "Spawner")
component = next(c for c in spawner["components"] if c.get("type") == "ObjectSpawner")
component.update(SPAWNER_FIELDS)
# The file's own layout: one-space indent.
SCENE.write_text(json.dumps(scene, indent=1) + ("\n" if text.endswith("\n") else ""))
