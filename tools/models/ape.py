"""Writes the ape: a skinned model on its skeleton, and its animation clips.

    blender -b --factory-startup --python tools/models/ape.py -- [--out DIR] [--clips DIR]

`content/models/Ape.glb` holds one skinned mesh (materials Suit, Fur, Cream, Rubber in that
order) and its skin, whose joints are named as the ape prefab's bones: the ragdoll's
Pelvis, Chest, Head, arms and legs with the limbs' middle and end bones the IK reaches
through, and the tail chain. Every part of the body belongs wholly to one bone. Bones stand
upright in Blender, so the exported joints carry no rest rotation but their roll about the
up axis (the tail's, turned so its links run along their local -X); the prefab's bone objects
repeat the skeleton table below with those turns (a roll of 90 is -90 about the game's Y).

The clips (`content/animation/Ape*.anim.json`) turn the bones by local Euler angles, paths
from the ape's Visuals object (where its animator is). They are plain data and written
without Blender when run as `python3 tools/models/ape.py --clips-only`.
"""
import argparse
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, '..', '..')

# Bone -> (parent, local position in game coordinates); parents first. Pelvis and its tree
# sit under the prefab's Visuals/Ragdoll object (at the origin), the tail under Visuals.
SKELETON = [
    ('Pelvis', None, (0, 0.85, 0)),
    ('Chest', 'Pelvis', (0, 0.35, 0)),
    ('Head', 'Chest', (0, 0.3, 0)),
    ('LeftArm', 'Chest', (-0.3, 0.18, 0)),
    ('LeftForearm', 'LeftArm', (0, -0.3, 0)),
    ('LeftHand', 'LeftForearm', (0, -0.28, 0)),
    ('RightArm', 'Chest', (0.3, 0.18, 0)),
    ('RightForearm', 'RightArm', (0, -0.3, 0)),
    ('RightHand', 'RightForearm', (0, -0.28, 0)),
    ('LeftLeg', 'Pelvis', (-0.14, -0.05, 0)),
    ('LeftShin', 'LeftLeg', (0, -0.38, 0)),
    ('LeftFoot', 'LeftShin', (0, -0.34, 0)),
    ('RightLeg', 'Pelvis', (0.14, -0.05, 0)),
    ('RightShin', 'RightLeg', (0, -0.38, 0)),
    ('RightFoot', 'RightShin', (0, -0.34, 0)),
    ('Tail', None, (0, 0.8, -0.22)),
    ('TailMid', 'Tail', (0, 0.04, -0.24)),
    ('TailTip', 'TailMid', (0, 0.12, -0.2)),
]


# Bones turned about the up axis at rest (degrees of roll in Blender): the tail's links run
# along their local -X, as the tail controller lays a chain out.
ROLL = {'Tail': 90, 'TailMid': 90, 'TailTip': 90}


def world_positions():
    at = {}
    for name, parent, local in SKELETON:
        base = at[parent] if parent else (0, 0, 0)
        at[name] = tuple(b + l for b, l in zip(base, local))
    return at


def path_of(bone):
    """The transform path from Visuals, as the prefab nests the bones."""
    chain = []
    while bone:
        chain.append(bone)
        bone = next(p for n, p, _ in SKELETON if n == bone)
    top = 'Ragdoll/' if chain[-1] == 'Pelvis' else ''
    return top + '/'.join(reversed(chain))


# ---- the clips ------------------------------------------------------------------------------

def key(t, v):
    return {'time': round(t, 4), 'value': round(v, 3)}


def wave(length, amplitude, phase=0.0, offset=0.0, steps=8):
    """A loop of `steps` keys: offset + amplitude * sin(2 pi (t / length + phase))."""
    return [key(length * i / steps, offset + amplitude * math.sin(2 * math.pi * (i / steps + phase)))
            for i in range(steps + 1)]


def hold(length, value):
    return [key(0, value), key(length, value)]


def ramp(points):
    return [key(t, v) for t, v in points]


def clip(name, length, loop, curves, events=()):
    fields = {'length': length, 'loop': loop, 'curves': [
        {'path': path_of(bone), 'property': 'localEulerAngles.' + axis, 'curve': {'keys': keys}}
        for bone, axis, keys in curves]}
    if events:
        fields['events'] = [{'time': t, 'functionName': f} for t, f in events]
    return {'type': 'engine::render::AnimationClip', 'name': name, 'fields': fields}


def gait(name, length, swing, lean, bounce_arms, knee):
    """Legs swing about X in opposition, the arms against them, the chest leans forward; a
    footstep as each leg is furthest out."""
    steps = ((round(length * 0.25, 4), 'OnFootstep'), (round(length * 0.75, 4), 'OnFootstep'))
    return clip(name, length, True, [
        ('LeftLeg', 'x', wave(length, swing)),
        ('RightLeg', 'x', wave(length, swing, 0.5)),
        ('LeftShin', 'x', wave(length, knee / 2, 0.25, knee / 2)),
        ('RightShin', 'x', wave(length, knee / 2, 0.75, knee / 2)),
        ('LeftArm', 'x', wave(length, bounce_arms, 0.5)),
        ('RightArm', 'x', wave(length, bounce_arms)),
        ('LeftForearm', 'x', hold(length, -20)),
        ('RightForearm', 'x', hold(length, -20)),
        ('Chest', 'x', wave(length, 2, 0.25, lean)),
        ('Chest', 'y', wave(length, 6)),
    ], steps)


def clips():
    return {
        'ApeIdle': clip('ApeIdle', 2.4, True, [
            ('Chest', 'x', wave(2.4, 2, 0, 3)),
            ('Head', 'x', wave(2.4, 2, 0.5)),
            ('LeftArm', 'z', wave(2.4, 3, 0, -6)),
            ('RightArm', 'z', wave(2.4, 3, 0, 6)),
            ('LeftForearm', 'x', hold(2.4, -10)),
            ('RightForearm', 'x', hold(2.4, -10)),
        ]),
        'ApeWalk': gait('ApeWalk', 1.0, 25, 6, 20, 30),
        'ApeRun': gait('ApeRun', 0.6, 42, 16, 40, 60),
        'ApeJump': clip('ApeJump', 0.6, False, [
            ('LeftLeg', 'x', ramp([(0, 0), (0.15, -40), (0.6, -30)])),
            ('RightLeg', 'x', ramp([(0, 0), (0.15, -40), (0.6, -30)])),
            ('LeftShin', 'x', ramp([(0, 0), (0.15, 60), (0.6, 45)])),
            ('RightShin', 'x', ramp([(0, 0), (0.15, 60), (0.6, 45)])),
            ('LeftArm', 'z', ramp([(0, 0), (0.2, -120), (0.6, -100)])),
            ('RightArm', 'z', ramp([(0, 0), (0.2, 120), (0.6, 100)])),
        ]),
        'ApeCarry': clip('ApeCarry', 1.2, True, [
            ('LeftArm', 'x', wave(1.2, 3, 0, -150)),
            ('RightArm', 'x', wave(1.2, 3, 0, -150)),
            ('LeftForearm', 'x', hold(1.2, -20)),
            ('RightForearm', 'x', hold(1.2, -20)),
            ('Chest', 'x', wave(1.2, 2, 0.25)),
        ]),
        'ApeInteract': clip('ApeInteract', 1.0, True, [
            ('RightArm', 'x', wave(1.0, 8, 0, -75)),
            ('RightForearm', 'x', wave(1.0, 10, 0.25, -25)),
            ('LeftArm', 'x', wave(1.0, 8, 0.5, -60)),
            ('LeftForearm', 'x', wave(1.0, 10, 0.75, -25)),
            ('Head', 'x', hold(1.0, 12)),
            ('Chest', 'x', hold(1.0, 8)),
        ]),
        # Arms reaching up the wall and knees drawn in, hand over hand; the limb IK puts
        # hands and feet on the holds.
        'ApeClimb': clip('ApeClimb', 1.0, True, [
            ('LeftArm', 'x', wave(1.0, 10, 0, -100)),
            ('RightArm', 'x', wave(1.0, 10, 0.5, -100)),
            ('LeftForearm', 'x', hold(1.0, -20)),
            ('RightForearm', 'x', hold(1.0, -20)),
            ('LeftLeg', 'x', wave(1.0, 8, 0.5, -70)),
            ('RightLeg', 'x', wave(1.0, 8, 0, -70)),
            ('LeftShin', 'x', hold(1.0, 60)),
            ('RightShin', 'x', hold(1.0, 60)),
        ]),
        'ApeEmoteWave': clip('ApeEmoteWave', 1.6, False, [
            ('RightArm', 'z', ramp([(0, 0), (0.25, 150), (1.35, 150), (1.6, 0)])),
            ('RightForearm', 'z', wave(1.6, 25, 0, 0, 8)),
            ('Head', 'z', wave(1.6, 6)),
        ]),
        'ApeEmoteCheer': clip('ApeEmoteCheer', 1.2, False, [
            ('LeftArm', 'z', ramp([(0, 0), (0.2, -160), (1.0, -160), (1.2, 0)])),
            ('RightArm', 'z', ramp([(0, 0), (0.2, 160), (1.0, 160), (1.2, 0)])),
            ('LeftLeg', 'x', ramp([(0, 0), (0.3, -20), (0.6, 0), (0.9, -20), (1.2, 0)])),
            ('RightLeg', 'x', ramp([(0, 0), (0.3, -20), (0.6, 0), (0.9, -20), (1.2, 0)])),
        ]),
        'ApeEmoteDance': clip('ApeEmoteDance', 1.6, True, [
            ('Chest', 'y', wave(1.6, 25)),
            ('Chest', 'z', wave(1.6, 8, 0.25)),
            ('LeftArm', 'z', wave(0.8 * 2, 40, 0, -80)),
            ('RightArm', 'z', wave(0.8 * 2, 40, 0.5, 80)),
            ('LeftLeg', 'x', wave(1.6, 15)),
            ('RightLeg', 'x', wave(1.6, 15, 0.5)),
            ('Head', 'z', wave(1.6, 10, 0.5)),
        ]),
    }


def write_clips(folder):
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(clips().items()):
        with open(os.path.join(folder, name + '.anim.json'), 'w') as f:
            json.dump(data, f, indent=2)
            f.write('\n')
        print('%-24s clip' % name)


# ---- the model ------------------------------------------------------------------------------

def ape_model(kit):
    """Parts in game coordinates, each with its bone."""
    m = kit.Model('Ape')
    bones = []
    at = world_positions()

    def part(bone, add, *args, **kwargs):
        before = len(m.parts)
        add(*args, **kwargs)
        bones.extend([bone] * (len(m.parts) - before))

    def limb(bone, child, radius, mat, ends=1.0):
        a, b = at[bone], at[child]
        length = abs(a[1] - b[1]) * ends
        part(bone, m.cyl, (a[0], (a[1] + b[1]) / 2, a[2]), radius, length, mat, segments=8)

    # Suit first: the prefab's suit material takes the first slot.
    part('Pelvis', m.cyl, (0, 0.84, 0), 0.25, 0.3, 'Suit', segments=12, top=0.27)
    part('Chest', m.cyl, (0, 1.2, 0), 0.27, 0.42, 'Suit', segments=12, top=0.25)
    part('Chest', m.box, (0, 1.27, 0.23), (0.16, 0.1, 0.05), 'Glow')
    limb('LeftArm', 'LeftForearm', 0.085, 'Suit')
    limb('RightArm', 'RightForearm', 0.085, 'Suit')
    limb('LeftLeg', 'LeftShin', 0.1, 'Suit')
    limb('RightLeg', 'RightShin', 0.1, 'Suit')
    limb('LeftShin', 'LeftFoot', 0.085, 'Suit')
    limb('RightShin', 'RightFoot', 0.085, 'Suit')
    # Fur.
    part('Head', m.sphere, (0, 1.66, 0), 0.2, 'Fur', segments=12, rings=8, scale=(1, 0.95, 0.95))
    for side in (-1, 1):
        part('Head', m.sphere, (0.19 * side, 1.7, -0.01), 0.06, 'Fur', segments=8, rings=4, scale=(0.5, 1, 1))
    limb('LeftForearm', 'LeftHand', 0.07, 'Fur')
    limb('RightForearm', 'RightHand', 0.07, 'Fur')
    tail = [at['Tail'], at['TailMid'], at['TailTip']]
    part('Tail', m.tube, [tail[0], tail[1]], 0.04, 'Fur', sides=6)
    part('TailMid', m.tube, [tail[1], tail[2]], [0.035, 0.028], 'Fur', sides=6)
    part('TailTip', m.sphere, tail[2], 0.04, 'Fur', segments=6, rings=4)
    # Face, hands and feet.
    part('Head', m.sphere, (0, 1.62, 0.14), 0.11, 'Cream', segments=10, rings=6, scale=(1.25, 0.8, 0.7))
    for side in (-1, 1):
        part('Head', m.sphere, (0.19 * side, 1.7, 0.0), 0.035, 'Cream', segments=6, rings=4, scale=(0.5, 1, 1))
        hand, foot = ('LeftHand', 'LeftFoot') if side < 0 else ('RightHand', 'RightFoot')
        part(hand, m.sphere, (at[hand][0], at[hand][1] - 0.05, at[hand][2]), 0.075, 'Cream', segments=8, rings=5)
        part(foot, m.box, (at[foot][0], 0.04, 0.06), (0.14, 0.08, 0.26), 'Cream')
    # Eyes.
    for side in (-1, 1):
        part('Head', m.sphere, (0.07 * side, 1.71, 0.17), 0.03, 'Rubber', segments=6, rings=4)
    return m, bones


def build_skinned(kit, model, bones):
    import bmesh
    import bpy
    from mathutils import Vector

    mats = []
    for _, mat, _ in model.parts:
        if mat not in mats:
            mats.append(mat)
    names = [n for n, _, _ in SKELETON]
    bm = bmesh.new()
    deform = bm.verts.layers.deform.verify()
    for (part, mat, flat), bone in zip(model.parts, bones):
        verts = [bm.verts.new(kit._to_blender(Vector(p))) for p in part.points]
        for v in verts:
            v[deform][names.index(bone)] = 1.0
        for f in part.faces:
            try:
                face = bm.faces.new([verts[i] for i in reversed(f)])
            except ValueError:
                continue
            face.material_index = mats.index(mat)
            face.smooth = not flat
    # Only within a part: points of two bones never merge.
    bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-6)
    mesh = bpy.data.meshes.new('Ape')
    bm.to_mesh(mesh)
    bm.free()
    mesh.use_auto_smooth = True
    mesh.auto_smooth_angle = math.radians(40)
    for name in mats:
        mesh.materials.append(kit._material(name, model))
    body = bpy.data.objects.new('Ape', mesh)
    bpy.context.scene.collection.objects.link(body)
    for name in names:
        body.vertex_groups.new(name=name)

    armature = bpy.data.armatures.new('ApeSkeleton')
    rig = bpy.data.objects.new('ApeSkeleton', armature)
    bpy.context.scene.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode='EDIT')
    at = world_positions()
    made = {}
    for name, parent, _ in SKELETON:
        b = armature.edit_bones.new(name)
        head = kit._to_blender(Vector(at[name]))
        b.head = head
        b.tail = head + Vector((0, 0, 0.1))  # upright: the joint gets no rest rotation but its roll
        b.roll = math.radians(ROLL.get(name, 0))
        if parent:
            b.parent = made[parent]
        made[name] = b
    bpy.ops.object.mode_set(mode='OBJECT')
    body.parent = rig
    modifier = body.modifiers.new('Skeleton', 'ARMATURE')
    modifier.object = rig
    return body, rig


def main():
    argv = sys.argv[sys.argv.index('--') + 1:] if '--' in sys.argv else sys.argv[1:]
    parser = argparse.ArgumentParser(prog='ape.py')
    parser.add_argument('--out', default=os.path.join(ROOT, 'content', 'models'))
    parser.add_argument('--clips', default=os.path.join(ROOT, 'content', 'animation'))
    parser.add_argument('--clips-only', action='store_true')
    args = parser.parse_args(argv)
    write_clips(args.clips)
    if args.clips_only:
        return
    sys.path.insert(0, HERE)
    import bpy
    import kit
    kit.PALETTE.setdefault('Suit', ('e4e6ef', 0.6, 0.0, 1.0))
    model, bones = ape_model(kit)
    bpy.ops.wm.read_factory_settings(use_empty=True)
    build_skinned(kit, model, bones)
    path = os.path.join(os.path.abspath(args.out), 'Ape.glb')
    bpy.ops.export_scene.gltf(
        filepath=path, export_format='GLB', use_selection=False, export_yup=True, export_apply=False,
        export_cameras=False, export_lights=False, export_animations=False, export_skins=True,
        export_all_influences=False, export_def_bones=False, export_morph=False, export_texcoords=True,
        export_normals=True, export_tangents=False, export_colors=False, export_extras=False,
        export_materials='EXPORT', export_image_format='AUTO')
    print('%-24s %5d triangles, %d bones' % ('Ape', model.triangle_count(), len(SKELETON)))


main()
