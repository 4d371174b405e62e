#pragma once
// Scenes from content files. content/manifest.json lists the scenes in build order:
//     {"scenes": ["scenes/Boot.scene.json", "scenes/Lobby.scene.json"]}
// (it also names the tags-and-layers file, LayerSettings.h, and the network prefabs,
// NetworkPrefabTable.h)
// and a scene file holds its root objects:
//     {"type": "scene", "objects": [object or prefab instance, ...]}   (see ObjectReader.h)
#include "engine/core/Scene.h"

#include <memory>
#include <string>

namespace engine {

class World;

// Registers every scene of the content manifest with SceneRegistry, in order (build
// index = position), built in steps. Answers how many were registered; a missing or
// malformed manifest is reported and registers none.
int RegisterContentScenes();

// Fills the scene being built with the objects of a scene file. A file that can't be
// read at all raises (the scene load reports it); bad entries are reported and left out.
void BuildContentScene(const std::string& path);

// The same build in steps: the file is read and parsed on a worker thread (inline when
// `whole`), then each step makes one object, then each reads one object's fields or runs
// one after-load hook. What it makes is what BuildContentScene makes, in the same order.
std::unique_ptr<SceneBuildJob> MakeContentSceneJob(const std::string& path, bool whole);

} // namespace engine
