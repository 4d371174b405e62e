#include "game/managers/PlayerProgress.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/PlayerPrefs.h"

namespace Orvane {

std::string PlayerProgressSystem::GetPlayername() const {
    if (!savedName.empty()) return savedName;
    std::string nickname = engine::PlayerPrefs::GetString("nickname");
    return nickname.empty() ? "Player" : nickname;
}

void PlayerProgressSystem::Reflect(engine::FieldVisitor& v) {
    v("savedName", savedName);
    v("savedLevel", savedLevel);
    v("savedXP", savedXP);
    v("researchBalance", researchBalance);
}

} // namespace Orvane
