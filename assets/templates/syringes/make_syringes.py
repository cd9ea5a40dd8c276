#!/usr/bin/env python3
"""Writes the syringe content: one template per syringe effect (its liquid
colour names the effect), their catalogue entries, the syringe gun, its
dart, the syringe held in the player's hand and the screen flash of an
injection. Meshes are the engine's primitives. Run from the repository
root: python3 assets/templates/syringes/make_syringes.py"""
import json
import pathlib
import struct
import zlib

HERE = pathlib.Path("assets/templates/syringes")
CAT = pathlib.Path("assets/catalogue/syringes")

# name, file, effect component, its field and value, liquid colour, catalogue extras
SYRINGES = [
    ("Heal Syringe", "heal", "SyringeHeal", "HealPoints", 50, [0.9, 0.15, 0.2], {}),
    ("Jump Syringe", "jump", "SyringeJump", "mult", 1.6, [0.2, 0.55, 1.0],
     {"lockedByAd": True, "savePurchase": True, "countToBuy": 3}),
    ("Grow Syringe", "grow", "SyringeScaler", "multScale", 2, [0.25, 0.9, 0.3], {}),
    ("Shrink Syringe", "shrink", "SyringeScaler", "multScale", 0.5, [0.95, 0.6, 0.1], {}),
    ("Speed Syringe", "speed", "SyringeSpeed", "multFactor", 2, [0.75, 0.3, 1.0], {}),
]


def write(path, data):
    path.write_text(json.dumps(data, indent=1) + "\n")


def material(colour, alpha=1.0, shader="lit"):
    return {"type": "Material", "shader": shader,
            "colors": [{"name": "_BaseColor", "value": colour + [alpha]}]}


def part(name, mesh, mat, position, scale, rotation=(90, 0, 0)):
    return {"name": name, "position": list(position), "rotation": list(rotation), "scale": list(scale),
            "components": [{"type": "MeshRenderer", "mesh": "builtin/mesh/" + mesh, "materials": [mat]}]}


def syringe_parts(liquid, length=1.0):
    """A syringe along +z, about 0.3 m long at length 1: liquid first (the
    gun and its darts take the first renderer's look), then the glass
    barrel, the plunger and the needle."""
    L = length
    return [
        part("Liquid", "cylinder", liquid, (0, 0, 0.01 * L), (0.045 * L, 0.08 * L, 0.045 * L)),
        part("Barrel", "cylinder", "templates/syringes/glass", (0, 0, 0), (0.06 * L, 0.1 * L, 0.06 * L)),
        part("Plunger", "cylinder", "materials/metal", (0, 0, -0.13 * L), (0.02 * L, 0.05 * L, 0.02 * L)),
        part("Grip", "cylinder", "materials/metal_dark", (0, 0, -0.18 * L), (0.07 * L, 0.005 * L, 0.07 * L)),
        part("Needle", "cylinder", "materials/metal", (0, 0, 0.15 * L), (0.006 * L, 0.05 * L, 0.006 * L)),
    ]


write(HERE / "glass.json", material([0.85, 0.92, 1.0], 0.35, "transparent"))

for name, file, effect, field, value, colour, extra in SYRINGES:
    liquid = "templates/syringes/liquid_" + file
    write(HERE / ("liquid_" + file + ".json"), material(colour))
    write(HERE / (file + "_syringe.json"), {
        "name": name,
        "components": [
            {"type": effect, field: value},
            {"type": "BoundsCalculator", "boundsSize": [0.07, 0.07, 0.4], "boundsOffset": [0, 0, 0]},
            {"type": "ObjectForSpawn"},
        ],
        "children": syringe_parts(liquid),
    })
    entry = {"type": "ObjectData", "Prefab": "templates/syringes/" + file + "_syringe", "Name": name}
    entry.update(extra)
    write(CAT / (file + ".json"), entry)

# The dart: a small syringe that falls a little and sticks where it lands.
write(HERE / "dart.json", {
    "name": "Syringe Dart",
    "components": [
        {"type": "CapsuleCollider", "radius": 0.03, "height": 0.3, "direction": 2},
        {"type": "PhysicsBody", "mass": 0.8, "angularDrag": 1},
        {"type": "SyringeBullet", "Rigidbody": ".", "Collider": ".:CapsuleCollider",
         "meshRenderer": "Liquid"},
    ],
    "children": syringe_parts("templates/syringes/liquid_heal"),
})

# The gun: a short weapon that fires darts in bursts of one.
gun_parts = [
    part("Body", "box", "materials/metal_dark", (0, 0.02, 0.05), (0.07, 0.1, 0.36), (0, 0, 0)),
    part("Grip", "box", "materials/metal_dark", (0, -0.09, -0.07), (0.05, 0.14, 0.06), (15, 0, 0)),
    part("Tank", "cylinder", "templates/syringes/glass", (0, 0.1, 0.05), (0.075, 0.12, 0.075)),
    part("Syringe", "cylinder", "templates/syringes/liquid_heal", (0, 0.1, 0.05), (0.05, 0.1, 0.05)),
    part("Barrel", "cylinder", "materials/metal", (0, 0.03, 0.3), (0.025, 0.08, 0.025)),
    {"name": "muzzle", "position": [0, 0.03, 0.39]},
]
write(HERE / "syringe_gun.json", {
    "name": "Syringe Gun",
    "components": [
        {"type": "BoxCollider", "center": [0, 0.02, 0.08], "size": [0.09, 0.22, 0.5]},
        {"type": "PhysicsBody", "mass": 2, "angularDrag": 0.5},
        {"type": "InteractiveWeapon", "label": "Syringe Gun", "col": ".:BoxCollider", "rbody": ".",
         "sprite": "templates/syringes/syringe_gun_icon",
         "pickSound": "builtin/sound/pickup", "dropSound": "builtin/sound/drop",
         "reloadSound": "builtin/sound/reload", "noBulletSound": "builtin/sound/empty_click",
         "shotSound": "builtin/sound/syringe",
         "rightHandPosition": [0, -0.07, 0.04], "relativeRotation": [77.6, 72.8, 74.1],
         "bulletDamage": 0, "weaponType": "SHORT", "mode": "SYRINGE", "burstSize": 1,
         "mag": 5, "totalBullets": 10, "bulletObject": "templates/syringes/dart"},
        {"type": "SyringeGun", "syringe": "Syringe"},
        {"type": "BoundsCalculator", "boundsSize": [0.09, 0.22, 0.5], "boundsOffset": [0, 0.02, 0.08]},
        {"type": "ObjectForSpawn", "rigidbody": ["."], "collider": [".:BoxCollider"]},
    ],
    "children": gun_parts,
})

# The syringe the hand shows while injecting; hidden at rest, its collider
# only switched on for the empty one that drops.
write(HERE / "hand_syringe.json", {
    "name": "SyringeHand",
    "components": [{"type": "SyringeHand", "model": "Syringe",
                    "handPosition": [0, -0.06, 0.05], "handRotation": [0, 0, 90]}],
    "children": [{
        "name": "Syringe", "active": False,
        "components": [{"type": "CapsuleCollider", "enabled": False, "radius": 0.03, "height": 0.3,
                        "direction": 2}],
        "children": syringe_parts("templates/syringes/liquid_grow"),
    }],
})

# The flash: a pale green full-screen overlay, see-through at rest.
write(HERE / "syringe_flash.json", {
    "name": "SyringeFlash",
    "components": [
        {"type": "Canvas", "scaleMode": 1, "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
         "sortOrder": 4},
        {"type": "GroupOpacity", "alpha": 0, "interactable": False, "blocksRaycasts": False},
        {"type": "FadeUI"},
    ],
    "children": [{
        "name": "Overlay",
        "components": [
            {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
             "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},
            {"type": "Image", "color": [0.75, 1.0, 0.8, 0.55], "raycastTarget": False},
        ],
    }],
})


def png(path, width, height, pixel):
    """A small RGBA PNG from pixel(x, y) -> (r, g, b, a), top row first."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def gun_icon(x, y):
    """The HUD's picture of the gun: a white silhouette (body, grip, barrel)
    with the glass tank on top, its liquid green."""
    def box(x0, y0, x1, y1):
        return x0 <= x < x1 and y0 <= y < y1
    if box(36, 18, 68, 30):
        return (110, 230, 130, 255) if box(40, 21, 64, 28) else (220, 235, 245, 255)
    if box(16, 30, 92, 44) or box(92, 34, 116, 40) or (box(22, 44, 38, 62) and x - 22 < (62 - y) // 2 + 10):
        return (240, 240, 240, 255)
    return (0, 0, 0, 0)


png(HERE / "syringe_gun_icon.png", 128, 64, gun_icon)
