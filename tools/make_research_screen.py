#!/usr/bin/env python3
"""Writes the research screen's prefab, content/prefabs/ui/ResearchScreen.prefab.json: the nine
area buttons, the six destination buttons, the eight upgrade slots, the pages, the header, the
information body, the purchase panel, the refund button and the tutorial, laid out on a
1920 x 1080 canvas. The 56 upgrades' own controllers carry no picture and sit on one object.
Run it again after changing the layout; the ids stay in 21500-21949."""
import json, math, os, struct, zlib

OUT = os.path.join(os.path.dirname(__file__), '..', 'content', 'prefabs', 'ui', 'ResearchScreen.prefab.json')
FIRST, LAST = 21500, 21949
next_id = [FIRST]

TEXTURES = os.path.join(os.path.dirname(__file__), '..', 'content', 'textures')

def png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b''.join(b'\0' + bytes(c for px in row for c in px) for row in rows)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def planet(name, base, band, ring=False, n=64):
    """A lit disc with soft bands (and a ring), for the destinations that have no picture yet."""
    rows = []
    for j in range(n):
        row = []
        for i in range(n):
            x, y = (i + 0.5) / n * 2 - 1, 1 - (j + 0.5) / n * 2
            r = math.hypot(x, y)
            on_ring = ring and abs(y + 0.25 * x) < 0.06 and 0.75 < r < 1.0 and not (r < 0.7)
            if r < 0.7:
                light = max(0.35, 1 - math.hypot(x + 0.3, y - 0.3) * 0.8)
                mix = 0.5 + 0.5 * math.sin(y * 14)
                c = [int(255 * light * (base[k] * (1 - mix * 0.4) + band[k] * mix * 0.4)) for k in range(3)]
                row.append((*c, 255))
            elif on_ring:
                row.append((*[int(255 * band[k]) for k in range(3)], 200))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    png(os.path.join(TEXTURES, 'Destination%s.png' % name), rows)
    with open(os.path.join(TEXTURES, 'Destination%s.sprite.json' % name), 'w') as f:
        f.write('{"type": "sprite", "texture": "textures/Destination%s.png", "rect": [0, 0, %d, %d], "pivot": [0.5, 0.5]}\n' % (name, n, n))

planet('Io', (0.95, 0.85, 0.35), (0.85, 0.45, 0.15))
planet('Titan', (0.9, 0.65, 0.3), (0.75, 0.5, 0.25))
planet('Uranus', (0.55, 0.9, 0.95), (0.8, 0.95, 1.0), ring=True)

def nid():
    i = next_id[0]
    next_id[0] += 1
    assert i <= LAST, 'the research screen ran out of ids'
    return i

def ref(i): return {'ref': i}
def asset(p): return {'asset': p}

def comp(kind, fields=None):
    c = {'type': kind}
    if fields: c['fields'] = fields
    return c

def rc(c):
    """A reference to a component, which takes its id when first referenced."""
    if 'id' not in c: c['id'] = nid()
    return ref(c['id'])

def obj(name, x, y, w, h, comps=(), children=(), active=True, stretch=False):
    rect = {'anchorMin': [0, 0], 'anchorMax': [1, 1], 'sizeDelta': [0, 0]} if stretch else {'sizeDelta': [w, h]}
    o = {'id': nid(), 'name': name}
    if not stretch: o['transform'] = {'localPosition': [x, y, 0]}
    if not active: o['active'] = False
    o['components'] = [comp('engine::ui::RectTransform', rect)] + list(comps)
    if children: o['children'] = list(children)
    return o

def image(color, sprite=None, raycast=False):
    f = {'color': color, 'raycastTarget': raycast}
    if sprite: f['sprite'] = asset(sprite); f['preserveAspect'] = True
    return comp('engine::ui::Image', f)

def text(size, align='MiddleCenter', color=(1, 1, 1, 1), value=''):
    f = {'fontSize': size, 'alignment': align, 'color': list(color), 'raycastTarget': False}
    if value: f['text'] = value
    return comp('engine::ui::Text', f)

def button(listeners=None):
    """An animated button: the engine button and its animated controller; the first image
    of the object shows it."""
    b = comp('engine::ui::Button', {'onClick': listeners} if listeners else None)
    a = comp('KestrumGames::UI::Common::AnimatedButtonController')
    return b, a

def call(target, method, argument=None):
    e = {'target': ref(target), 'method': method}
    if argument is not None: e['argument'] = argument
    return e

BONE, BLACK, ORANGE = [0.93, 0.89, 0.8, 1], [0.05, 0.05, 0.07, 1], [0.96, 0.52, 0.12, 1]
GREEN, RED, GRAY, LIGHT = [0.3, 0.75, 0.4, 1], [0.8, 0.25, 0.2, 1], [0.4, 0.4, 0.43, 1], [0.7, 0.7, 0.72, 1]
AREAS = [('Shipwide', 'shipwide', 'Cockpit', [0.15, 0.45, 0.55, 1]), ('Cockpit', 'cockpit', 'Cockpit', [0.35, 0.6, 0.95, 1]),
         ('Kitchen', 'kitchen', 'Kitchen', [0.95, 0.75, 0.25, 1]), ('Medical', 'medical', 'Medical', [0.9, 0.35, 0.4, 1]),
         ('Cargo', 'cargo', 'Cargo', [0.65, 0.5, 0.35, 1]), ('Quarters', 'quarters', 'Quarters', [0.6, 0.45, 0.85, 1]),
         ('Botany', 'botany', 'Botany', [0.35, 0.8, 0.4, 1]), ('Mechanical', 'mechanical', 'Mechanical', [0.55, 0.6, 0.65, 1]),
         ('Engines', 'engines', 'Engines', [0.95, 0.35, 0.15, 1])]
DESTINATIONS = [('Moon', 'moon', 'textures/DestinationMoon.sprite.json', [1, 1, 1, 1]),
                ('Mars', 'mars', 'textures/DestinationMars.sprite.json', [1, 1, 1, 1]),
                ('Io', 'io', 'textures/DestinationIo.sprite.json', [1, 1, 1, 1]),
                ('Titan', 'titan', 'textures/DestinationTitan.sprite.json', [1, 1, 1, 1]),
                ('Uranus', 'uranus', 'textures/DestinationUranus.sprite.json', [1, 1, 1, 1]),
                ('DeepSpace', 'deepSpace', 'textures/DestinationDeepSpace.sprite.json', [1, 1, 1, 1])]
SLOT_WORDS = ['One', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight']
UPGRADES = {
    'Shipwide': ['shipWideHealth', 'shipWideTaskTime', 'shipWideUrgentTaskTime', 'shipWideFlameRetardant', 'shipWideReinforcedHull', 'shipWideSirens'],
    'Cockpit': ['cockpitFireExtinguishers', 'cockpitWeldingTorches', 'cockpitMedSprays', 'cockpitPlants', 'cockpitPropagandaPoster', 'cockpitShipStatus'],
    'Kitchen': ['kitchenFoodOMatics', 'kitchenExtraFoodSupplies', 'kitchenFoodQuality', 'kitchenStockedFridge', 'kitchenFireExtinguishers', 'kitchenPropagandaPoster', 'kitchenPlants'],
    'Medical': ['medicalRezBay', 'medicalMedSpray', 'medicalMedSprayFabricator', 'medicalReflexHammer', 'medicalReflexHammerFabricator', 'medicalPillsHealSickness', 'medicalPillCabinet', 'medicalPropagandaPoster'],
    'Cargo': ['cargoHelmets', 'cargoFireExtinguisher', 'cargoWelder', 'cargoHelmetFabricator', 'cargoWelderFabricator', 'cargoFireExtinguisherFabricator', 'cargoPropagandaPoster'],
    'Quarters': ['quartersBasketball', 'quartersBasketballFabricator', 'quartersPlants', 'quartersBedStall', 'quartersBathroomStall', 'quartersPropagandaPoster', 'quartersFez'],
    'Botany': ['botanyBananasSpawnAfterTaskCompletion', 'botanyPlants', 'botanyBugSpray', 'botanyHiddenBananasUpgrade', 'botanyPropagandaPoster'],
    'Mechanical': ['mechanicalScrewdrivers', 'mechanicalToolbelts', 'mechanicalToolbeltFabricator', 'mechanicalScrewdriverFabricator', 'mechanicalShipStatus', 'mechanicalReinforcedWiring', 'mechanicalPropagandaPoster'],
    'Engines': ['enginesTransportTube', 'engineSpeed', 'enginesPropagandaPoster'],
}

root_id = nid()
screen = comp('Orvane::Research::UI::ResearchUIController')
screen_id = rc(screen)['ref']
f = screen['fields'] = {
    'researchConfig': asset('research/ResearchConfig.json'),
    'manifest': asset('missions/MissionSettingsManifest.json'),
    'officialOrange': ORANGE, 'officialBone': BONE, 'officialBlack': BLACK, 'officialGreen': GREEN,
    'moonSettings': asset('missions/Moon.mission.json'), 'marsSettings': asset('missions/Mars.mission.json'),
    'ioSettings': asset('missions/Io.mission.json'), 'titanSettings': asset('missions/Titan.mission.json'),
    'uranusSettings': asset('missions/Uranus.mission.json'), 'deepSpaceSettings': asset('missions/DeepSpace.mission.json'),
    'officialRed': RED, 'gray': GRAY, 'lightGray': LIGHT,
}
children = []

# Pictures: the rooms' icons head each area's page and stand for its upgrades and locked views.
SLOT_WORDS_ = ['One', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight']
for name, key, icon_name, color in AREAS:
    sprite = asset('textures/rooms/%s.sprite.json' % icon_name)
    f[('engine' if key == 'engines' else key) + 'HeaderSprite'] = sprite
    if name not in ('Shipwide', 'Cockpit'): f[('engine' if key == 'engines' else key) + 'ScreenshotSprite'] = sprite
    for n in range(len(UPGRADES[name])): f['upgrade%sSprite%s' % (name, SLOT_WORDS_[n])] = sprite
for name, key, sprite, tint in DESTINATIONS:
    f[key + 'SurfaceSprite'] = asset(sprite)
f['difficultyHeaderIcon'] = asset('textures/DestinationMoon.sprite.json')

# Pages: one faint backdrop per area, room unlock and destination; the screen shows one at a time.
pages = []
def page(field, color):
    o = obj(field, 0, 0, 0, 0, [image([color[0], color[1], color[2], 0.12])], active=False, stretch=True)
    f[field] = ref(o['id'])
    pages.append(o)
for name, key, icon, color in AREAS:
    f[key + 'RoomColor'] = color
    page(key + 'Panel', color)
    if name not in ('Shipwide', 'Cockpit'): page('unlock' + name + 'Panel', color)
for name, key, sprite, tint in DESTINATIONS:
    page(key + 'Panel', ORANGE)
    if name != 'Moon': page(key + 'UnlockPanel', GRAY)
children.append(obj('Pages', 0, 0, 0, 0, children=pages, stretch=True))

# Header band.
band = image(ORANGE)
icon = image(BONE, 'textures/rooms/Cockpit.sprite.json')
title, sub = text(56, 'MiddleLeft', BONE), text(32, 'MiddleRight', BLACK)
balance_text = text(40, 'MiddleRight', BONE)
balance = comp('Orvane::Research::UI::ResearchBalanceUIController', {'researchBalanceText': rc(balance_text), 'UseNetworkedBalance': True})
f.update(headerBackground=rc(band), headerIcon=rc(icon), headerTxt=rc(title), subheaderTxt=rc(sub))
children.append(obj('Header', 0, 470, 1920, 140, [band], [
    obj('HeaderIcon', -860, 0, 110, 110, [icon]),
    obj('HeaderText', -420, 0, 760, 110, [title]),
    obj('Subheader', 250, 0, 500, 110, [sub]),
    obj('Balance', 640, 0, 240, 110, [balance_text, balance]),
]))

# Area column.
areas = []
for i, (name, key, icon_name, color) in enumerate(AREAS):
    bg, ic = image([0.14, 0.15, 0.2, 1], raycast=True), image(color, 'textures/rooms/%s.sprite.json' % icon_name)
    count, afford = text(26, 'MiddleRight', BONE), text(24, 'MiddleCenter', BLACK)
    vessel = image(GREEN)
    b, a = button()
    ctrl = comp('Orvane::Research::UI::ResearchRoomButtonUIController', {
        'currentPurchaseAmount': rc(count), 'affordableUpgradesCount': rc(afford), 'button': rc(a)})
    sel = comp('Orvane::Research::UI::ResearchRoomSelectionButtonController', {
        'lockStateController': rc(ctrl), 'roomIcon': rc(ic), 'background': rc(bg),
        'vesselIcon': rc(vessel), 'vesselAffortableColor': GREEN, 'vesselNonAffortableColor': RED,
        'roomIconLocked': {'normal': GRAY, 'negative': LIGHT}, 'roomIconReadyToUnlock': {'normal': LIGHT, 'negative': BONE},
        'roomIconReadyToUnlockCanAfford': {'normal': color, 'negative': BONE}, 'roomIconUnlocked': {'normal': color, 'negative': BONE},
        'backgroundLocked': {'normal': [0.1, 0.1, 0.12, 1], 'negative': GRAY}, 'backgroundReadyToUnlock': {'normal': [0.14, 0.15, 0.2, 1], 'negative': GRAY},
        'backgroundReadyToUnlockCanAfford': {'normal': [0.14, 0.2, 0.16, 1], 'negative': GREEN}, 'backgroundUnlocked': {'normal': [0.14, 0.15, 0.2, 1], 'negative': ORANGE}})
    f[key + 'RoomButton'] = rc(ctrl)
    f[key + 'RoomSelectionButton'] = rc(sel)
    areas.append(obj(name + 'RoomButton', 0, 340 - i * 86, 300, 78, [bg, b, a, ctrl, sel], [
        obj('Icon', -110, 0, 60, 60, [ic]),
        obj('Bought', 60, 0, 150, 60, [count]),
        obj('Affordable', 126, 24, 36, 30, [vessel], [obj('Count', 0, 0, 36, 30, [afford])]),
    ]))
children.append(obj('Areas', -770, -10, 320, 800, [], areas))

# Destination row.
dests = []
for i, (name, key, sprite, tint) in enumerate(DESTINATIONS):
    bg, planet = image([0.14, 0.15, 0.2, 1], raycast=True), image(tint, sprite)
    b, a = button()
    ctrl = comp('Orvane::Research::UI::ResearchDifficultyButtonUIController', {'button': rc(a)})
    sel = comp('Orvane::Research::UI::ResearchPlanetSelectionButtonController', {
        'lockStateController': rc(ctrl), 'planet': rc(planet), 'border': rc(bg),
        'borderLocked': {'normal': [0.1, 0.1, 0.12, 1], 'negative': GRAY}, 'borderReadyToUnlock': {'normal': [0.2, 0.2, 0.25, 1], 'negative': LIGHT},
        'borderReadyToUnlockCanAfford': {'normal': [0.14, 0.3, 0.18, 1], 'negative': GREEN}, 'borderUnlocked': {'normal': [0.14, 0.15, 0.2, 1], 'negative': ORANGE}})
    f[key + 'Button'] = rc(ctrl)
    f[key + 'SelectionButton'] = rc(sel)
    dests.append(obj(name + 'Button', -375 + i * 150, 0, 130, 130, [bg, b, a, ctrl, sel], [obj('Planet', 0, 0, 100, 100, [planet])]))
children.append(obj('Destinations', -150, -440, 920, 150, [], dests))

# Upgrade slots, two rows of four.
slots = []
for i, word in enumerate(SLOT_WORDS):
    bg, ic = image([0.16, 0.17, 0.22, 1], raycast=True), image(BONE, 'textures/rooms/Cockpit.sprite.json')
    counter_bg, count = image([0.1, 0.1, 0.12, 1]), text(26, 'MiddleCenter', BONE)
    b, a = button()
    ctrl = comp('Orvane::Research::UI::ResearchUpgradeUIController', {
        'UpgradeIndex': i + 1, 'iconImage': rc(ic), 'currentPurchaseAmount': rc(count), 'button': rc(a)})
    b['fields'] = {'onClick': [call(rc(ctrl)['ref'], 'OnSelect')]}
    sel = comp('Orvane::Research::UI::ResearchUpgradeSelectionButtonController', {
        'lockStateController': rc(ctrl), 'counterBackground': rc(counter_bg), 'background': rc(bg),
        'counterBackgroundCantUpgrade': {'normal': [0.3, 0.12, 0.1, 1], 'negative': RED},
        'counterBackgroundAffortable': {'normal': [0.12, 0.3, 0.15, 1], 'negative': GREEN},
        'counterBackgroundMaxPurchased': {'normal': [0.3, 0.25, 0.1, 1], 'negative': ORANGE},
        'backgroundCantUpgrade': {'normal': [0.16, 0.17, 0.22, 1], 'negative': GRAY},
        'backgroundAffortable': {'normal': [0.16, 0.2, 0.18, 1], 'negative': LIGHT},
        'backgroundMaxPurchased': {'normal': [0.2, 0.18, 0.14, 1], 'negative': BONE}})
    f['upgradeBut' + word] = rc(ctrl)
    f['upgradeBut' + word + 'Selection'] = rc(sel)
    slots.append(obj('UpgradeSlot' + word, -345 + (i % 4) * 230, 110 - (i // 4) * 230, 200, 200, [bg, b, a, ctrl, sel], [
        obj('Icon', 0, 20, 110, 110, [ic]),
        obj('Counter', 0, -70, 120, 44, [counter_bg], [obj('Amount', 0, 0, 120, 44, [count])]),
    ]))
children.append(obj('UpgradeSlots', -150, 0, 920, 460, [], slots))

# Information body, purchase panel and requirements (right column).
info_img, info_txt, info_box = image([1, 1, 1, 1]), text(26, 'UpperLeft', BONE), image([0, 0, 0, 0.35])
upgrade_txt, upgrade_desc = text(34, 'UpperLeft', ORANGE), text(26, 'UpperLeft', BONE)
f.update(bodyInfoImage=rc(info_img), bodyInfoTxt=rc(info_txt), bodyInfoTxtContainer=rc(info_box),
         bodyUpgradeTxt=rc(upgrade_txt), upgradeDescriptionText=rc(upgrade_desc))
planet_body = obj('PlanetInfoBody', 0, 120, 560, 520, [], [
    obj('Picture', 0, 170, 200, 160, [info_img]),
    obj('Text', 0, -90, 540, 340, [info_box], [obj('Body', 0, 0, 520, 330, [info_txt])])])
room_body = obj('RoomInfoBody', 0, 120, 560, 520, [], [
    obj('UpgradeName', 0, 200, 540, 60, [upgrade_txt]),
    obj('UpgradeDescription', 0, 20, 540, 280, [upgrade_desc])], active=False)
f.update(planetInfoBody=ref(planet_body['id']), roomInfoBody=ref(room_body['id']))

panel_bg, instr = image(GREEN), text(24, 'MiddleCenter', BLACK)
cost, desc = text(40, 'MiddleCenter', BLACK), text(24, 'MiddleCenter', BLACK)
btn_bg, border, flask, currency = image(GREEN, raycast=True), image(BLACK), image(BLACK), image(BLACK)
b, a = button([call(screen_id, 'ConfirmPurchase')])
f.update(unlockContainerBackground=rc(panel_bg), unlockInstructionsTxt=rc(instr), costText=rc(cost),
         descriptionText=rc(desc), unlockResearchButton=rc(b), purchaseResearchButton=rc(a),
         unlockButtonBackground=rc(btn_bg), unlockButtonBorder=rc(border), unlockButtonFlask=rc(flask),
         unlockButtonCurrency=rc(currency), unlockButtonTxt=rc(cost))
purchase = obj('PurchasePanel', 0, -250, 560, 250, [panel_bg], [
    obj('Instructions', 0, 90, 540, 50, [instr]),
    obj('Description', 0, 45, 540, 40, [desc]),
    obj('PurchaseButton', 0, -55, 320, 110, [btn_bg, b, a], [
        obj('Border', 0, -50, 320, 8, [border]),
        obj('Flask', -120, 0, 40, 60, [flask]),
        obj('Currency', 120, 0, 40, 40, [currency]),
        obj('Cost', 0, 0, 200, 90, [cost])])], active=False)

requirements = []
for name, key, _, color in AREAS[2:]:
    o = obj('unlock' + name + 'Requirements', 0, -120, 540, 40, [image(RED)], active=False)
    f['unlock' + name + 'Requirements'] = ref(o['id'])
    requirements.append(o)

refund_bg = image(RED, raycast=True)
rb, ra = button([call(screen_id, 'RefundAllResearch')])
refund = obj('RefundButton', 190, -440, 160, 70, [refund_bg, rb, ra], [obj('Mark', 0, 0, 40, 40, [image(BONE)])])
children.append(obj('InfoColumn', 640, 0, 600, 1000, [], [planet_body, room_body, purchase] + requirements + [refund]))

# The 56 upgrades' own controllers: counted for the area buttons, never drawn.
own = []
for area, names in UPGRADES.items():
    for n, name in enumerate(names):
        c = comp('Orvane::Research::UI::ResearchUpgradeUIController', {'UpgradeIndex': n + 1})
        f[name] = rc(c)
        own.append(c)
children.append(obj('Upgrades', 0, 0, 0, 0, own))

# Tutorial: a veil with one continue button; the screen shows it to a player who has not seen it.
tb, ta = button([call(screen_id, 'ClearTutorial')])
tutorial = obj('Tutorial', 0, 0, 0, 0, [image([0, 0, 0, 0.75], raycast=True)], [
    obj('Card', 0, 0, 900, 420, [image([0.14, 0.15, 0.2, 1])], [
        obj('Areas', -300, 60, 120, 120, [image(ORANGE, 'textures/rooms/Cockpit.sprite.json')]),
        obj('Slots', 0, 60, 120, 120, [image(BONE, 'textures/rooms/Kitchen.sprite.json')]),
        obj('Destinations', 300, 60, 120, 120, [image([1, 1, 1, 1], 'textures/DestinationMars.sprite.json')]),
        obj('Continue', 0, -130, 260, 90, [image(GREEN, raycast=True), tb, ta], [obj('Arrow', 0, 0, 50, 50, [image(BLACK)])])])],
    active=False, stretch=True)
f.update(TutorialContainer=ref(tutorial['id']), tutorialContinueButton=rc(ta),
         OnShouldShowTutorial=[call(tutorial['id'], 'SetActive', True)],
         OnTutorialComplete=[call(tutorial['id'], 'SetActive', False)])
children.append(tutorial)

root = {'id': root_id, 'name': 'ResearchScreen',
        'components': [comp('engine::ui::RectTransform', {'anchorMin': [0, 0], 'anchorMax': [1, 1], 'sizeDelta': [0, 0]}),
                       image([0.05, 0.06, 0.1, 0.97], raycast=True), screen],
        'children': children}
def looks(o):
    """A skin's colour pair {'normal', 'negative'} is authored as <name>Color and <name>NegativeColor."""
    for c in o['components']:
        fields = c.get('fields', {})
        for key in [k for k, v in fields.items() if isinstance(v, dict) and set(v) == {'normal', 'negative'}]:
            pair = fields.pop(key)
            fields[key + 'Color'], fields[key + 'NegativeColor'] = pair['normal'], pair['negative']
    for child in o.get('children', []): looks(child)
looks(root)

with open(OUT, 'w') as out:
    json.dump({'type': 'prefab', 'root': root}, out, indent=1)
    out.write('\n')
print('ids %d-%d' % (FIRST, next_id[0] - 1))
