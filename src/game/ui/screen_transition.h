#pragma once
// How a screen comes in and goes out; implemented by the tween components that a
// screen object may carry.

namespace game {

class IScreenTransition {
public:
    virtual ~IScreenTransition() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void CallBack_Show() = 0;
    virtual void CallBack_Hide() = 0;
};

}  // namespace game
