#pragma once
// Holds an object through a callback it runs. When the callback removed it and this hold is
// all that is left of it, the object lives on until the frame is over instead of dying in
// the middle of the dispatch that called it.
#include "eng/Director.h"
#include "eng/Ref.h"

namespace eng {

class CallbackHold {
public:
    CallbackHold() = default;
    explicit CallbackHold(Ref* object) : object_(object) {}
    CallbackHold(CallbackHold&&) = default;
    CallbackHold& operator=(CallbackHold&&) = delete;
    ~CallbackHold() {
        if (object_ && object_->getReferenceCount() == 1) releaseAfterFrame(object_.get());
    }

private:
    Ptr<Ref> object_;
};

}  // namespace eng
