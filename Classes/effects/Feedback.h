#pragma once
// The one-line notice: fades in over five frames, holds two seconds, then rises and fades.
// It sits on a dark rounded plate sized to its text, so it reads over any part of the map.
#include <string>

#include "eng/Layer.h"
#include "eng/Widgets.h"

class Feedback : public eng::Layer {
public:
    static eng::Ptr<Feedback> create();
    Feedback();
    void showFeedback(const std::string& text);
    // A popup is opening: the notice goes at once, unless it was shown in this same frame
    // (then it tells why the popup opened, and stays).
    void dismissForPopup();
    eng::Label* label = nullptr;
    // The backdrop behind `label`: it moves and fades with it.
    eng::Node* plate = nullptr;

    // Space around the text, the corners' radius and the widest the text runs before it wraps
    // (design points).
    static constexpr float kPadX = 22, kPadY = 10, kRadius = 12, kMaxTextWidth = 860;
    static constexpr uint8_t kPlateAlpha = 175;

private:
    void fadeInStep(float dt);
    void riseStep(float dt);
    void removeNotice();
    void buildPlate();
    void followLabel();
    bool fresh_ = false;  // shown, and no frame has passed yet
};
