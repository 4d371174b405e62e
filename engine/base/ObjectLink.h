#pragma once
// Shared between an engine object and every handle to it; cleared when the object goes.
// Low so that what outlives an object (weak handles, waits of tasks) can watch it without
// the object model.
namespace engine {

class Object;

struct ObjectLink {
    Object* object = nullptr;
};

} // namespace engine
