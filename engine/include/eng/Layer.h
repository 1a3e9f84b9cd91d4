/*
 * Gives the scene graph its root and its input-taking nodes. A layer's settings can be made at any
 * time, while onEnter and onExit tie its place in the dispatcher to the running scene.
 */
#pragma once
// Scene, Layer (a node that can take touches and the Back key) and LayerColor.
#include "eng/Node.h"
#include "eng/Touch.h"

namespace eng {

class Layer : public Node, public TargetedTouchHandler, public StandardTouchHandler, public KeypadHandler {
public:
    enum class TouchMode { AllAtOnce, OneByOne };
    static Ptr<Layer> create();
    Layer();
    ~Layer() override;

    // Registration follows the layer on and off the running scene.
    void setTouchEnabled(bool e);
    // Tells what was asked for, so it can be true while the layer is off the scene and receives
    // nothing.
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode m);
    void setTouchPriority(int p);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool s);
    void setKeypadEnabled(bool e);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    // A subclass overriding onEnter or onExit must call this class's version, or registration no
    // longer follows the scene.
    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(Touch*) override { return false; }

protected:
    virtual void registerWithTouchDispatcher();
    void unregisterTouch();
    // The enabled flags hold the wish and the registered flags the present state, which keeps a
    // layer from registering twice.
    bool touchEnabled_ = false, keypadEnabled_ = false, registered_ = false, keypadRegistered_ = false;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;
    bool swallows_ = true;
};

class Scene : public Node {
public:
    static Ptr<Scene> create();
    Scene();
};

class LayerColor : public Layer {
public:
    static Ptr<LayerColor> create(const Color4B& c);
    static Ptr<LayerColor> create(const Color4B& c, float w, float h);
    LayerColor(const Color4B& c, float w, float h);
    // Scene and Layer inherit Node's empty draw; of these types only this one paints anything
    // itself.
    void draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity, const Color3B& color) override;
};

}  // namespace eng
