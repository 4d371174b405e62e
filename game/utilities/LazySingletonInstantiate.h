#pragma once
// Instantiates persistent manager templates once per run, however many scenes or
// components list them: a template counts by its name.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

#include <string>
#include <vector>

namespace Utils {

class LazySingletonInstantiate : public engine::Behaviour {
    ENGINE_COMPONENT(LazySingletonInstantiate)
public:
    std::vector<engine::Ref<engine::GameObject>> SingletonTemplates;

    // The names of the templates instantiated in this run (per world).
    static std::vector<std::string>& instantiatedTemplateList();
    // Start-up hook at the earliest stage: forgets what earlier runs instantiated.
    static void Init();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
};

} // namespace Utils
