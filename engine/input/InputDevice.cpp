/*
 * Builds a device's control tree and keeps its state as a flat array of floats. The Add functions
 * create controls through Make and give them slot numbers, either newly allocated or borrowed from
 * another control. Incoming values are written to the slots, and the list of changed slots is what
 * lets button tracking visit just the controls affected. The map from slots to controls is built
 * on first use and rebuilt after controls are added.
 */
#include "engine/input/InputDevice.h"

#include "engine/input/InputSystem.h"

#include <algorithm>

namespace engine::input {

// Drops the inherited "Control" entry so that the list holds device layouts alone. layout() reads
// the front element, so PrependLayout must run before it is called.
InputDevice::InputDevice() { layouts_ = {}; }

InputDevice::~InputDevice() = default;

void InputDevice::PrependLayout(std::string layout) {
    layouts_.insert(layouts_.begin(), std::move(layout));
    // Base constructors run first, so the most derived layout ends up in front: "Pointer" and then
    // "Mouse" gives {"Mouse", "Pointer"}. The name follows the front entry until the device has an
    // id, after which a name already set is kept.
    if (name_.empty() || !deviceId_) name_ = layouts_.front();
}

InputControl& InputDevice::GetChildControl(std::string_view relativePath) const {
    if (auto* c = TryGetChildControl(relativePath)) return *c;
    throw InvalidOperationException("Cannot find control '" + std::string(relativePath) + "' on device '" +
                                    ToString() + "'");
}

std::string InputDevice::ToString() const { return layout() + ":" + path(); }

template <class C>
C& InputDevice::Make(InputControl* parent, std::string name) {
    auto control = std::make_unique<C>();
    // Moving the unique_ptr into owned_ does not move the control, so this reference and the raw
    // pointers in the tree stay valid as owned_ grows.
    C& ref = *control;
    ref.name_ = std::move(name);
    ref.device_ = this;
    ref.parent_ = parent ? parent : this;
    ref.parent_->children_.push_back(&ref);
    allControls_.push_back(&ref);
    owned_.push_back(std::move(control));
    // A new control may cover slots that are already indexed, so the index must be rebuilt.
    slotIndexBuilt_ = false;
    return ref;
}

// Keeps state, defaults and flags the same length, so one slot number indexes all three. Resizing
// gives the flags to the new slots alone. Controls hold slot numbers, not pointers, because growth
// can move the array.
int InputDevice::AllocateSlots(int count, std::uint8_t flags) {
    int first = int(state_.size());
    state_.resize(state_.size() + size_t(count), 0.0f);
    defaultState_.resize(state_.size(), 0.0f);
    slotFlags_.resize(state_.size(), flags);
    return first;
}

AxisControl& InputDevice::AddAxis(InputControl* parent, std::string name, std::uint8_t flags) {
    auto& c = Make<AxisControl>(parent, std::move(name));
    c.slot_ = AllocateSlots(1, flags);
    c.slotCount_ = 1;
    return c;
}

ButtonControl& InputDevice::AddButton(InputControl* parent, std::string name, std::vector<std::string> usages) {
    auto& c = Make<ButtonControl>(parent, std::move(name));
    c.slot_ = AllocateSlots(1, kNone);
    c.slotCount_ = 1;
    c.usages_ = std::move(usages);
    return c;
}

KeyControl& InputDevice::AddKey(InputControl* parent, Key key, std::vector<std::string> usages) {
    auto& c = Make<KeyControl>(parent, std::string(KeyControlName(key)));
    c.slot_ = AllocateSlots(1, kNone);
    c.slotCount_ = 1;
    c.keyCode = key;
    c.usages_ = std::move(usages);
    return c;
}

IntegerControl& InputDevice::AddInteger(InputControl* parent, std::string name) {
    auto& c = Make<IntegerControl>(parent, std::move(name));
    c.slot_ = AllocateSlots(1, kNone);
    c.slotCount_ = 1;
    return c;
}

Vector2Control& InputDevice::AddVector2(InputControl* parent, std::string name, std::uint8_t flags) {
    auto& c = Make<Vector2Control>(parent, std::move(name));
    c.x_ = &AddAxis(&c, "x", flags);
    c.y_ = &AddAxis(&c, "y", flags);
    // The pair owns no slots of its own; it spans those of its axes, so y must be allocated
    // directly after x.
    c.slot_ = c.x_->slot_;
    c.slotCount_ = 2;
    return c;
}

StickControl& InputDevice::AddStick(InputControl* parent, std::string name, std::vector<std::string> usages) {
    auto& c = Make<StickControl>(parent, std::move(name));
    c.usages_ = std::move(usages);
    c.x_ = &AddAxis(&c, "x");
    c.y_ = &AddAxis(&c, "y");
    c.slot_ = c.x_->slot_;
    c.slotCount_ = 2;
    auto direction = [&](const char* dirName, AxisControl& axis, bool negative) -> ButtonControl* {
        auto& b = Make<ButtonControl>(&c, dirName);
        // The direction shares its axis's slot instead of allocating one, so moving the stick
        // updates both at once. With y at -0.7, the range for down (-1 to 0) keeps the value and
        // invert is set for it, while the range for up (0 to 1) cuts it to 0.
        b.slot_ = axis.slot_;
        b.slotCount_ = 1;
        b.synthetic_ = true;
        b.clamp = true;
        b.clampMin = negative ? -1.0f : 0.0f;
        b.clampMax = negative ? 0.0f : 1.0f;
        b.invert = negative;
        return &b;
    };
    c.up_ = direction("up", *c.y_, false);
    c.down_ = direction("down", *c.y_, true);
    c.left_ = direction("left", *c.x_, true);
    c.right_ = direction("right", *c.x_, false);
    return c;
}

DpadControl& InputDevice::AddDpad(InputControl* parent, std::string name, std::vector<std::string> usages) {
    auto& c = Make<DpadControl>(parent, std::move(name));
    c.usages_ = std::move(usages);
    c.up_ = &AddButton(&c, "up");
    c.down_ = &AddButton(&c, "down");
    c.left_ = &AddButton(&c, "left");
    c.right_ = &AddButton(&c, "right");
    // The span starts at up and covers four slots, which holds only while the four buttons are
    // created in succession with up first.
    c.slot_ = c.up_->slot_;
    c.slotCount_ = 4;
    return c;
}

Vector3Control& InputDevice::AddVector3(InputControl* parent, std::string name) {
    auto& c = Make<Vector3Control>(parent, std::move(name));
    c.slot_ = AllocateSlots(3, kNone);
    c.slotCount_ = 3;
    return c;
}

QuaternionControl& InputDevice::AddQuaternion(InputControl* parent, std::string name) {
    auto& c = Make<QuaternionControl>(parent, std::move(name));
    c.slot_ = AllocateSlots(4, kNone);
    c.slotCount_ = 4;
    return c;
}

TouchControl& InputDevice::AddTouch(InputControl* parent, std::string name) {
    auto& c = Make<TouchControl>(parent, std::move(name));
    // Taken before any child allocates, so the span covers all of them: 1 + 1 + 1 + 2 + 2 + 2 + 1
    // = 10 slots. Adding a child here widens the span by itself.
    int first = int(state_.size());
    c.touchId_ = &AddInteger(&c, "touchId");
    c.phase_ = &AddInteger(&c, "phase");
    c.press_ = &AddButton(&c, "press");
    c.position_ = &AddVector2(&c, "position");
    c.delta_ = &AddVector2(&c, "delta", kResetEachUpdate);
    c.startPosition_ = &AddVector2(&c, "startPosition");
    c.startTime_ = &AddAxis(&c, "startTime");
    c.slot_ = first;
    c.slotCount_ = int(state_.size()) - first;
    return c;
}

Vector2Control& InputDevice::AddVector2Alias(InputControl* parent, std::string name, const Vector2Control& source) {
    auto& c = Make<Vector2Control>(parent, std::move(name));
    c.synthetic_ = true;
    auto axis = [&](const char* axisName, const AxisControl& from) {
        // The alias gets axes of its own, so "x" and "y" resolve below the new name while reading
        // the source's slots.
        auto& a = Make<AxisControl>(&c, axisName);
        a.slot_ = from.slot_;
        a.slotCount_ = 1;
        a.synthetic_ = true;
        return &a;
    };
    c.x_ = axis("x", *source.x_);
    c.y_ = axis("y", *source.y_);
    c.slot_ = source.slot_;
    c.slotCount_ = source.slotCount_;
    return c;
}

ButtonControl& InputDevice::AddButtonAlias(InputControl* parent, std::string name, const ButtonControl& source) {
    auto& c = Make<ButtonControl>(parent, std::move(name));
    c.slot_ = source.slot_;
    c.slotCount_ = 1;
    c.synthetic_ = true;
    return c;
}

void InputDevice::BuildSlotIndex() {
    slotControls_.assign(state_.size(), {});
    // A slot can belong to several controls: a stick's y slot lists the stick, y, up and down. The
    // s >= 0 test leaves out controls whose slot is still -1.
    for (auto* c : allControls_)
        for (int s = c->slot_; s >= 0 && s < c->slot_ + c->slotCount_; ++s) slotControls_[size_t(s)].push_back(c);
    slotIndexBuilt_ = true;
}

const std::vector<InputControl*>& InputDevice::ControlsOnSlot(int slot) const {
    static const std::vector<InputControl*> none;
    // Built lazily because the tree is still growing during construction. The returned reference
    // lasts until the next rebuild.
    if (!slotIndexBuilt_) const_cast<InputDevice*>(this)->BuildSlotIndex();
    if (slot < 0 || size_t(slot) >= slotControls_.size()) return none;
    return slotControls_[size_t(slot)];
}

std::vector<int> InputDevice::Apply(const std::vector<InputEvent::SlotValue>& writes, bool accumulate) {
    std::vector<int> changed;
    for (const auto& w : writes) {
        // Writes outside this device's slots are dropped without an error.
        if (w.slot < 0 || size_t(w.slot) >= state_.size()) continue;
        float& at = state_[size_t(w.slot)];
        // Adding needs both the caller's request and the slot's flag. With 3 stored and 2 written,
        // such a slot becomes 5; otherwise it becomes 2.
        float next = (accumulate && (slotFlags_[size_t(w.slot)] & kAccumulate)) ? at + w.value : w.value;
        if (next != at) {
            at = next;
            // A slot written several times in one batch is reported once, even if it ends at its
            // starting value.
            if (std::find(changed.begin(), changed.end(), w.slot) == changed.end()) changed.push_back(w.slot);
        }
    }
    return changed;
}

std::vector<int> InputDevice::ApplyFullState(const std::vector<float>& state, bool accumulate) {
    std::vector<InputEvent::SlotValue> writes;
    // A shorter block leaves the remaining slots untouched, and extra values in a longer one are
    // ignored.
    size_t n = std::min(state.size(), state_.size());
    writes.reserve(n);
    for (size_t i = 0; i < n; ++i) writes.push_back({int(i), state[i]});
    return Apply(writes, accumulate);
}

std::vector<int> InputDevice::ResetPerUpdateSlots() {
    std::vector<int> changed;
    for (size_t i = 0; i < state_.size(); ++i)
        if ((slotFlags_[i] & (kAccumulate | kResetEachUpdate)) && state_[i] != defaultState_[i]) {
            state_[i] = defaultState_[i];
            changed.push_back(int(i));
        }
    return changed;
}

void InputDevice::TrackButtons(const std::vector<int>& changedSlots, int updateCount) {
    for (int slot : changedSlots)
        for (auto* c : ControlsOnSlot(slot))
            if (auto* b = dynamic_cast<ButtonControl*>(c)) {
                bool pressed = b->isPressed();
                // A changed slot need not change the pressed state, as when a trigger moves but
                // stays below its press point. Only real transitions are stamped, and a button met
                // again through another slot is skipped here.
                if (pressed == b->trackedPressed_) continue;
                b->trackedPressed_ = pressed;
                (pressed ? b->lastPressUpdate_ : b->lastReleaseUpdate_) = updateCount;
            }
}

} // namespace engine::input

namespace engine::input {

InputSystem& InputDevice::RequireSystem() const {
    if (!system_) throw InvalidOperationException("Device '" + ToString() + "' is not added to an input system");
    return *system_;
}

} // namespace engine::input
