#pragma once
// Whether the scene build being stepped now waits, inside its step, for work it hands to a
// worker (a large file's parse). A world on a load clock of its own does: no time passes on
// that clock while the worker runs, so no frames may pass either, however slow the machine.
// A world on the steady clock lets its frames go on meanwhile.
namespace engine {
bool SceneBuildWaitsForWorkers();
}
