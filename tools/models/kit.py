"""Building blocks for the game's low-poly models, run inside Blender.

Geometry is written in the game's own coordinates (Y up, +Z forward, +X right, metres), so a
model's numbers read like the prefab and map transforms it sits in. Each Model is one mesh
whose parts share it, with one material slot per named colour; `export` turns it into a
glTF 2.0 binary. The game's loader mirrors X, so the file's +Z stays the game's +Z.

Winding: a face's points go counter-clockwise seen from outside by the right-hand rule in
these coordinates; `export` flips them with the handedness so Blender sees outward faces.
"""
import math

import bmesh
import bpy
from mathutils import Matrix, Vector

# Name -> (sRGB colour, roughness, metallic, alpha). Friendly, saturated, few greys.
PALETTE = {
    'Red': ('d9463a', 0.55, 0.0, 1.0),
    'DarkRed': ('8c2a24', 0.6, 0.0, 1.0),
    'Orange': ('f28c28', 0.55, 0.0, 1.0),
    'Yellow': ('f2c230', 0.55, 0.0, 1.0),
    'Green': ('5bb35b', 0.6, 0.0, 1.0),
    'Leaf': ('3e9a46', 0.7, 0.0, 1.0),
    'Teal': ('2fa3a8', 0.5, 0.0, 1.0),
    'Blue': ('3c7fd0', 0.5, 0.0, 1.0),
    'Navy': ('2b3a55', 0.6, 0.0, 1.0),
    'Purple': ('8a5cc2', 0.55, 0.0, 1.0),
    'Pink': ('e8739b', 0.55, 0.0, 1.0),
    'White': ('f2f2ee', 0.5, 0.0, 1.0),
    'Cream': ('eadfc8', 0.7, 0.0, 1.0),
    'Steel': ('a3acb6', 0.4, 0.6, 1.0),
    'DarkSteel': ('555c66', 0.45, 0.5, 1.0),
    'Rubber': ('2a2a2e', 0.9, 0.0, 1.0),
    'Wood': ('b07a45', 0.8, 0.0, 1.0),
    'DarkWood': ('7a5230', 0.8, 0.0, 1.0),
    'Cardboard': ('c49a62', 0.9, 0.0, 1.0),
    'Tape': ('e6cf8a', 0.6, 0.0, 1.0),
    'Screen': ('1c3644', 0.3, 0.0, 1.0),
    'Glow': ('5fe3d2', 0.3, 0.0, 1.0),
    'Glass': ('a8d8f0', 0.1, 0.0, 0.35),
    'Banana': ('f5d547', 0.6, 0.0, 1.0),
    'BananaTip': ('6b4a2a', 0.7, 0.0, 1.0),
    'Tomato': ('e0392b', 0.4, 0.0, 1.0),
    'TomatoFlesh': ('f06a4f', 0.5, 0.0, 1.0),
    'Noodle': ('f2d58a', 0.6, 0.0, 1.0),
    'Broth': ('d98e3a', 0.3, 0.0, 1.0),
    'Char': ('2e2622', 0.9, 0.0, 1.0),
    'Mold': ('8fa85a', 0.9, 0.0, 1.0),
    'Soil': ('6b4a32', 0.95, 0.0, 1.0),
    'Hull': ('c2c9d1', 0.6, 0.1, 1.0),
    'HullDark': ('6e7884', 0.6, 0.2, 1.0),
    'Deck': ('8a929c', 0.7, 0.1, 1.0),
    'Paint': ('d9563a', 0.55, 0.0, 1.0),
    'Flame': ('ff8a1f', 0.5, 0.0, 1.0),
    'FlameCore': ('ffd84a', 0.5, 0.0, 1.0),
    'Foam': ('f4fbff', 0.8, 0.0, 1.0),
    'Water': ('4fb6e8', 0.15, 0.0, 1.0),
    'Slime': ('9fd14a', 0.2, 0.0, 1.0),
    'Sheet': ('9fd4c8', 0.8, 0.0, 1.0),
    'Fur': ('7a5236', 0.9, 0.0, 1.0),
}


def _linear(hexcolour):
    out = []
    for i in (0, 2, 4):
        c = int(hexcolour[i:i + 2], 16) / 255.0
        out.append(c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4)
    return out


# ---- transforms in game coordinates -------------------------------------------------------

def rot(x=0.0, y=0.0, z=0.0):
    """Rotation by Euler angles in degrees, applied X, then Y, then Z."""
    return (Matrix.Rotation(math.radians(z), 3, 'Z') @ Matrix.Rotation(math.radians(y), 3, 'Y') @
            Matrix.Rotation(math.radians(x), 3, 'X'))


_AXES = {'y': Matrix.Identity(3), 'z': rot(x=90), 'x': rot(z=-90), '-y': rot(x=180), '-z': rot(x=-90),
         '-x': rot(z=90)}


class Part:
    """Points and faces of one piece, in its own frame, before it is placed."""

    def __init__(self, points, faces, uvs=None):
        self.points = [Vector(p) for p in points]
        self.faces = [list(f) for f in faces]
        self.uvs = uvs  # per face, a list of (u, v) matching its points, or None

    def transformed(self, m, t):
        return Part([m @ p + Vector(t) for p in self.points], self.faces, self.uvs)


def box_part(sx, sy, sz):
    x, y, z = sx / 2, sy / 2, sz / 2
    pts = [(-x, -y, -z), (x, -y, -z), (x, y, -z), (-x, y, -z), (-x, -y, z), (x, -y, z), (x, y, z), (-x, y, z)]
    faces = [[0, 3, 2, 1], [4, 5, 6, 7], [0, 1, 5, 4], [3, 7, 6, 2], [0, 4, 7, 3], [1, 2, 6, 5]]
    return Part(pts, faces)


def lathe_part(profile, segments=12, phase=0.0):
    """Turns a profile of (radius, height) points around Y, bottom to top; a radius of 0 is
    a pole. Faces point away from the axis for a profile that climbs on its outside."""
    pts, faces, rings = [], [], []
    for r, h in profile:
        if r == 0:
            rings.append([len(pts)])
            pts.append((0.0, h, 0.0))
            continue
        ring = []
        for i in range(segments):
            a = 2 * math.pi * i / segments + phase
            ring.append(len(pts))
            pts.append((r * math.sin(a), h, r * math.cos(a)))
        rings.append(ring)
    for lo, hi in zip(rings, rings[1:]):
        for i in range(segments):
            j = (i + 1) % segments
            if len(lo) == 1 and len(hi) == 1:
                continue
            if len(lo) == 1:
                faces.append([lo[0], hi[j], hi[i]])
            elif len(hi) == 1:
                faces.append([lo[i], lo[j], hi[0]])
            else:
                faces.append([lo[i], lo[j], hi[j], hi[i]])
    return Part(pts, faces)


def prism_part(outline, depth):
    """Extrudes a 2D outline (x, y counter-clockwise) along Z, centred on z = 0."""
    n = len(outline)
    pts = [(x, y, -depth / 2) for x, y in outline] + [(x, y, depth / 2) for x, y in outline]
    faces = [list(reversed(range(n))), list(range(n, 2 * n))]
    for i in range(n):
        j = (i + 1) % n
        faces.append([i, j, n + j, n + i])
    return Part(pts, faces)


def tube_part(path, radius, sides=8, caps=True):
    """Sweeps a circle along a polyline; `radius` is a number or one per point."""
    radii = radius if isinstance(radius, (list, tuple)) else [radius] * len(path)
    path = [Vector(p) for p in path]
    pts, faces, rings = [], [], []
    normal = None
    for k, p in enumerate(path):
        if k == 0:
            d = path[1] - path[0]
        elif k == len(path) - 1:
            d = path[k] - path[k - 1]
        else:
            d = (path[k + 1] - path[k]).normalized() + (path[k] - path[k - 1]).normalized()
        d.normalize()
        if normal is None:
            helper = Vector((0, 1, 0)) if abs(d.y) < 0.9 else Vector((1, 0, 0))
            normal = d.cross(helper).normalized()
        else:
            normal = (normal - d * normal.dot(d)).normalized()
        bi = d.cross(normal)
        ring = []
        for i in range(sides):
            a = 2 * math.pi * i / sides
            ring.append(len(pts))
            pts.append(p + (normal * math.cos(a) + bi * math.sin(a)) * radii[k])
        rings.append(ring)
    for lo, hi in zip(rings, rings[1:]):
        for i in range(sides):
            j = (i + 1) % sides
            faces.append([lo[i], hi[i], hi[j], lo[j]])
    if caps:
        faces.append(list(rings[0]))
        faces.append(list(reversed(rings[-1])))
    part = Part(pts, faces)
    # The sweep's handedness depends on the frame; make the first side face outward.
    a, b, c = (part.points[i] for i in faces[0][:3])
    if (b - a).cross(c - a).dot(a - path[0]) < 0:
        part.faces = [list(reversed(f)) for f in part.faces]
    return part


def torus_part(major, minor, segments=16, sides=6):
    pts, faces = [], []
    for i in range(segments):
        a = 2 * math.pi * i / segments
        cx, cz = math.sin(a), math.cos(a)
        for j in range(sides):
            b = 2 * math.pi * j / sides
            r = major + minor * math.cos(b)
            pts.append((r * cx, minor * math.sin(b), r * cz))
    for i in range(segments):
        for j in range(sides):
            i2, j2 = (i + 1) % segments, (j + 1) % sides
            faces.append([i * sides + j, i2 * sides + j, i2 * sides + j2, i * sides + j2])
    return Part(pts, faces)


# ---- a model ------------------------------------------------------------------------------

class Model:
    def __init__(self, name, fit=None):
        """`fit`: the scale of the object the model sits on, for the few that keep a scaled
        transform because a collider shares it; the points are divided by it so the model
        still shows its size in metres there."""
        self.name = name
        self.fit = fit
        self.origin = (0, 0, 0)  # the point written as the file's origin
        self.parts = []  # (Part, material name, flat)
        self.textures = {}  # material name -> (image name, pixel rows)

    def add(self, part, mat, at=(0, 0, 0), r=None, axis='y', flat=False):
        m = _AXES[axis]
        if r is not None:
            m = r @ m
        self.parts.append((part.transformed(m, at), mat, flat))
        return self

    def box(self, at, size, mat, r=None, flat=True, uv=None):
        part = box_part(*size)
        if uv is not None:
            part.uvs = _box_uvs(part, uv)
        return self.add(part, mat, at, r, flat=flat)

    def cyl(self, at, radius, height, mat, axis='y', segments=12, r=None, top=None):
        top = radius if top is None else top
        prof = [(0, -height / 2), (radius, -height / 2), (top, height / 2), (0, height / 2)]
        return self.add(lathe_part(prof, segments), mat, at, r, axis)

    def lathe(self, at, profile, mat, axis='y', segments=12, r=None):
        return self.add(lathe_part(profile, segments), mat, at, r, axis)

    def bands(self, at, profile, mats, axis='y', segments=12):
        """A lathe whose consecutive profile spans take the materials in turn (stripes)."""
        for k, (lo, hi) in enumerate(zip(profile, profile[1:])):
            self.lathe(at, [(0, lo[1])] + [lo, hi] + [(0, hi[1])], mats[k % len(mats)], axis, segments)
        return self

    def sphere(self, at, radius, mat, segments=12, rings=6, scale=(1, 1, 1), r=None):
        prof = [(0, -1.0)] + [(math.sin(math.pi * k / rings), -math.cos(math.pi * k / rings))
                              for k in range(1, rings)] + [(0, 1.0)]
        part = lathe_part([(a * radius, b * radius) for a, b in prof], segments)
        part.points = [Vector((p.x * scale[0], p.y * scale[1], p.z * scale[2])) for p in part.points]
        return self.add(part, mat, at, r)

    def torus(self, at, major, minor, mat, axis='y', segments=16, sides=6, r=None):
        return self.add(torus_part(major, minor, segments, sides), mat, at, r, axis)

    def prism(self, at, outline, depth, mat, axis='y', r=None, flat=True):
        """An outline in X/Y extruded along Z; axis='z' lays it flat (outline Y along Z)."""
        return self.add(prism_part(outline, depth), mat, at, r, axis, flat)

    def tube(self, path, radius, mat, sides=8, caps=True):
        return self.add(tube_part(path, radius, sides, caps), mat)

    def texture(self, mat, image_name, rows):
        """Gives a material a small image (rows of (r, g, b) bytes, top row first)."""
        self.textures[mat] = (image_name, rows)
        return self

    def triangle_count(self):
        return sum(len(f) - 2 for part, _, _ in self.parts for f in part.faces)


def _box_uvs(part, scale):
    """Box mapping: each face takes its two widest axes, `scale` repeats per metre."""
    uvs = []
    for f in part.faces:
        a, b, c = (part.points[i] for i in f[:3])
        n = (b - a).cross(c - a)
        k = max(range(3), key=lambda i: abs(n[i]))
        u_axis, v_axis = [(2, 1), (0, 2), (0, 1)][k]
        uvs.append([(part.points[i][u_axis] * scale, part.points[i][v_axis] * scale) for i in f])
    return uvs


# ---- into Blender and out as .glb ---------------------------------------------------------

def _to_blender(p):
    # Game (x, y, z) -> Blender (-x, -z, y): the exporter's Y-up turns it to glTF (-x, y, z)
    # and the loader's X mirror back to (x, y, z).
    return Vector((-p.x, -p.z, p.y))


def _material(name, model):
    colour, rough, metal, alpha = PALETTE[name]
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes['Principled BSDF']
    bsdf.inputs['Base Color'].default_value = (*_linear(colour), 1.0)
    bsdf.inputs['Roughness'].default_value = rough
    bsdf.inputs['Metallic'].default_value = metal
    if alpha < 1.0:
        bsdf.inputs['Alpha'].default_value = alpha
        mat.blend_method = 'BLEND'
    if name in model.textures:
        image_name, rows = model.textures[name]
        h, w = len(rows), len(rows[0])
        img = bpy.data.images.new(image_name, w, h, alpha=False)
        flat = []
        for row in reversed(rows):  # Blender's pixels start at the bottom row
            for r, g, b in row:
                flat.extend((r / 255.0, g / 255.0, b / 255.0, 1.0))
        img.pixels[:] = flat
        img.file_format = 'PNG'
        img.pack()
        node = mat.node_tree.nodes.new('ShaderNodeTexImage')
        node.image = img
        node.interpolation = 'Closest'
        mat.node_tree.links.new(node.outputs['Color'], bsdf.inputs['Base Color'])
    return mat


def build(model):
    mats = []
    for _, mat, _ in model.parts:
        if mat not in mats:
            mats.append(mat)
    bm = bmesh.new()
    uv_layer = bm.loops.layers.uv.new('UVMap') if model.textures else None
    for part, mat, flat in model.parts:
        fit, o = Vector(model.fit or (1, 1, 1)), Vector(model.origin)
        verts = [bm.verts.new(_to_blender(Vector(((p.x - o.x) / fit.x, (p.y - o.y) / fit.y, (p.z - o.z) / fit.z))))
                 for p in part.points]
        for k, f in enumerate(part.faces):
            idx = list(reversed(f))
            try:
                face = bm.faces.new([verts[i] for i in idx])
            except ValueError:
                continue  # a collapsed face (two poles meeting)
            face.material_index = mats.index(mat)
            face.smooth = not flat
            if uv_layer is not None and part.uvs is not None:
                uv = list(reversed(part.uvs[k]))
                for loop, (u, v) in zip(face.loops, uv):
                    loop[uv_layer].uv = (u, v)
    bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-6)
    mesh = bpy.data.meshes.new(model.name)
    bm.to_mesh(mesh)
    bm.free()
    mesh.use_auto_smooth = True
    mesh.auto_smooth_angle = math.radians(40)
    for m in mats:
        mesh.materials.append(_material(m, model))
    obj = bpy.data.objects.new(model.name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    return obj


def export(model, path):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    build(model)
    bpy.ops.export_scene.gltf(
        filepath=path, export_format='GLB', use_selection=False, export_yup=True, export_apply=True,
        export_cameras=False, export_lights=False, export_animations=False, export_skins=False,
        export_morph=False, export_texcoords=True, export_normals=True, export_tangents=False,
        export_colors=False, export_extras=False, export_materials='EXPORT', export_image_format='AUTO')


# ---- the catalogue ------------------------------------------------------------------------

MODELS = {}


def model(fn):
    """Registers a function that returns a Model; the file is named after the function."""
    MODELS[fn.__name__] = fn
    return fn


def variant(name, fn, **kwargs):
    """Registers another file made by the same function with other arguments."""
    MODELS[name] = lambda: fn(name=name, **kwargs)
