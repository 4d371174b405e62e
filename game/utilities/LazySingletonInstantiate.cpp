/*
 * Makes persistent copies of the listed templates, at each template's own position and rotation.
 * Awake skips names already in a per-world list that every component shares, and adds the ones it
 * copies. Init empties that list, so it has to run before the first Awake of a run; later, it
 * would let a template be copied twice.
 */
#include "game/utilities/LazySingletonInstantiate.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Instantiate.h"
#include "engine/base/WorldLocal.h"

#include <algorithm>

namespace Utils {
namespace {
struct Instantiated {
    std::vector<std::string> names;
};
} // namespace

std::vector<std::string>& LazySingletonInstantiate::instantiatedTemplateList() {
    return engine::WorldStatic<Instantiated>().names;
}

void LazySingletonInstantiate::Init() { instantiatedTemplateList().clear(); }

void LazySingletonInstantiate::Awake() {
    auto& done = instantiatedTemplateList();
    for (const auto& singletonTemplate : SingletonTemplates) {
        // An empty entry raises here, as any use of a missing reference does.
        const std::string name = singletonTemplate->name();
        if (std::find(done.begin(), done.end(), name) != done.end()) continue;
        const engine::Transform* pose = singletonTemplate->transform();
        engine::GameObject* copy = engine::Instantiate(singletonTemplate.Get(), pose->position(), pose->rotation());
        engine::Object::DontDestroyOnLoad(copy);
        // Recorded inside the loop, so a name listed twice in one component is also copied once.
        // If instantiation throws, the name stays unrecorded.
        done.push_back(name);
    }
}

} // namespace Utils

void Utils::LazySingletonInstantiate::Reflect(engine::FieldVisitor& v) {
    v("SingletonTemplates", SingletonTemplates);
}
