#!/usr/bin/env python3
"""Writes the tutorial's content: the dummy crewmate's prefab (the ape's, marked as a dummy, with
the puppet steering on its root), one timeline per cinematic step (its lines as subtitles), and
the tutorial's objects on the ship's map, all under one root that is switched on only in a
tutorial's room. The map's own objects are left as they are; the tutorial's are the top-level
lines whose ids lie in 9700000-9799999 and are written again on each run. Run it again after
changing the ape's prefab, the steps' lines or their marks."""
import json, os, re

ROOT = os.path.join(os.path.dirname(__file__), '..', 'content')
MAP = os.path.join(ROOT, 'scenes', 'MoonMap.scene.json')
FIRST, LAST = 9700000, 9799999
next_id = [FIRST]

def nid():
    next_id[0] += 1
    assert next_id[0] <= LAST
    return next_id[0]

# ---- the puppet prefab: the ape with IsDummyPlayer and the steering on its root

ape = json.load(open(os.path.join(ROOT, 'prefabs', 'Ape.prefab.json')))
root = ape['root']
root['name'] = 'TutorialPuppet'
pc = next(c for c in root['components'] if c['type'] == 'Player::PlayerController')
pc.setdefault('fields', {})['IsDummyPlayer'] = True
ids = []
def collect(o):
    ids.append(o.get('id', 0))
    for c in o.get('components', []): ids.append(c.get('id', 0))
    for ch in o.get('children', []): collect(ch)
collect(root)
# A fixed id, so a new component on the ape does not renumber the puppet's steering.
assert 18101 not in ids
root['components'].append({'id': 18101, 'type': 'Orvane::Tutorial::PlayerPuppetController',
                           'fields': {'playerController': {'ref': pc['id']}, 'colorIndex': 2}})
with open(os.path.join(ROOT, 'prefabs', 'TutorialPuppet.prefab.json'), 'w') as f:
    json.dump(ape, f, indent=1)
    f.write('\n')

# ---- the steps' lines, English and German, and their timelines

STEPS = [
    # sequence field, timeline name, seconds, [(key, English, German)]
    ('fadeInSequence', 'TutorialFadeIn', 1.5, [
        ('tutorial_fade_in_1', 'Systems waking up...', 'Systeme fahren hoch ...')]),
    ('drVegaIntroSequence', 'TutorialDrVegaIntro', 6, [
        ('tutorial_vega_intro_1', 'Dr. Vega here. Welcome aboard, recruit!', 'Hier spricht Dr. Vega. Willkommen an Bord, Rekrut!'),
        ('tutorial_vega_intro_2', 'Today you learn to keep this ship in one piece.', 'Heute lernst du, dieses Schiff heil zu halten.')]),
    ('strapInPromptSequence', 'TutorialStrapInPrompt', 3, [
        ('tutorial_strap_in_1', 'First things first: take a seat in the glowing chair.', 'Das Wichtigste zuerst: Setz dich auf den leuchtenden Sitz.')]),
    ('launchSequenceSequence', 'TutorialLaunch', 4, [
        ('tutorial_launch_1', 'Hold on tight. Launching!', 'Gut festhalten. Wir starten!')]),
    ('throttleTaskSequence', 'TutorialThrottleTask', 6.5, [
        ('tutorial_throttle_1', 'We are drifting. Get to the thrusters in the engine room.', 'Wir treiben ab. Ab zu den Triebwerken im Maschinenraum.'),
        ('tutorial_throttle_2', 'Your task is on the list: align the thrusters.', 'Deine Aufgabe steht auf der Liste: Richte die Triebwerke aus.')]),
    ('planFlightSequence', 'TutorialPlanFlight', 3.5, [
        ('tutorial_plan_flight_1', 'Nice flying! Now plot our course at the pattern console.', 'Gut gemacht! Jetzt plane den Kurs an der Musterkonsole.')]),
    ('reflexHammerSequence', 'TutorialReflexHammer', 4, [
        ('tutorial_reflex_hammer_1', 'Crew check-up time. Grab the reflex hammer in the med bay.', 'Zeit für den Gesundheitscheck. Hol den Reflexhammer in der Krankenstation.')]),
    ('reflexHammerBonk2Sequence', 'TutorialReflexBonk2', 9.5, [
        ('tutorial_reflex_bonk_1', 'Good reflexes! Keep checking the crew.', 'Gute Reflexe! Prüf weiter die Crew.'),
        ('tutorial_reflex_bonk_2', 'Uh oh. Wiggles does not look well...', 'Oh oh. Wiggles sieht nicht gut aus ...')]),
    ('wigglesExplodesSequence', 'TutorialWigglesExplodes', 4, [
        ('tutorial_wiggles_explodes_1', 'Wiggles is down! Someone fetch the med spray!', 'Wiggles ist umgekippt! Schnell, das Medizinspray!')]),
    ('medSpraySequence', 'TutorialMedSpray', 3, [
        ('tutorial_med_spray_1', 'Now use the spray on Wiggles to get them back up.', 'Jetzt sprüh Wiggles ein, damit er wieder aufsteht.')]),
    ('postMedSpraySequence', 'TutorialPostMedSpray', 3, [
        ('tutorial_post_med_spray_1', 'Good as new. Well, almost.', 'Wie neu. Na ja, fast.')]),
    ('welderSequence', 'TutorialWelder', 3, [
        ('tutorial_welder_1', 'Alarm! The hull is breached. Grab a welder!', 'Alarm! Die Hülle hat ein Loch. Schnapp dir ein Schweißgerät!')]),
    ('patchHullSequence', 'TutorialPatchHull', 3, [
        ('tutorial_patch_hull_1', 'Weld the breach in the engine room shut.', 'Schweiß das Loch im Maschinenraum zu.')]),
    ('seatForLandingSequence', 'TutorialSeatForLanding', 3, [
        ('tutorial_seat_landing_1', 'We are almost there. Back to your seat for landing.', 'Wir sind fast da. Zurück auf deinen Sitz zur Landung.')]),
    ('landingSequence', 'TutorialLanding', 4, [
        ('tutorial_landing_1', 'Touchdown in three, two, one...', 'Landung in drei, zwei, eins ...')]),
    ('completeSequence', 'TutorialComplete', 3, [
        ('tutorial_complete_1', 'Training complete. You are ready for a real mission!', 'Training abgeschlossen. Du bist bereit für eine echte Mission!')]),
]

for _, name, seconds, lines in STEPS:
    span = seconds / len(lines)
    clips = [{'start': round(i * span, 3), 'duration': round(span, 3), 'name': key,
              'fields': {'template': {'localizedString': {'Key': key}}}} for i, (key, _, _) in enumerate(lines)]
    timeline = {'type': 'timeline', 'name': name,
                'tracks': [{'type': 'KestrumGames::Subtitles::SubtitleTrack', 'name': 'Subtitles', 'clips': clips}]}
    with open(os.path.join(ROOT, 'timelines', name + '.timeline.json'), 'w') as f:
        json.dump(timeline, f, indent=1)
        f.write('\n')

def add_terms(path, column):
    text = open(path, encoding='utf-8').read()
    text = re.sub(r',\n  "tutorial_[a-z0-9_]+": "[^\n]*"(?=[,\n])', '', text)
    terms = [(key, line[column]) for _, _, _, lines in STEPS for key, *line in [(l[0], l[1], l[2]) for l in lines]]
    body = text.rstrip()
    assert body.endswith('}')
    body = body[:-1].rstrip()
    body += ''.join(',\n  %s: %s' % (json.dumps(k), json.dumps(v, ensure_ascii=False)) for k, v in terms)
    open(path, 'w', encoding='utf-8').write(body + '\n}\n')

add_terms(os.path.join(ROOT, 'localization', 'en.json'), 0)
add_terms(os.path.join(ROOT, 'localization', 'de.json'), 1)

# ---- the map's objects the tutorial uses

scene = json.load(open(MAP))
def find(oid):
    for o in scene['objects']:
        if o.get('id') == oid: return o
    raise SystemExit('the map has no object %d' % oid)
def component(oid, kind):
    return next(c['id'] for c in find(oid)['components'] if c['type'] == kind)

CHAIR = component(9010, 'Orvane::Interactable::ReadyChair')
PATTERN = component(7261, 'Orvane::Interactable::PatternMatchingTaskComponent')
REFLEX = component(5004, 'Orvane::Interactable::PlayerInteractTaskComponent')
HULL = component(12100, 'Orvane::Interactable::PatchHullRepairComponent')

def mark(name, pos, yaw=0):
    return {'id': nid(), 'name': name, 'transform': {'localPosition': pos, 'localEulerAngles': [0, yaw, 0]}}

def item(prefab, name, pos):
    """The item prefab's root written out with ids of this block, so the manager can name it."""
    src = json.load(open(os.path.join(ROOT, prefab)))['root']
    remap = {}
    def ids_of(o):
        if 'id' in o: remap[o['id']] = nid()
        for c in o.get('components', []):
            if 'id' in c: remap[c['id']] = nid()
        for ch in o.get('children', []): ids_of(ch)
    ids_of(src)
    def rewrite(v):
        if isinstance(v, dict):
            if set(v) == {'ref'}: return {'ref': remap[v['ref']]}
            return {k: rewrite(x) for k, x in v.items()}
        if isinstance(v, list): return [rewrite(x) for x in v]
        return v
    def copy(o):
        out = {k: rewrite(v) for k, v in o.items() if k not in ('children', 'components', 'id')}
        if 'id' in o: out['id'] = remap[o['id']]
        out['components'] = [dict(rewrite(c), id=remap[c['id']]) if 'id' in c else rewrite(c) for c in o.get('components', [])]
        if o.get('children'): out['children'] = [copy(ch) for ch in o['children']]
        return out
    made = copy(src)
    made['name'] = name
    made.setdefault('transform', {})['localPosition'] = pos
    kinds = {c['type']: c['id'] for c in made['components']}
    return made, kinds

ROOT_ID = FIRST
subtitle_display = nid()
subtitle_rect = nid(); subtitle_bg = nid(); subtitle_text = nid()
canvas = {'id': nid(), 'name': 'TutorialSubtitles', 'components': [
    {'type': 'engine::ui::RectTransform', 'fields': {'sizeDelta': [1920, 1080]}},
    {'type': 'engine::ui::Canvas', 'fields': {'sortingOrder': 5}},
    {'type': 'engine::ui::CanvasScaler', 'fields': {'uiScaleMode': 'ScaleWithScreenSize', 'referenceResolution': [1920, 1080], 'matchWidthOrHeight': 0.5}}],
  'children': [{'id': nid(), 'name': 'SubtitleDisplay', 'components': [
      {'id': subtitle_rect, 'type': 'engine::ui::RectTransform', 'fields': {'anchorMin': [0.2, 0.04], 'anchorMax': [0.8, 0.16], 'sizeDelta': [0, 0]}},
      {'type': 'engine::ui::CanvasGroup'},
      {'id': subtitle_display, 'type': 'KestrumGames::Subtitles::SubtitleDisplay', 'fields': {
          'rectTransform': {'ref': subtitle_rect}, 'backgroundCanvasGroup': {'ref': subtitle_bg}, 'subtitleText': {'ref': subtitle_text}}}],
    'children': [
      {'id': nid(), 'name': 'Background', 'components': [
          {'type': 'engine::ui::RectTransform', 'fields': {'anchorMin': [0, 0], 'anchorMax': [1, 1], 'sizeDelta': [0, 0]}},
          {'type': 'engine::ui::Image', 'fields': {'color': [0, 0, 0, 0.75], 'raycastTarget': False}},
          {'id': subtitle_bg, 'type': 'engine::ui::CanvasGroup'}]},
      {'id': nid(), 'name': 'Text', 'components': [
          {'type': 'engine::ui::RectTransform', 'fields': {'anchorMin': [0, 0], 'anchorMax': [1, 1], 'sizeDelta': [-40, -20]}},
          {'id': subtitle_text, 'type': 'engine::ui::Text', 'fields': {'fontSize': 28, 'color': [1, 1, 1, 1], 'alignment': 'MiddleCenter', 'raycastTarget': False}}]}]}]}

sequences, sequence_refs = [], {}
for field, name, seconds, _ in STEPS:
    director, sequence = nid(), nid()
    sequences.append({'id': nid(), 'name': name, 'components': [
        {'id': director, 'type': 'engine::render::PlayableDirector', 'fields': {
            'playableAsset': {'asset': 'timelines/%s.timeline.json' % name}, 'playOnAwake': False, 'extrapolationMode': 'None',
            'bindings': [{'track': 'Subtitles', 'target': {'ref': subtitle_display}}]}},
        {'id': sequence, 'type': 'Orvane::Ship::TimelineSequence', 'fields': {'timelineDirector': {'ref': director}}}]})
    sequence_refs[field] = {'ref': sequence}

# The dummies walk straight at their targets (routes do the rest), so their marks lie in the
# med bay's far corner, in line of sight of the reflex-check marks.
offscreen = [mark('PuppetOffscreen0', [-13, 0, -23], 45), mark('PuppetOffscreen1', [-11.5, 0, -23], 45)]
reflex_marks = [mark('PuppetReflexCheck0', [-8, 0, -19.5], 0), mark('PuppetReflexCheck1', [-10, 0, -19.5], 0)]
run_points = [mark('WigglesRun%d' % i, p) for i, p in enumerate([[-5, 0, -16], [-2, 0, -18], [-3, 0, -22.5], [-11, 0, -22.5]])]
explode_points = [mark('WigglesExplode%d' % i, p) for i, p in enumerate([[-6, 0, -17.5], [-4.5, 0, -19.5]])]
run_route, explode_route = nid(), nid()
routes = [
    {'id': nid(), 'name': 'WigglesPanicRun', 'components': [{'id': run_route, 'type': 'Orvane::Tutorial::PuppetWaypointController',
        'fields': {'waypoints': [{'ref': p['id']} for p in run_points], 'loopWaypoints': True}}], 'children': run_points},
    {'id': nid(), 'name': 'WigglesExplodeRun', 'components': [{'id': explode_route, 'type': 'Orvane::Tutorial::PuppetWaypointController',
        'fields': {'waypoints': [{'ref': p['id']} for p in explode_points], 'loopWaypoints': False}}], 'children': explode_points}]

hammer, hammer_kinds = item('prefabs/items/ReflexHammer.prefab.json', 'TutorialHammerItem', [-8.2, 0.3, -17.2])
spray, spray_kinds = item('prefabs/items/MedicalSyringe.prefab.json', 'TutorialSprayItem', [-11.5, 0.3, -17.5])
welder, welder_kinds = item('prefabs/items/WeldingTool.prefab.json', 'TutorialWelderItem', [-2.6, 0.3, 8.2])

manager_id, spawner_id = nid(), nid()
manager = dict(sequence_refs)
manager.update({
    'throttleTaskConfig': {'asset': 'tasks/AlignThrusters.task.json'},
    'planFlightTaskConfig': {'asset': 'tasks/PatternMatching.task.json'},
    'reflexBonkTaskConfig': {'asset': 'tasks/ReflexCheck.task.json'},
    'patchHullTaskConfig': {'asset': 'tasks/HullBreach.task.json'},
    'reflexHammerPickup': {'ref': hammer_kinds['Orvane::Pickupable::ReflexHammerComponent']},
    'medSprayPickup': {'ref': spray_kinds['Orvane::Interactable::MedicalSyringeComponent']},
    'welderPickupable': {'ref': welder_kinds['Orvane::Pickupable::PlayerInteractPickupable']},
    'readyChairInteractable': {'ref': CHAIR},
    'planFlightInteractable': {'ref': PATTERN},
    'checkReflexesInteractable': {'ref': REFLEX},
    'patchHullInteractable': {'ref': HULL},
    'dummyReflexCheckPositions': [{'ref': m['id']} for m in reflex_marks],
    'offscreenPositions': [{'ref': m['id']} for m in offscreen],
    'wigglesWaypointController': {'ref': run_route},
    'wigglesExplodesWaypointController': {'ref': explode_route},
})
tutorial_root = {'id': ROOT_ID, 'name': 'Tutorial', 'active': False, 'components': [
    {'id': manager_id, 'type': 'Orvane::Tutorial::TutorialStateManager', 'fields': manager},
    {'id': spawner_id, 'type': 'Orvane::Tutorial::TutorialPuppetSpawner', 'fields': {'manager': {'ref': manager_id}, 'puppetCount': 2}},
    {'id': nid(), 'type': 'Orvane::Tutorial::TutorialDebugControls', 'fields': {'manager': {'ref': manager_id}}}],
  'children': [canvas] + sequences + [{'id': nid(), 'name': 'PuppetMarks', 'children': offscreen + reflex_marks}] + routes + [hammer, spray, welder]}
switch = {'id': nid(), 'name': 'TutorialSwitch', 'components': [
    {'id': nid(), 'type': 'Orvane::Tutorial::TutorialMapSwitch', 'fields': {'tutorialRoot': {'ref': ROOT_ID}}}]}

# The map's text is kept as it is; only the tutorial's own top-level lines are replaced.
text = open(MAP, encoding='utf-8').read()
lines = [l for l in text.split('\n') if not re.match(r'\s*\{"id": 97\d{5},', l)]
text = '\n'.join(lines)
end = text.rstrip().rfind(']')
head = text[:end].rstrip()
if not head.endswith(','): head += ','
block = ',\n'.join('    ' + json.dumps(o, ensure_ascii=False) for o in (switch, tutorial_root))
text = head + '\n' + block + '\n  ]\n}\n'
open(MAP, 'w', encoding='utf-8').write(text)
