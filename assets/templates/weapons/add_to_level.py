#!/usr/bin/env python3
"""Lays the player's weapons in the sandbox level near the player's start (one
top-level object each, or refreshes them where they are) and lists them in the
spawner's weapon catalogue. It re-reads the scene right before it writes, so
what others edited meanwhile is kept. Run from the repository root:
python3 assets/templates/weapons/add_to_level.py"""
import json
import pathlib

SCENE = pathlib.Path("assets/scenes/sandbox.json")
WEAPONS = ["pistol", "smg", "burst_rifle", "rocket_launcher"]
LYING = {
    "Weapon Pistol": ("pistol", [2.0, 0.3, -12.0]),
    "Weapon Submachine Gun": ("smg", [-2.0, 0.3, -12.0]),
    "Weapon Burst Rifle": ("burst_rifle", [0.0, 0.3, -12.5]),
    "Weapon Rocket Launcher": ("rocket_launcher", [-3.0, 0.3, -11.0]),
}

text = SCENE.read_text()
scene = json.loads(text)
objects = scene["objects"]
for name, (template, position) in LYING.items():
    new = {"name": name, "template": "templates/weapons/" + template, "position": position, "rotation": [0, 90, 0]}
    at = next((i for i, o in enumerate(objects) if o.get("name") == name), None)
    if at is None:
        objects.append(new)
    else:
        objects[at] = new
for o in objects:
    if o.get("name") == "Spawner":
        for c in o.get("components", []):
            if c.get("type") == "ObjectSpawner":
                c["weaponsObjects"] = ["catalogue/weapons/" + w for w in WEAPONS]
# The file's own layout: one-space indent.
SCENE.write_text(json.dumps(scene, indent=1) + ("\n" if text.endswith("\n") else ""))
