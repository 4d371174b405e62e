#!/usr/bin/env python3
"""Works out the map's room culling tables from its walls and writes them into the map.

The rooms are the map's Room* trigger boxes; the long ones (cockpit, machine room, cargo bay)
get two occlusion volumes, the others one. Seen from above, a room is visible from a volume
when some straight line from a point of the volume to a point of the room misses every wall
(the walls a little shorter at their ends, so doors count a little wide); the camera stays
under the walls' top, so the plan decides. Each volume hides the rooms it cannot see and
names the volumes it can see as its neighbours. A room's scenery is every object with a
renderer or canvas standing in it, less the walls, the deck, items, what flies about, what
stands above the walls' top (seen over them) and the screens over everything.

Run it from the repository after moving a wall, a door or a room's scenery:
    python3 tools/make_occlusion_tables.py
It replaces the objects of its id block (10400000 on) in content/scenes/MoonMap.scene.json.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
MAP = os.path.join(ROOT, 'content', 'scenes', 'MoonMap.scene.json')
BLOCK = 10400000
WALL_TOP = 4
ANCHOR = '''      {"id": 384, "type": "Orvane::Map::ModuleLinkComponent", "fields": {"Room": {"asset": "rooms/Botany.room.json"}}}
    ]},
'''
NOT_SCENERY = {'Skybox', 'DeckVisual', 'ShipWalls', 'BulkheadFore', 'BulkheadPort', 'BulkheadStarboard', 'SummaryScreen',
               'LobbyScreen', 'Tutorial'}


def rooms_and_walls(objects):
    rooms, walls = {}, []
    for o in objects:
        name = o.get('name', '')
        if name.startswith('Room') and not name.startswith('RoomScenery'):
            for c in o['components']:
                if c['type'] == 'engine::BoxCollider':
                    p, s = o['transform']['localPosition'], c['fields']['size']
                    rooms[name[4:]] = (p[0] - s[0] / 2, p[0] + s[0] / 2, p[2] - s[2] / 2, p[2] + s[2] / 2)
        if name == 'ShipWalls':
            for w in o['children']:
                p, s = w['transform']['localPosition'], w['transform']['localScale']
                walls.append((p[0] - s[0] / 2, p[0] + s[0] / 2, p[2] - s[2] / 2, p[2] + s[2] / 2))
    return rooms, walls


def volumes_of(rooms):
    out = []
    for name, (x0, x1, z0, z1) in rooms.items():
        if name == 'Cockpit':
            out += [('CockpitAft', (x0, x1, z0, -7.0)), ('CockpitFore', (x0, x1, -7.0, z1))]
        elif name in ('Mechanical', 'Cargo'):
            mid = (z0 + z1) / 2
            out += [(name + 'Aft', (x0, x1, z0, mid)), (name + 'Fore', (x0, x1, mid, z1))]
        else:
            out.append((name, (x0, x1, z0, z1)))
    return out


def grid(r, step, inset):
    x0, x1, z0, z1 = r[0] + inset, r[1] - inset, r[2] + inset, r[3] - inset
    nx, nz = max(1, int((x1 - x0) / step)), max(1, int((z1 - z0) / step))
    return [(x0 + (x1 - x0) * i / nx, z0 + (z1 - z0) * j / nz) for i in range(nx + 1) for j in range(nz + 1)]


def crosses(a, b, w):
    """Whether the segment ab crosses the wall w (Liang-Barsky), the wall shortened at its ends."""
    x0, x1, z0, z1 = w
    if x1 - x0 > z1 - z0:
        x0, x1 = x0 + 0.1, x1 - 0.1
    else:
        z0, z1 = z0 + 0.1, z1 - 0.1
    dx, dz, t0, t1 = b[0] - a[0], b[1] - a[1], 0.0, 1.0
    for p, q in ((-dx, a[0] - x0), (dx, x1 - a[0]), (-dz, a[1] - z0), (dz, z1 - a[1])):
        if abs(p) < 1e-12:
            if q < 0:
                return False
        else:
            t = q / p
            if p < 0:
                t0 = max(t0, t)
            else:
                t1 = min(t1, t)
            if t0 > t1:
                return False
    return True


def sees(ra, rb, walls):
    inwall = lambda p: any(w[0] - 0.05 <= p[0] <= w[1] + 0.05 and w[2] - 0.05 <= p[1] <= w[3] + 0.05 for w in walls)
    eyes = [p for p in grid(ra, 0.5, 0.3) if not inwall(p)]
    things = [p for p in grid(rb, 0.75, 0.3) if not inwall(p)]
    return any(not any(crosses(a, b, w) for w in walls) for a in eyes for b in things)


def has_renderer(o):
    if any('Renderer' in c.get('type', '') or c.get('type') == 'engine::ui::Canvas' for c in o.get('components', [])):
        return True
    return any(has_renderer(c) for c in o.get('children', []))


def scenery(objects, rooms):
    members = {r: [] for r in rooms}
    for o in objects:
        if o['id'] >= BLOCK and o['id'] < BLOCK + 1000:
            continue
        if 'prefab' in o:
            path = o['prefab']
            if path.startswith(('prefabs/items/', 'prefabs/ui/')) or 'CameraRig' in path:
                continue
            with open(os.path.join(ROOT, 'content', path)) as f:
                if not has_renderer(json.load(f)['root']):
                    continue
            pos = o.get('overrides', {}).get('transform', {}).get('localPosition')
        else:
            if o.get('name') in NOT_SCENERY or o.get('layer') == 'Pickupable' or not has_renderer(o):
                continue
            if any('Pickupable' in c.get('type', '') or 'FlyBy' in c.get('type', '') for c in o.get('components', [])):
                continue
            pos = o.get('transform', {}).get('localPosition')
        if not pos or pos[1] > WALL_TOP:
            continue
        for r, (x0, x1, z0, z1) in rooms.items():
            if x0 <= pos[0] <= x1 and z0 <= pos[2] <= z1:
                members[r].append(o['id'])
                break
    return members


def main():
    with open(MAP) as f:
        text = f.read()
    # Drop what an earlier run wrote.
    start = text.find('    {"id": %d, "name": "RoomScenery' % (BLOCK + 100))
    if start >= 0:
        end_marker = '"type": "Orvane::Presentation::FollowMainCamera"}\n    ]},\n'
        end = text.index(end_marker, start) + len(end_marker)
        text = text[:start] + text[end:]
    objects = json.loads(text)['objects']
    rooms, walls = rooms_and_walls(objects)
    vols = volumes_of(rooms)
    members = scenery(objects, rooms)
    seen = {(v, r): sees(vr, rooms[r], walls) for v, vr in vols for r in rooms}
    near = {(v, w): v != w and sees(vr, wr, walls) for v, vr in vols for w, wr in vols}

    lines, room_ids, vol_ids = [], {}, {}
    for i, r in enumerate(rooms):
        oid = BLOCK + 100 + 10 * i
        room_ids[r] = oid + 1
        refs = ', '.join('{"ref": %d}' % m for m in members[r])
        lines.append('    {"id": %d, "name": "RoomScenery%s", "components": [\n'
                     '      {"id": %d, "type": "Orvane::Presentation::RoomRendererList", "fields": {"sceneryRoots": [%s]}}\n'
                     '    ]},' % (oid, r, oid + 1, refs))
    children = []
    for i, (v, (x0, x1, z0, z1)) in enumerate(vols):
        oid = BLOCK + 300 + 10 * i
        vol_ids[v] = oid + 1
        children.append('      {"id": %d, "name": "%s", "layer": "Occlusion", "transform": {"localPosition": [%g, 2, %g]}, '
                        '"components": [\n        {"id": %d, "type": "engine::BoxCollider", "fields": {"size": [%g, 5, %g], '
                        '"isTrigger": true}}]}' % (oid, v, (x0 + x1) / 2, (z0 + z1) / 2, oid + 1, x1 - x0, z1 - z0))
    lines.append('    {"id": %d, "name": "OcclusionVolumes", "children": [\n%s\n    ]},' % (BLOCK + 10, ',\n'.join(children)))
    entries = []
    for v, _ in vols:
        hides = [r for r in rooms if not seen[(v, r)]]
        neighbours = [w for w, _ in vols if near[(v, w)]]
        print(v, 'hides', hides or 'nothing')
        entries.append('        {"triggerVolume": {"ref": %d}, "neighborVolumes": [%s], "roomRenderers": [%s]}' % (
            vol_ids[v], ', '.join('{"ref": %d}' % vol_ids[w] for w in neighbours),
            ', '.join('{"ref": %d}' % room_ids[r] for r in hides)))
    lines.append('''    {"id": %d, "name": "OcclusionVolumeManager", "layer": "Ignore Raycast", "components": [
      {"id": %d, "type": "Orvane::Presentation::OcclusionVolumeManager", "fields": {"occlusionVolumeList": [
%s
      ]}},
      {"id": %d, "type": "engine::SphereCollider", "fields": {"radius": 0.25, "isTrigger": true, "excludeLayers": {"except": ["Occlusion"]}}},
      {"id": %d, "type": "engine::Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
      {"id": %d, "type": "Orvane::Presentation::FollowMainCamera"}
    ]},''' % (BLOCK + 1, BLOCK + 2, ',\n'.join(entries), BLOCK + 3, BLOCK + 4, BLOCK + 5))
    if ANCHOR not in text:
        raise SystemExit('the map no longer has the botany room where the tables go')
    text = text.replace(ANCHOR, ANCHOR + '\n'.join(lines) + '\n', 1)
    json.loads(text)
    with open(MAP, 'w') as f:
        f.write(text)


if __name__ == '__main__':
    main()
