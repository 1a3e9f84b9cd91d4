#pragma once
// The one-line notice: fades in over five frames, holds two seconds, then rises and fades.
#include <string>

#include "eng/Layer.h"
#include "eng/Widgets.h"

class Feedback : public eng::Layer {
public:
    static eng::Ptr<Feedback> create();
    Feedback();
    void showFeedback(const std::string& text);
    eng::Label* label = nullptr;

private:
    void fadeInStep(float dt);
    void riseStep(float dt);
};
