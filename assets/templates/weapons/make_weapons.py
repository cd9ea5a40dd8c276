#!/usr/bin/env python3
"""Writes the player's weapons: one template per weapon (a body built from
the engine's primitive meshes, a box collider, a physics body, the weapon
settings and a "muzzle" child), the rocket they fire, the bullet hole the
player's shots leave, the weapons' catalogue entries and their HUD pictures.
Run from the repository root: python3 assets/templates/weapons/make_weapons.py"""
import json
import pathlib
import struct
import zlib

HERE = pathlib.Path("assets/templates/weapons")
CATALOGUE = pathlib.Path("assets/catalogue/weapons")

# Where a gun sits in the right-hand bone: turned so that, in the aiming
# poses of the player's body, its barrel points along the camera's aim.
SHORT_GRIP = {"rightHandPosition": [0, -0.07, 0.04], "relativeRotation": [77.6, 72.8, 74.1]}
LONG_GRIP = {"rightHandPosition": [0, -0.07, 0.04], "relativeRotation": [57, 193, 116]}


def part(name, mesh, pos, scale, material, rot=None):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "MeshRenderer", "mesh": "builtin/mesh/" + mesh, "materials": ["materials/" + material]}]}
    if rot:
        o["rotation"] = rot
    return o


def weapon(name, label, box_centre, box_size, mass, settings, parts, muzzle_z, muzzle_y=0.02):
    comps = [
        {"type": "BoxCollider", "center": box_centre, "size": box_size,
         "material": {"dynamicFriction": 0.6, "staticFriction": 0.6, "bounciness": 0.05}},
        {"type": "PhysicsBody", "mass": mass, "angularDrag": 0.5},
        dict({"type": "InteractiveWeapon", "label": label, "col": ".:BoxCollider", "rbody": ".",
              "sprite": "templates/weapons/" + name + "_icon",
              "pickSound": "builtin/sound/pickup", "dropSound": "builtin/sound/drop",
              "reloadSound": "builtin/sound/reload", "noBulletSound": "builtin/sound/empty_click"}, **settings),
        # What the spawner and its tools expect of every catalogue entry.
        {"type": "BoundsCalculator", "boundsSize": box_size, "boundsOffset": box_centre},
        {"type": "ObjectForSpawn", "rigidbody": ["."], "collider": [".:BoxCollider"]},
    ]
    children = parts + [{"name": "muzzle", "position": [0, muzzle_y, muzzle_z], "rotation": [0, 90, 0]}]
    return {"name": label, "components": comps, "children": children}


WEAPONS = {
    "pistol": weapon(
        "pistol", "Pistol", [0, -0.02, 0.05], [0.06, 0.2, 0.26], 1.2,
        dict(SHORT_GRIP, shotSound="builtin/sound/pistol", bulletDamage=15, weaponType="SHORT", mode="SEMI",
             burstSize=1, mag=12, totalBullets=48),
        [part("Slide", "box", [0, 0.01, 0.07], [0.05, 0.06, 0.22], "metal"),
         part("Frame", "box", [0, -0.03, 0.06], [0.045, 0.04, 0.2], "metal_dark"),
         part("Grip", "box", [0, -0.09, 0], [0.04, 0.12, 0.055], "metal_dark", [-12, 0, 0]),
         part("Barrel", "cylinder", [0, 0.02, 0.18], [0.022, 0.02, 0.022], "metal_dark", [90, 0, 0])],
        0.19),
    "smg": weapon(
        "smg", "Submachine Gun", [0, -0.03, 0.12], [0.08, 0.26, 0.5], 2.5,
        dict(SHORT_GRIP, shotSound="builtin/sound/smg", bulletDamage=8, weaponType="SHORT", mode="AUTO",
             burstSize=1, mag=30, totalBullets=120),
        [part("Receiver", "box", [0, 0.0, 0.1], [0.06, 0.09, 0.34], "metal_dark"),
         part("Barrel", "cylinder", [0, 0.015, 0.33], [0.03, 0.06, 0.03], "metal", [90, 0, 0]),
         part("Grip", "box", [0, -0.09, 0], [0.04, 0.11, 0.05], "metal_dark", [-10, 0, 0]),
         part("Magazine", "box", [0, -0.12, 0.11], [0.035, 0.16, 0.05], "metal", [8, 0, 0]),
         part("Stock", "box", [0, 0.0, -0.13], [0.03, 0.05, 0.14], "metal")],
        0.4),
    "burst_rifle": weapon(
        "burst_rifle", "Burst Rifle", [0, -0.02, 0.3], [0.08, 0.24, 0.95], 3.5,
        dict(LONG_GRIP, shotSound="builtin/sound/rifle", bulletDamage=20, weaponType="LONG", mode="BURST",
             burstSize=3, mag=30, totalBullets=90),
        [part("Body", "box", [0, 0, 0.3], [0.055, 0.1, 0.62], "metal_dark"),
         part("Barrel", "cylinder", [0, 0.02, 0.7], [0.028, 0.1, 0.028], "metal", [90, 0, 0]),
         part("Stock", "box", [0, -0.02, -0.12], [0.05, 0.12, 0.22], "metal_dark"),
         part("Grip", "box", [0, -0.08, 0], [0.04, 0.12, 0.05], "metal_dark"),
         part("Magazine", "box", [0, -0.11, 0.2], [0.04, 0.16, 0.07], "metal", [12, 0, 0]),
         part("Scope", "cylinder", [0, 0.09, 0.28], [0.04, 0.09, 0.04], "metal", [90, 0, 0])],
        0.8),
    "rocket_launcher": weapon(
        "rocket_launcher", "Rocket Launcher", [0, 0.02, 0.25], [0.18, 0.3, 1.1], 6,
        dict(LONG_GRIP, shotSound="builtin/sound/rocket_launch", bulletDamage=0, weaponType="LONG", mode="ROCKET",
             burstSize=1, mag=1, totalBullets=6, bulletObject="templates/weapons/rocket"),
        [part("Tube", "cylinder", [0, 0.06, 0.25], [0.14, 0.55, 0.14], "cover", [90, 0, 0]),
         part("Mouth", "cylinder", [0, 0.06, 0.78], [0.17, 0.04, 0.17], "metal_dark", [90, 0, 0]),
         part("Back", "cylinder", [0, 0.06, -0.28], [0.16, 0.04, 0.16], "metal_dark", [90, 0, 0]),
         part("Grip", "box", [0, -0.06, 0], [0.04, 0.12, 0.05], "metal_dark"),
         part("Sight", "box", [-0.08, 0.14, 0.35], [0.02, 0.08, 0.1], "metal_dark")],
        0.82, 0.06),
}

ROCKET = {
    "name": "Rocket",
    "components": [
        {"type": "CapsuleCollider", "radius": 0.07, "height": 0.5, "direction": 2},
        {"type": "PhysicsBody", "mass": 0.5, "useGravity": False, "angularDrag": 1},
        {"type": "CollideExplode", "explosionParticle": "Explosion", "radius": 5, "force": 3500,
         "explosionSound": "builtin/sound/explosion"},
        {"type": "Rocket", "lifetime": 8, "explosionTime": 2.5},
    ],
    "children": [
        {"name": "Model", "components": [], "children": [
            part("Body", "cylinder", [0, 0, 0], [0.1, 0.2, 0.1], "metal", [90, 0, 0]),
            part("Tip", "cone", [0, 0, 0.26], [0.1, 0.12, 0.1], "hazard", [90, 0, 0]),
            {"name": "Flame", "position": [0, 0, -0.25], "rotation": [0, 180, 0], "components": [
                {"type": "ParticleEffect", "playOnAwake": True, "looping": True, "duration": 1, "emissionRate": 90,
                 "startLifetime": 0.25, "startSpeed": 2, "startSize": 0.14, "endSize": 0.35,
                 "startColor": [1, 0.7, 0.25, 0.9], "endColor": [0.4, 0.4, 0.4, 0], "spreadAngle": 12,
                 "gravity": 0, "drag": 1, "additive": True, "maxParticles": 60}]}]},
        {"name": "Explosion", "components": [
            {"type": "ParticleEffect", "playOnAwake": False, "duration": 0.15, "looping": False, "emissionRate": 0,
             "burst": 40, "startLifetime": 0.6, "startSpeed": 6, "startSize": 1.0, "endSize": 2.4,
             "startColor": [1, 0.55, 0.12, 0.9], "endColor": [0.55, 0.08, 0, 0], "spreadAngle": 180,
             "gravity": -1.5, "drag": 3, "additive": True, "maxParticles": 60}]},
    ],
}

# A dark disc that lies in the surface: the decal faces along -z, the way the
# player's shots turn it onto the wall's normal.
BULLET_HOLE = {
    "name": "BulletHole",
    "children": [
        {"name": "Decal", "rotation": [-90, 0, 0], "scale": [0.007, 1, 0.007],
         "components": [{"type": "MeshRenderer", "mesh": "builtin/mesh/plane", "materials": ["materials/bullet_hole"]}]}
    ],
}


def png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                     chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


# HUD pictures: side views drawn as rectangles in a 128 x 64 picture.
SILHOUETTES = {
    "pistol": [(40, 20, 60, 14), (48, 34, 14, 24), (96, 22, 8, 8)],
    "smg": [(20, 22, 80, 16), (100, 26, 16, 6), (40, 38, 10, 18), (66, 38, 10, 22), (6, 24, 16, 8)],
    "burst_rifle": [(22, 24, 74, 12), (96, 27, 28, 5), (4, 26, 20, 16), (36, 36, 9, 16), (58, 36, 10, 18), (44, 16, 30, 6)],
    "rocket_launcher": [(6, 22, 116, 18), (2, 20, 8, 22), (118, 20, 8, 22), (50, 40, 10, 16), (66, 12, 8, 10)],
}


def icon(name, rects):
    def pixel(x, y):
        for (rx, ry, rw, rh) in rects:
            if rx <= x < rx + rw and ry <= y < ry + rh:
                edge = x in (rx, rx + rw - 1) or y in (ry, ry + rh - 1)
                return (40, 40, 40, 255) if edge else (235, 235, 235, 255)
        return (0, 0, 0, 0)
    png(HERE / (name + "_icon.png"), 128, 64, pixel)


def shoot_crosshair():
    # The crosshair right after a shot: the four ticks pushed outwards.
    def pixel(x, y):
        cx = cy = 15.5
        dx, dy = abs(x - cx), abs(y - cy)
        tick = (dx < 1.2 and 7 <= dy <= 14) or (dy < 1.2 and 7 <= dx <= 14)
        return (255, 90, 60, 255) if tick else (0, 0, 0, 0)
    png(HERE / "shoot_crosshair.png", 32, 32, pixel)


def write(path, obj):
    path.write_text(json.dumps(obj, indent=1) + "\n")


HERE.mkdir(parents=True, exist_ok=True)
CATALOGUE.mkdir(parents=True, exist_ok=True)
for name, t in WEAPONS.items():
    write(HERE / (name + ".json"), t)
    write(CATALOGUE / (name + ".json"),
          {"type": "ObjectData", "Prefab": "templates/weapons/" + name, "Name": t["name"]})
    icon(name, SILHOUETTES[name])
write(HERE / "rocket.json", ROCKET)
write(HERE / "bullet_hole.json", BULLET_HOLE)
shoot_crosshair()
