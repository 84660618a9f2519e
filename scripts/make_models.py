#!/usr/bin/env python3
"""Builds the game's low-poly models into content/models/ as glTF 2.0 binaries (.glb).

Every model is made of flat-shaded boxes, prisms and cones under named nodes. The nodes that
move carry the names the window poses by state (leg_l, arm_r, wing_l, wheel_front, rotor_l,
head, torso: docs/content-format.md), so a walk, a wing beat or a rolling wheel needs no clip.
Window patterns come from seeded generators, so each run writes the same bytes.

    python3 scripts/make_models.py          # write content/models/*.glb
    python3 scripts/make_models.py --check  # exit 1 if the files on disk differ from a fresh run
"""
import json
import math
import random
import struct
import sys
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "content" / "models"


def hexcolor(h):
    h = h.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255.0, 4) for i in (0, 2, 4)] + [1.0]


# ---- geometry: parts are lists of triangles in the engine's frame (x right, y up, z forward) ----

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def outward(tris, centre):
    """Convex parts: each triangle turned so that its normal points away from the centre."""
    out = []
    for a, b, c in tris:
        n = cross(sub(b, a), sub(c, a))
        mid = ((a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3)
        out.append((a, c, b) if dot(n, sub(mid, centre)) < 0 else (a, b, c))
    return out


def box(c, s):
    hx, hy, hz = s[0] / 2, s[1] / 2, s[2] / 2
    p = [(c[0] + sx * hx, c[1] + sy * hy, c[2] + sz * hz) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    tris = []
    for a, b, cc, d in faces:
        tris += [(p[a], p[b], p[cc]), (p[a], p[cc], p[d])]
    return outward(tris, c)


def frustum(c, r0, r1, h, axis="y", seg=8, turn=0.0):
    """A prism (r0 == r1), frustum or cone (r1 == 0) of height h centred on c along an axis."""
    def point(r, a, t):
        u, v = r * math.cos(a), r * math.sin(a)
        if axis == "y":
            return (c[0] + u, c[1] + t, c[2] + v)
        if axis == "x":
            return (c[0] + t, c[1] + u, c[2] + v)
        return (c[0] + u, c[1] + v, c[2] + t)
    tris = []
    angles = [turn + 2 * math.pi * i / seg for i in range(seg)]
    lo, hi = -h / 2, h / 2
    bottom, top = point(0, 0, lo), point(0, 0, hi)
    for i in range(seg):
        a0, a1 = angles[i], angles[(i + 1) % seg]
        b0, b1 = point(r0, a0, lo), point(r0, a1, lo)
        tris.append((bottom, b0, b1))
        if r1 > 0:
            t0, t1 = point(r1, a0, hi), point(r1, a1, hi)
            tris += [(b0, t0, t1), (b0, t1, b1), (top, t1, t0)]
        else:
            tris.append((b0, top, b1))
    return outward(tris, c)


def cyl(c, r, h, axis="y", seg=8):
    return frustum(c, r, r, h, axis, seg)


def ball(c, r, seg=8, rings=4):
    """A low-poly sphere: rings of a convex hull, flat faces."""
    pts = []
    for i in range(1, rings):
        t = math.pi * i / rings
        for j in range(seg):
            a = 2 * math.pi * (j + 0.5 * (i % 2)) / seg
            pts.append((c[0] + r * math.sin(t) * math.cos(a), c[1] + r * math.cos(t), c[2] + r * math.sin(t) * math.sin(a)))
    top, bottom = (c[0], c[1] + r, c[2]), (c[0], c[1] - r, c[2])
    tris = []
    for j in range(seg):
        tris.append((top, pts[j], pts[(j + 1) % seg]))
        last = (rings - 2) * seg
        tris.append((bottom, pts[last + (j + 1) % seg], pts[last + j]))
    for i in range(rings - 2):
        for j in range(seg):
            a, b = i * seg + j, i * seg + (j + 1) % seg
            if i % 2 == 0:
                c2, d2 = (i + 1) * seg + j, (i + 1) * seg + (j + 1) % seg
                tris += [(pts[a], pts[c2], pts[b]), (pts[b], pts[c2], pts[d2])]
            else:
                c2, d2 = (i + 1) * seg + (j - 1) % seg, (i + 1) * seg + j
                tris += [(pts[a], pts[c2], pts[d2]), (pts[a], pts[d2], pts[b])]
    return outward(tris, c)


# ---- a model: nodes with parts in colours ----

class Node:
    def __init__(self, name, at=(0, 0, 0), rotation=None):
        self.name, self.at, self.rotation = name, at, rotation
        self.parts = []  # (colour, emissive, triangles)
        self.children = []

    def add(self, colour, tris, emissive=False):
        self.parts.append((hexcolor(colour), emissive, tris))
        return self

    def child(self, name, at=(0, 0, 0), rotation=None):
        n = Node(name, at, rotation)
        self.children.append(n)
        return n


def write_glb(root):
    """glTF 2.0 binary. The engine's frame is mirrored in X to glTF's (+X to the model's left),
    with windings turned to match, so the file reads right in any viewer."""
    materials, mat_index = [], {}
    nodes, meshes, accessors, views = [], [], [], []
    blob = bytearray()

    def material(colour, emissive):
        key = (tuple(colour), emissive)
        if key not in mat_index:
            m = {"pbrMetallicRoughness": {"baseColorFactor": colour, "metallicFactor": 0.0, "roughnessFactor": 0.9}}
            if emissive:
                m["emissiveFactor"] = colour[:3]
            mat_index[key] = len(materials)
            materials.append(m)
        return mat_index[key]

    def view(data, target):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(views) - 1

    def primitive(colour, emissive, tris):
        pos, nor = [], []
        for a, b, c in tris:
            a, b, c = [(-p[0], p[1], p[2]) for p in (a, c, b)]  # mirrored, winding turned back
            n = cross(sub(b, a), sub(c, a))
            ln = math.sqrt(dot(n, n)) or 1.0
            n = (n[0] / ln, n[1] / ln, n[2] / ln)
            for p in (a, b, c):
                pos.append(tuple(round(x, 5) for x in p))
                nor.append(tuple(round(x, 5) for x in n))
        count = len(pos)
        pdata = b"".join(struct.pack("<3f", *p) for p in pos)
        ndata = b"".join(struct.pack("<3f", *n) for n in nor)
        idata = b"".join(struct.pack("<H", i) for i in range(count))
        lo = [min(p[i] for p in pos) for i in range(3)]
        hi = [max(p[i] for p in pos) for i in range(3)]
        accessors.append({"bufferView": view(pdata, 34962), "componentType": 5126, "count": count, "type": "VEC3",
                          "min": lo, "max": hi})
        accessors.append({"bufferView": view(ndata, 34962), "componentType": 5126, "count": count, "type": "VEC3"})
        accessors.append({"bufferView": view(idata, 34963), "componentType": 5123, "count": count, "type": "SCALAR"})
        n = len(accessors)
        return {"attributes": {"POSITION": n - 3, "NORMAL": n - 2}, "indices": n - 1,
                "material": material(colour, emissive)}

    def visit(node):
        index = len(nodes)
        entry = {"name": node.name}
        nodes.append(entry)
        if node.at != (0, 0, 0):
            entry["translation"] = [round(-node.at[0], 5), round(node.at[1], 5), round(node.at[2], 5)]
        if node.rotation:
            x, y, z, w = node.rotation
            entry["rotation"] = [x, -y, -z, w]
        if node.parts:
            meshes.append({"name": node.name, "primitives": [primitive(*p) for p in node.parts]})
            entry["mesh"] = len(meshes) - 1
        kids = [visit(c) for c in node.children]
        if kids:
            entry["children"] = kids
        return index

    visit(root)
    doc = {"asset": {"version": "2.0", "generator": "ironhawk make_models.py"}, "scene": 0,
           "scenes": [{"nodes": [0]}], "nodes": nodes, "meshes": meshes, "materials": materials,
           "accessors": accessors, "bufferViews": views, "buffers": [{"byteLength": len(blob)}]}
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * ((4 - len(text) % 4) % 4)
    while len(blob) % 4:
        blob.append(0)
    body = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(blob), 0x004E4942) + bytes(blob)
    return struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body


# ---- people and machines on legs: feet at the origin, facing +Z ----

def humanoid(name, height, shirt, trousers, skin="#D8A880", hat=None, hat_colour="#202020", rifle=False, boots="#2A2420"):
    k = height / 1.8
    root = Node(name)
    hip = 0.95 * k
    for side, x in (("l", -0.12 * k), ("r", 0.12 * k)):
        leg = root.child("leg_" + side, (x, hip, 0))
        leg.add(trousers, box((0, -0.42 * k, 0), (0.17 * k, 0.84 * k, 0.2 * k)))
        leg.add(boots, box((0, -0.88 * k, 0.04 * k), (0.19 * k, 0.14 * k, 0.3 * k)))
    torso = root.child("torso", (0, hip, 0))
    torso.add(shirt, box((0, 0.3 * k, 0), (0.46 * k, 0.6 * k, 0.26 * k)))
    torso.add(trousers, box((0, 0.02 * k, 0), (0.42 * k, 0.1 * k, 0.24 * k)))
    head = torso.child("head", (0, 0.62 * k, 0))
    head.add(skin, box((0, 0.14 * k, 0), (0.24 * k, 0.28 * k, 0.26 * k)))
    head.add("#202020", box((0, 0.17 * k, 0.13 * k), (0.16 * k, 0.04 * k, 0.01 * k)))  # eyes
    if hat:
        head.add(hat_colour, hat)
    for side, x in (("l", -0.3 * k), ("r", 0.3 * k)):
        arm = torso.child("arm_" + side, (x, 0.56 * k, 0))
        arm.add(shirt, box((0, -0.28 * k, 0), (0.13 * k, 0.56 * k, 0.15 * k)))
        arm.add(skin, box((0, -0.62 * k, 0), (0.11 * k, 0.12 * k, 0.12 * k)))
        if rifle and side == "r":
            arm.add("#1A1A1A", box((0, -0.6 * k, 0.3 * k), (0.06 * k, 0.1 * k, 0.8 * k)))
    return root


def robot(name="robot", metal="#3060C0"):
    root = Node(name)
    dark, plate = "#2A3040", "#B8C2CC"
    for side, x in (("l", -0.15), ("r", 0.15)):
        leg = root.child("leg_" + side, (x, 0.9, 0))
        leg.add(metal, box((0, -0.22, 0), (0.22, 0.44, 0.24)))
        leg.add(dark, cyl((0, -0.46, 0), 0.09, 0.12, axis="x"))
        leg.add(metal, box((0, -0.68, 0), (0.2, 0.4, 0.22)))
        leg.add(dark, box((0, -0.86, 0.05), (0.26, 0.08, 0.36)))
    torso = root.child("torso", (0, 0.9, 0))
    torso.add(dark, box((0, 0.06, 0), (0.4, 0.14, 0.26)))
    torso.add(metal, frustum((0, 0.36, 0), 0.3, 0.38, 0.46, seg=6, turn=math.pi / 6))
    torso.add(plate, box((0, 0.38, 0.24), (0.36, 0.28, 0.06)))
    torso.add("#40E0FF", box((0, 0.4, 0.275), (0.1, 0.1, 0.02)), emissive=True)  # the core light
    head = torso.child("head", (0, 0.62, 0))
    head.add(metal, box((0, 0.13, 0), (0.28, 0.24, 0.28)))
    head.add("#FF9A20", box((0, 0.15, 0.14), (0.22, 0.07, 0.02)), emissive=True)  # visor
    head.add(dark, cyl((0.0, 0.3, -0.04), 0.015, 0.14))  # aerial
    for side, x in (("l", -0.44), ("r", 0.44)):
        arm = torso.child("arm_" + side, (x, 0.54, 0))
        arm.add(plate, ball((0, 0, 0), 0.12, seg=6, rings=3))
        arm.add(metal, box((0, -0.26, 0), (0.15, 0.42, 0.17)))
        arm.add(dark, box((0, -0.56, 0.02), (0.16, 0.18, 0.18)))
    return root


def mech():
    root = Node("mech")
    hull, dark, lamp = "#6A6A58", "#30302A", "#FF4020"
    for side, x in (("l", -0.7), ("r", 0.7)):
        leg = root.child("leg_" + side, (x, 2.0, 0))
        leg.add(hull, box((0, -0.5, 0.1), (0.5, 1.0, 0.6)))
        leg.add(dark, box((0, -1.4, -0.1), (0.36, 0.9, 0.4)))
        leg.add(dark, box((0, -1.92, 0.15), (0.6, 0.16, 1.0)))
    torso = root.child("torso", (0, 2.0, 0))
    torso.add(hull, box((0, 0.55, 0), (1.6, 1.0, 1.4)))
    torso.add(dark, box((0, 0.55, 0.72), (1.0, 0.3, 0.06)))
    torso.add(lamp, box((0, 0.55, 0.76), (0.7, 0.08, 0.02)), emissive=True)
    for side, x in (("l", -1.0), ("r", 1.0)):
        arm = torso.child("arm_" + side, (x, 0.8, 0))
        arm.add(dark, box((0, -0.3, 0), (0.3, 0.7, 0.3)))
        arm.add(hull, cyl((0, -0.7, 0.4), 0.16, 1.2, axis="z", seg=6))
    return root


# ---- flyers and vehicles ----

def eagle():
    root = Node("eagle")
    brown, dark, white, beak = "#6B4A2A", "#4A3420", "#F2EEE0", "#E8B020"
    body = root.child("torso")
    body.add(dark, frustum((0, 0, 0.1), 0.34, 0.22, 1.9, axis="z", seg=6))
    head = body.child("head", (0, 0.15, 1.1))
    head.add(white, ball((0, 0, 0), 0.24, seg=6, rings=3))
    head.add(beak, frustum((0, -0.04, 0.3), 0.07, 0.0, 0.2, axis="z", seg=4))
    tail = body.child("tail", (0, 0, -1.0))
    tail.add("#3A2818", box((0, 0, -0.3), (0.9, 0.06, 0.6)))
    for side, x in (("l", -0.3), ("r", 0.3)):
        wing = body.child("wing_" + side, (x, 0.05, 0.05))
        sgn = 1 if x > 0 else -1
        wing.add(brown, box((sgn * 0.8, 0, 0), (1.6, 0.08, 0.95)))
        wing.add(dark, box((sgn * 1.55, 0, -0.1), (0.45, 0.06, 0.7)))
    return root


def rider(parent):
    r = parent.child("rider", (0, 0.75, -0.25))
    suit, skin = "#3060C0", "#D8A880"
    r.add(suit, box((0, 0.32, 0), (0.4, 0.55, 0.24)))
    head = r.child("head", (0, 0.62, 0))
    head.add("#E0E0E0", ball((0, 0.12, 0), 0.16, seg=6, rings=3))  # helmet
    head.add("#203040", box((0, 0.12, 0.13), (0.2, 0.08, 0.04)))
    for side, x in (("l", -0.13), ("r", 0.13)):
        leg = r.child("leg_" + side, (x, 0.05, 0))
        leg.add("#283848", box((0, -0.24, 0), (0.15, 0.48, 0.17)))
    for side, x in (("l", -0.24), ("r", 0.24)):
        arm = r.child("arm_" + side, (x, 0.52, 0))
        arm.add(suit, box((0, -0.22, 0), (0.11, 0.46, 0.13)))
        arm.add(skin, box((0, -0.48, 0), (0.1, 0.1, 0.1)))
    return r


def motorbike(name, paint):
    root = Node(name)
    frame = root.child("frame")
    frame.add(paint, box((0, 0.72, 0.05), (0.4, 0.36, 1.1)))
    frame.add(paint, frustum((0, 0.9, 0.55), 0.18, 0.1, 0.4, axis="z", seg=5))
    frame.add("#303030", box((0, 0.88, -0.35), (0.34, 0.1, 0.6)))  # seat
    frame.add("#909090", box((0, 1.05, 0.62), (0.7, 0.05, 0.05)))  # handlebar
    frame.add("#FFF0A0", box((0, 0.92, 0.78), (0.16, 0.1, 0.04)), emissive=True)  # lamp
    frame.add("#606060", box((0, 0.45, 0), (0.16, 0.16, 1.4)))
    for part, z in (("wheel_front", 0.75), ("wheel_back", -0.75)):
        w = root.child(part, (0, 0.35, z))
        w.add("#202020", cyl((0, 0, 0), 0.35, 0.18, axis="x", seg=10))
        w.add("#A0A0A0", cyl((0, 0, 0), 0.14, 0.2, axis="x", seg=6))
    rider(root)
    return root


def flybike(name, paint):
    root = Node(name)
    frame = root.child("frame")
    frame.add(paint, box((0, 0.72, 0.0), (0.45, 0.4, 1.5)))
    frame.add(paint, frustum((0, 0.8, 0.9), 0.2, 0.06, 0.4, axis="z", seg=5))
    frame.add("#303030", box((0, 0.95, -0.35), (0.34, 0.1, 0.6)))
    frame.add("#80E0FF", box((0, 0.82, 1.02), (0.2, 0.1, 0.04)), emissive=True)
    for side, x in (("l", -0.6), ("r", 0.6)):
        frame.add("#808890", box((x / 2, 0.6, 0), (abs(x), 0.08, 0.2)))
        pod = root.child("pod_" + side, (x, 0.5, 0))
        pod.add("#C0C0C0", frustum((0, 0, 0), 0.2, 0.2, 1.5, axis="z", seg=6))
        pod.add("#40C0FF", cyl((0, 0, -0.76), 0.14, 0.04, axis="z", seg=6), emissive=True)
        rotor = pod.child("rotor_" + side, (0, 0.2, 0))
        rotor.add("#404040", box((0, 0, 0), (0.9, 0.03, 0.1)))
        rotor.add("#404040", box((0, 0, 0), (0.1, 0.03, 0.9)))
    rider(root)
    return root


def car(name, paint):
    root = Node(name)
    body = root.child("body")
    body.add(paint, box((0, 0.5, 0), (1.9, 0.55, 4.1)))
    body.add(paint, box((0, 0.98, -0.3), (1.7, 0.45, 2.1)))
    body.add("#203040", box((0, 1.0, 0.76), (1.5, 0.34, 0.04)))  # windscreen
    body.add("#203040", box((0, 1.0, -1.36), (1.5, 0.3, 0.04)))
    for x in (-0.86, 0.86):
        body.add("#203040", box((x, 1.0, -0.3), (0.02, 0.32, 1.8)))
        body.add("#FFF0C0", box((x * 0.8, 0.58, 2.06), (0.3, 0.14, 0.03)), emissive=True)
        body.add("#FF2010", box((x * 0.8, 0.6, -2.06), (0.3, 0.12, 0.03)), emissive=True)
    for side, x in (("l", -0.9), ("r", 0.9)):
        for end, z in (("front", 1.3), ("back", -1.3)):
            w = root.child("wheel_%s_%s" % (end, side), (x, 0.35, z))
            w.add("#181818", cyl((0, 0, 0), 0.35, 0.24, axis="x", seg=10))
    return root


def truck():
    """Centred on its body box (2.4 x 2.6 x 5.6), as its collider is."""
    root = Node("truck")
    body = root.child("body")
    olive, dark, canvas = "#4A5A3A", "#2E3A26", "#6A7050"
    body.add(dark, box((0, -0.6, 0), (2.2, 0.3, 5.6)))
    body.add(canvas, box((0, 0.35, -0.8), (2.4, 1.6, 3.8)))
    body.add(olive, box((0, 0.1, 2.1), (2.3, 1.2, 1.3)))
    body.add(olive, box((0, 0.95, 1.9), (2.3, 0.7, 0.9)))
    body.add("#203040", box((0, 1.0, 2.36), (1.9, 0.45, 0.04)))
    for x in (-0.8, 0.8):
        body.add("#FFF0C0", box((x, -0.05, 2.76), (0.3, 0.16, 0.04)), emissive=True)
    for side, x in (("l", -1.05), ("r", 1.05)):
        for end, z in (("front", 2.0), ("mid", -0.6), ("back", -1.9)):
            w = root.child("wheel_%s_%s" % (end, side), (x, -0.85, z))
            w.add("#181818", cyl((0, 0, 0), 0.45, 0.35, axis="x", seg=10))
    return root


def turret(name, base_r, base_h, barrel_len, barrel_w, at_y, at_z, paint, dark):
    """A gun that turns on its entity: base centred on it, barrel pointing +Z."""
    root = Node(name)
    root.add(paint, cyl((0, 0, 0), base_r, base_h, seg=10))
    root.add(dark, box((0, at_y - 0.05, at_z - barrel_len / 2 + 0.2), (barrel_w * 2.2, barrel_w * 1.6, barrel_w * 3)))
    root.add(dark, cyl((0, at_y, at_z), barrel_w / 2, barrel_len, axis="z", seg=6))
    return root


def aa_gun():
    """The shore gun: a bunker base (3 x 2 x 3, centred) under twin barrels at 2.4 m."""
    root = Node("aa_gun")
    root.add("#4A5A3A", frustum((0, 0, 0), 1.5, 1.2, 2.0, seg=8))
    root.add("#3A4A2E", box((0, 1.1, 0), (1.6, 0.2, 1.6)))
    mount = root.child("mount", (0, 1.2, 0))
    mount.add("#2E3A26", box((0, 0.6, 0), (0.9, 1.0, 0.9)))
    for x in (-0.16, 0.16):
        mount.add("#1E261A", cyl((x, 1.2, 1.0), 0.09, 2.6, axis="z", seg=6))
    return root


def battleship():
    """Centred on its hull box (10 x 6 x 40)."""
    root = Node("battleship")
    grey, dark, deck = "#5A6470", "#3A424C", "#7A7060"
    hull = root.child("body")
    hull.add(grey, box((0, -0.5, 0), (10, 5, 34)))
    hull.add(grey, frustum((0, -0.5, 18.5), 5, 0.8, 3.0, axis="z", seg=4, turn=math.pi / 4))
    hull.add(grey, box((0, -0.5, -17.5), (8.5, 5, 1.0)))
    hull.add(deck, box((0, 2.05, 0), (9.6, 0.1, 36)))
    hull.add("#8A3020", box((0, -2.6, 0), (10.1, 0.8, 34.1)))  # waterline
    bridge = hull.child("bridge", (0, 2.0, -6))
    bridge.add("#6A7480", box((0, 2.0, 0), (6, 4, 8)))
    bridge.add("#6A7480", box((0, 4.6, -0.5), (4, 1.2, 5)))
    rng = random.Random(31)
    for x in (-3.01, 3.01):
        for i in range(6):
            bridge.add("#FFE8A0" if rng.random() < 0.7 else "#304050",
                       box((x, 2.6, -3 + i * 1.2), (0.02, 0.5, 0.6)), emissive=True)
    bridge.add(dark, cyl((0, 6.5, -1.5), 0.6, 3.0, seg=8))  # funnel
    mast = bridge.child("rotor_radar", (0, 5.4, 1.2))
    mast.add(dark, cyl((0, 0.5, 0), 0.08, 1.0, seg=5))
    mast.add("#B0B8C0", box((0, 1.0, 0), (1.6, 0.3, 0.1)))
    return root


def building(name, size, wall, seed):
    """A block centred on its box, with rows of windows on every side, some lit at random."""
    sx, sy, sz = size
    root = Node(name)
    root.add(wall, box((0, 0, 0), size))
    root.add("#4A4640", box((0, sy / 2 + 0.15, 0), (sx + 0.3, 0.3, sz + 0.3)))  # parapet
    rng = random.Random(seed)
    floors = max(1, int(sy // 3))
    lit, dark = [], []
    for face in range(4):
        width = sx if face < 2 else sz
        cols = max(1, int(width // 2.5))
        for f in range(floors):
            y = -sy / 2 + 1.6 + f * 3
            if y + 0.7 > sy / 2:
                continue
            for cidx in range(cols):
                u = -width / 2 + (cidx + 0.5) * width / cols
                if face == 0:
                    c, s = (u, y, sz / 2 + 0.02), (1.1, 1.3, 0.06)
                elif face == 1:
                    c, s = (u, y, -sz / 2 - 0.02), (1.1, 1.3, 0.06)
                elif face == 2:
                    c, s = (sx / 2 + 0.02, y, u), (0.06, 1.3, 1.1)
                else:
                    c, s = (-sx / 2 - 0.02, y, u), (0.06, 1.3, 1.1)
                (lit if rng.random() < 0.45 else dark).extend(box(c, s))
    if lit:
        root.add("#FFD890", lit, emissive=True)
    if dark:
        root.add("#2A3440", dark)
    door = box((0, -sy / 2 + 1.1, sz / 2 + 0.03), (2.0, 2.2, 0.06))
    root.add("#3A2A20", door)
    return root


def barrel():
    root = Node("barrel")
    root.add("#B03A20", cyl((0, 0, 0), 0.4, 1.2, seg=10))
    for y in (-0.35, 0.35):
        root.add("#7A2A18", cyl((0, y, 0), 0.42, 0.08, seg=10))
    root.add("#E0C020", box((0, 0, 0.41), (0.3, 0.3, 0.02)))
    return root


def barrel_stack():
    root = Node("barrel_stack")
    for x in (-0.45, 0.45):
        root.add("#2A6AB0", cyl((x, 0, 0), 0.44, 1.2, seg=10))
        root.add("#1A4A80", cyl((x, 0.45, 0), 0.46, 0.08, seg=10))
    return root


def fuel_tank():
    root = Node("fuel_tank")
    root.add("#B04030", cyl((0, 0, 0), 1.2, 1.6, seg=12))
    root.add("#B04030", frustum((0, 1.0, 0), 1.2, 0.5, 0.4, seg=12))
    root.add("#E0E0E0", box((0, 0, 1.21), (1.2, 0.4, 0.02)))
    root.add("#404040", box((0, -1.1, 0), (2.2, 0.2, 2.2)))
    return root


def gun(name, length, width, body_colour, accent):
    """A hand weapon along +Z, centred on its entity."""
    root = Node(name)
    root.add(body_colour, box((0, 0, -length * 0.1), (width, width * 1.3, length * 0.7)))
    root.add(accent, cyl((0, width * 0.15, length * 0.3), width * 0.22, length * 0.4, axis="z", seg=6))
    root.add("#202020", box((0, -width * 1.1, -length * 0.15), (width * 0.7, width * 1.2, width * 0.8)))
    return root


def rocket():
    root = Node("rocket")
    root.add("#E0E0E0", cyl((0, 0, 0), 0.12, 0.7, axis="z", seg=6))
    root.add("#D03020", frustum((0, 0, 0.45), 0.12, 0.0, 0.2, axis="z", seg=6))
    for a in range(4):
        ang = a * math.pi / 2
        root.add("#808080", box((0.14 * math.cos(ang), 0.14 * math.sin(ang), -0.3), (0.06 if a % 2 == 0 else 0.2, 0.2 if a % 2 == 0 else 0.06, 0.16)))
    return root


MODELS = {
    "robot": robot,
    # White paint: a menu tints it with the robot's chosen paint colour.
    "robot_paintable": lambda: robot("robot_paintable", "#F4F4F4"),
    "mech": mech,
    "guard": lambda: humanoid("guard", 1.8, "#7A2A2A", "#2A2A30", hat=box((0, 0.3, 0.02), (0.28, 0.07, 0.32)), rifle=True),
    "soldier": lambda: humanoid("soldier", 1.8, "#4A5A2A", "#3A4420", hat=frustum((0, 0.3, 0), 0.18, 0.12, 0.12, seg=6),
                                hat_colour="#3A4A22", rifle=True),
    "civilian": lambda: humanoid("civilian", 1.7, "#C8A060", "#304870", hat=box((0, 0.29, -0.02), (0.25, 0.05, 0.27)),
                                 hat_colour="#4A3020", boots="#3A3030"),
    "eagle": eagle,
    "motorbike": lambda: motorbike("motorbike", "#B02020"),
    "motorbike_blue": lambda: motorbike("motorbike_blue", "#2060B0"),
    "flybike": lambda: flybike("flybike", "#20A0A0"),
    "flybike_purple": lambda: flybike("flybike_purple", "#A020A0"),
    "car": lambda: car("car", "#202020"),
    "car_red": lambda: car("car_red", "#602020"),
    "truck": truck,
    "truck_gun": lambda: turret("truck_gun", 0.5, 0.6, 1.6, 0.25, 0.3, 0.9, "#2E3A26", "#1E261A"),
    "ship_turret": lambda: turret("ship_turret", 1.5, 1.4, 2.4, 0.4, 0.6, 1.6, "#3A424C", "#2A3038"),
    "aa_gun": aa_gun,
    "battleship": battleship,
    "building_office": lambda: building("building_office", (12, 12, 12), "#8A8478", 11),
    "building_warehouse": lambda: building("building_warehouse", (10, 10, 12), "#7A6A5A", 12),
    "building_flats": lambda: building("building_flats", (10, 8, 12), "#9A8A7A", 13),
    "building_tower": lambda: building("building_tower", (12, 14, 12), "#6A7480", 14),
    "building_depot": lambda: building("building_depot", (14, 10, 14), "#7A7060", 15),
    "barrel": barrel,
    "barrel_stack": barrel_stack,
    "fuel_tank": fuel_tank,
    "gun": lambda: gun("gun", 0.5, 0.12, "#C8C8D0", "#606870"),
    "heavy_gun": lambda: gun("heavy_gun", 0.8, 0.2, "#C8A050", "#504030"),
    "rocket": rocket,
}


def build_all():
    return {name + ".glb": write_glb(make()) for name, make in sorted(MODELS.items())}


def main(argv):
    check = "--check" in argv[1:]
    files = build_all()
    if check:
        bad = [n for n, data in files.items() if not (OUT / n).exists() or (OUT / n).read_bytes() != data]
        extra = sorted(p.name for p in OUT.glob("*.glb") if p.name not in files) if OUT.exists() else []
        for n in bad:
            print("differs from a fresh run: content/models/" + n, file=sys.stderr)
        for n in extra:
            print("not made by this script: content/models/" + n, file=sys.stderr)
        if bad:
            print("run python3 scripts/make_models.py", file=sys.stderr)
            return 1
        print("%d models up to date" % len(files))
        return 0
    OUT.mkdir(parents=True, exist_ok=True)
    for n, data in files.items():
        (OUT / n).write_bytes(data)
    print("wrote %d models to %s" % (len(files), OUT))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
